// The control library created by its programmatic identifier, answering for this PC.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/text/Cp1252.h"
#include "common/controls/m_zvControl.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/WMIBrowser.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/InstalledPrograms.h"
#include "platform/sysinfo/SystemFacts.h"
#include "platform/sysinfo/VolumeMap.h"
#include "tests/support/TestSupport.h"

namespace {

// The cast to unsigned char matters for names with bytes above 127: where char is signed they are
// negative, and toupper is undefined for such values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class ControlTest : public ::testing::Test {
 protected:
  // The members are built before this runs, so the registry directory is already set when the
  // control is registered. Registration has to come before CreateObject, which is given only the
  // programmatic identifier.
  void SetUp() override {
    reg::CloseRegistry();
    ASSERT_EQ(controls::RegisterServer(ZV_WMIBROWSER, controls::kModeRegister),
              controls::kRegistered);
    browser = com::CreateObject<com::WMIBrowser>("zvWMIBrowser.WMIBrowser", &error);
    ASSERT_TRUE(browser) << error;
  }
  // The control goes while the registry directory still exists, and the registry is closed because
  // the next test uses a directory of its own.
  void TearDown() override {
    browser.reset();
    reg::CloseRegistry();
  }
  // Must stay declared before registry, which takes its path. Members are destroyed in reverse
  // order, so the variable is restored before the directory goes.
  testsupport::TempDir dir;
  testsupport::ScopedEnv registry{"ZENVOLTA_REGISTRY_DIR", dir.path().c_str()};
  // The tests compare with this machine's own facts, so a fixture named in the environment must
  // not answer instead.
  testsupport::ScopedEnv noFixture{"ZENVOLTA_WMI_FIXTURE", nullptr};
  long error = 0;
  std::unique_ptr<com::WMIBrowser> browser;
};

TEST_F(ControlTest, ThisPcByItsAddress) {
  const std::string name = Upper(sysinfo::HostName());
  EXPECT_EQ(browser->host(), name);  // the default host is the computer's WMI name
  std::string password;
  // Starts false, so the assertion after the call holds only if the call itself set it.
  bool res = false;
  const com::WMIInfo h = browser->GetHostWMIInfo("127.0.0.1", "", password, res);
  ASSERT_TRUE(res);
  EXPECT_EQ(h.SystemName.ToText(), name);
  EXPECT_EQ(h.OS.ToText(), sysinfo::OsPrettyName());
  const auto cpus = sysinfo::Processors();
  ASSERT_FALSE(cpus.empty());
  EXPECT_NE(h.CPU.ToText().find(" x " + cpus[0].name), std::string::npos) << h.CPU.ToText();
  std::vector<std::string> disks;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/block")) {
    // Entries without a device link are virtual block devices and are not expected among the hard
    // disks.
    if (std::filesystem::exists(entry.path() / "device")) disks.push_back(entry.path().filename());
  }
  for (const std::string& d : disks) {
    // Optical drives and loop devices are left out by name prefix. A machine with nothing else
    // passes without a check of the text.
    if (d.rfind("sr", 0) == 0 || d.rfind("loop", 0) == 0) continue;
    EXPECT_NE(h.HardDisk.ToText().find(" GB ("), std::string::npos) << h.HardDisk.ToText();
  }
  // "/" is C:, a local disk with its file system.
  const auto volumes = sysinfo::ReadVolumeMap();
  ASSERT_FALSE(volumes.empty());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // with an ext4 root the text must begin with ";C: (ext4) ".
  EXPECT_EQ(h.Disk.ToText().rfind(";C: (" + volumes[0].fsType + ") ", 0), 0u) << h.Disk.ToText();
  EXPECT_NE(h.Disk.ToText().find(" GB Free"), std::string::npos);
  // Another host is not reachable from here; the record comes back unset.
  const com::WMIInfo none = browser->GetHostWMIInfo("no-such-host.invalid", "", password, res);
  // res was true from the first call, so this also shows that a failure resets it.
  EXPECT_FALSE(res);
  EXPECT_TRUE(none.OS.IsEmpty());
}

TEST_F(ControlTest, PropertiesAndInstalledSoftware) {
  browser->SetHost("17");
  EXPECT_EQ(browser->host(), "17");
  auto second = com::CreateObject<com::WMIBrowser>("zvWMIBrowser.WMIBrowser", &error);
  ASSERT_TRUE(second);
  EXPECT_EQ(browser->host(), second->host());  // the thread's controls share it
  second->SetUser("admin");
  EXPECT_EQ(browser->User(), "admin");
  browser->SetBorderStyle(0);
  EXPECT_EQ(browser->BorderStyle(), 0);
  EXPECT_EQ(browser->Appearance(), 1);

  // This PC's software is dpkg's user-installed packages, through the one Uninstall view.
  auto programs = sysinfo::ReadInstalledPrograms();
  // Sorted before the code page conversion below, so the expected order follows the original names
  // and not their "?" forms.
  std::sort(programs.begin(), programs.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  std::string list, names;
  // Registry data is in the code page: characters outside it read back as "?".
  for (auto& p : programs) {
    for (std::string* t : {&p.name, &p.version, &p.publisher}) {
      *t = text::Cp1252ToUtf8(text::Utf8ToCp1252(*t));
    }
    // A package foo 1.2 from Bar gives ";foo|1.2||Bar||", five bars in all, and ";foo|||" in the
    // list of names.
    list += ";" + p.name + "|" + p.version + "||" + p.publisher + "||";
    names += ";" + p.name + "|||";
  }
  // Without this, two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(programs.empty());
  std::string password;
  bool res = false;
  const std::string software = browser->GetInstalledSoftware("127.0.0.1", "", password, res);
  EXPECT_TRUE(res);
  EXPECT_EQ(software, list);
  for (std::size_t at = 0; (at = software.find(';', at)) != std::string::npos; ++at) {
    // Cuts from this ";" up to the next. At the last entry find returns npos, and substr stops at
    // the end of the text.
    const std::string entry = software.substr(at, software.find(';', at + 1) - at);
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '|'), 5) << entry;
  }
  std::string cls = "Win32_Product", property;
  // With an empty property the class's entries come back as a list, here just the names with three
  // bars each. The empty host stands for this PC.
  EXPECT_EQ(browser->GetHostWMIValue("", "", password, res, cls, property).ToText(), names);
  cls = "Win32_OperatingSystem";
  property = "OSLanguage";
  const wmi::Value language = browser->GetHostWMIValue("", "", password, res, cls, property);
  EXPECT_TRUE(language.integer() == 1033 || language.integer() == 1044);
}

// The thread's controls share the password; the last one to go takes it with it.
TEST_F(ControlTest, TheLastControlWipesThePassword) {
  browser->SetUser("admin");
  browser->SetUserPassword("secret");
  auto second = com::CreateObject<com::WMIBrowser>("zvWMIBrowser.WMIBrowser", &error);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->UserPassword(), "secret");
  second.reset();
  EXPECT_EQ(browser->UserPassword(), "secret");
  // Reset before the new control is made: a plain assignment would create it while the old one
  // still lives, so there would be no moment without a control and the password would stay.
  browser.reset();
  browser = com::CreateObject<com::WMIBrowser>("zvWMIBrowser.WMIBrowser", &error);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->UserPassword(), "");
  // Only the password is wiped; the user name outlasts the last control.
  EXPECT_EQ(browser->User(), "admin");
}

}  // namespace
