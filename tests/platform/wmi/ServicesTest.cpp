// The services object and the connections over the fixture provider.

#include <gtest/gtest.h>

#include "platform/wmi/FixtureProvider.h"
#include "platform/wmi/Services.h"
#include "platform/wmi/Wql.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the services object, the connections and the fixture parser against a text that describes
// hosts, logins, classes and instances. The fixture class writes this text to a file, names the
// file in ZENVOLTA_WMI_FIXTURE and then connects, and the tests query through that connection or
// open others. The last two tests do without it: one parses faulty lines directly, the other tries
// a host that can't be resolved.
constexpr const char* kFixture = R"(# two hosts' worth of classes
@host pc17
@login pc17 pc17\admin secret
@class root\WMI MSSmBios_RawSMBiosTables
@unsupported root\WMI MSStorageDriver_FailurePredictStatus
@namespace root\default
@class root\default StdRegProv
[root\cimv2:Win32_PnPEntity]
Caption = Root hub
DeviceID : key = USB\ROOT_HUB\4&1C'2&0
[root\cimv2:Win32_PnPEntity]
Caption = Other
DeviceID : key = USB\ROOT_HUB\4&1C2&0
[root\cimv2:Win32_USBController]
Caption = Host controller
DeviceID : key = PCI\1
Codes : u16[] = 3|4
Missing : null
[root\cimv2:Win32_USBControllerDevice]
Antecedent : ref = \\PC\root\cimv2:Win32_USBController.DeviceID="PCI\\1"
Dependent : ref = \\PC\root\cimv2:Win32_PnPEntity.DeviceID="USB\\ROOT_HUB\\4&1C'2&0"
)";

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WriteFile(dir / "wmi.txt", kFixture);
    env =
        std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_WMI_FIXTURE", (dir / "wmi.txt").c_str());
    // The variable has to be set before this call. A failed assertion here keeps the test body
    // from running, so the tests may use c.services without checking it.
    ASSERT_TRUE(wmi::GetObject("winmgmts:", &c).ok());
  }
  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ScopedEnv> env;
  wmi::Connection c;
};

TEST_F(ServicesTest, InstancesKeepTheirOrderAndPropertiesTheirNames) {
  std::vector<wmi::Object> found;
  ASSERT_TRUE(c.services->InstancesOf("win32_usbcontroller", &found).ok());
  ASSERT_EQ(found.size(), 1u);
  const wmi::Object& o = found[0];
  EXPECT_EQ(o.Get("codes").ToText(), "3|4");
  // A property declared null is known but has no value: Get gives null, Has is false, and it still
  // counts among the four properties. An unknown name gives empty instead.
  EXPECT_TRUE(o.Get("MISSING").IsNull());
  EXPECT_FALSE(o.Has("Missing"));
  EXPECT_TRUE(o.Get("NoSuch").IsEmpty());
  ASSERT_EQ(o.Properties_().size(), 4u);
  EXPECT_EQ(o.Properties_()[2].Name, "Codes");
  // The key's backslash is doubled in the path: PCI\1 is written "PCI\\1".
  EXPECT_EQ(o.RelPath(), "Win32_USBController.DeviceID=\"PCI\\\\1\"");

  EXPECT_EQ(c.services->InstancesOf("Win32_NoSuchClass", &found).number, wmi::kInvalidClass);
  wmi::Connection w;
  ASSERT_TRUE(wmi::GetObject("winmgmts:\\\\127.0.0.1\\root\\WMI", &w).ok());
  // The @unsupported line of the fixture yields an error, while a class declared by @class without
  // instances succeeds with an empty list.
  EXPECT_EQ(w.services->InstancesOf("MSStorageDriver_FailurePredictStatus", &found).number,
            wmi::kNotSupported);
  EXPECT_TRUE(w.services->InstancesOf("MSSmBios_RawSMBiosTables", &found).ok());
  // The same vector held the controller earlier, so this also shows that old results don't linger.
  EXPECT_TRUE(found.empty());
}

TEST_F(ServicesTest, AQueryFindsADeviceIdWithBackslashesAndAQuote) {
  std::vector<wmi::Object> found;
  const std::string id = "USB\\ROOT_HUB\\4&1C'2&0";
  ASSERT_TRUE(
      c.services
          ->ExecQuery("SELECT * FROM Win32_PnPEntity WHERE DeviceID = " + wmi::QuoteLiteral(id),
                      &found)
          .ok());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Get("Caption").ToText(), "Root hub");
  // The literal as written without escapes is not the subset's.
  EXPECT_EQ(
      c.services->ExecQuery("SELECT * FROM Win32_PnPEntity WHERE DeviceID = '" + id + "'", &found)
          .number,
      wmi::kInvalidQuery);
  // An unknown property makes the query invalid; it isn't treated as a condition that matches
  // nothing.
  EXPECT_EQ(c.services->ExecQuery("SELECT * FROM Win32_PnPEntity WHERE Nope = 'x'", &found).number,
            wmi::kInvalidQuery);
}

TEST_F(ServicesTest, GetAndAssociators) {
  wmi::Object o;
  ASSERT_TRUE(c.services->Get("Win32_PnPEntity.DeviceID=\"USB\\\\ROOT_HUB\\\\4&1C2&0\"", &o).ok());
  EXPECT_EQ(o.Get("Caption").ToText(), "Other");
  EXPECT_EQ(c.services->Get("Win32_PnPEntity.DeviceID=\"none\"", &o).number, wmi::kNotFound);
  // The services are bound to one namespace, so a path that names another is refused.
  EXPECT_EQ(c.services->Get("\\\\X\\root\\WMI:Win32_PnPEntity", &o).number, wmi::kInvalidNamespace);

  std::vector<wmi::Object> controllers, tied;
  ASSERT_TRUE(c.services->InstancesOf("Win32_USBController", &controllers).ok());
  // The tie comes from the Win32_USBControllerDevice instance, whose Antecedent names the
  // controller and whose Dependent names the root hub. The entity "Other" isn't referred to and
  // stays out.
  ASSERT_TRUE(c.services->AssociatorsOf(controllers[0], &tied).ok());
  ASSERT_EQ(tied.size(), 1u);
  EXPECT_EQ(tied[0].Get("Caption").ToText(), "Root hub");

  std::vector<std::string> classes;
  ASSERT_TRUE(c.services->SubclassesOf("", &classes).ok());
  // An empty parent lists the classes of this namespace only; those declared for root\WMI and
  // root\default don't appear.
  EXPECT_EQ(classes, (std::vector<std::string>{"Win32_PnPEntity", "Win32_USBController",
                                               "Win32_USBControllerDevice"}));
  EXPECT_EQ(c.services->SubclassesOf("CIM_Nothing", &classes).number, wmi::kInvalidClass);
}

TEST_F(ServicesTest, Connections) {
  struct Case {
    const char* host;
    const char* user;
    const char* password;
    wmi::HResult hr;
  };
  // The local machine, under its various names, connects without a login and refuses one with its
  // own error. The host pc17 wants the user and password of its @login line; host and user match
  // in either case, and a wrong or blank login is denied.
  const Case cases[] = {
      {"", "", "", wmi::kOk},
      {"localhost", "", "", wmi::kOk},
      {"127.0.0.5", "", "", wmi::kOk},
      {"::1", "", "", wmi::kOk},
      {"127.0.0.1", "admin", "pw", wmi::kLocalCredentials},
      {"LOCALHOST", "LOCALHOST\\admin", "pw", wmi::kLocalCredentials},
      {"pc17", "pc17\\admin", "secret", wmi::kOk},
      {"PC17", "PC17\\ADMIN", "secret", wmi::kOk},
      {"pc17", "pc17\\admin", "wrong", wmi::kWin32AccessDenied},
      {"pc17", "", "", wmi::kWin32AccessDenied},
  };
  for (const Case& k : cases) {
    wmi::Connection conn;
    EXPECT_EQ(wmi::ConnectServer(k.host, "root\\CIMV2", k.user, k.password, &conn).number, k.hr)
        << k.host << " " << k.user;
  }
  wmi::Connection conn;
  EXPECT_EQ(wmi::ConnectServer("", "root\\nowhere", "", "", &conn).number, wmi::kInvalidNamespace);
  ASSERT_TRUE(
      wmi::ConnectServer("pc17", "root\\default:StdRegProv", "pc17\\admin", "secret", &conn).ok());
  // The moniker names a class after the namespace, so the connection carries an object as well as
  // the services.
  EXPECT_TRUE(conn.hasObject);
  std::shared_ptr<wmi::StdRegProv> reg;
  EXPECT_TRUE(conn.services->GetStdRegProv(&reg).ok());
  EXPECT_TRUE(wmi::AnswersPortProbe("pc17"));
  EXPECT_TRUE(wmi::AnswersPortProbe(""));
  // pc17 answers because the fixture has a @host line for it; pc18 has none.
  EXPECT_FALSE(wmi::AnswersPortProbe("pc18"));
}

TEST(FixtureProvider, BadLinesAreCountedAndSkipped) {
  wmi::FixtureProvider f;
  f.Parse(
      "Loose = 1\n[root\\cimv2:C]\nA : u8 = x\nB : b = maybe\nC : wat = 1\nD : i = "
      "7\n@odd\n[nope]\n");
  // The six are the property before the first header, the number x, the boolean maybe, the unknown
  // type wat, the unknown directive and the header without a namespace. Bad properties don't
  // discard their instance, so D can still be read from it.
  EXPECT_EQ(f.badLines(), 6);
  std::vector<wmi::Object> out;
  ASSERT_EQ(f.Instances("ROOT\\CIMV2", "c", &out), wmi::kOk);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Get("D").integer(), 7);
  EXPECT_FALSE(f.Load("/nonexistent/wmi.txt"));
}

TEST(Connections, OtherHostsAreUnavailable) {
  wmi::Connection conn;
  // Nothing of port 135 answers on a name that does not resolve.
  const wmi::Error e = wmi::GetObject("winmgmts:\\\\no-such-host.invalid", &conn);
  EXPECT_EQ(e.number, wmi::kRpcServerUnavailable);
  // This is 0x800706BA as a signed 32-bit number, Win32 error 1722. The trailing blank in the
  // description below is part of the expected text.
  EXPECT_EQ(e.number, -2147023174);
  EXPECT_EQ(e.description, "The RPC server is unavailable. ");
}

}  // namespace
