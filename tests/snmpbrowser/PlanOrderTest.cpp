// The query plan's requests (kind, identifier, start, caption, community) for each kind of
// host, against golden lists, with a recording fake in place of the network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/crypto/CryptoSettings.h"
#include "platform/registry/Registry.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/DeviceTables.h"
#include "snmpbrowser/device/SnmpDeviceKnowledge.h"
#include "snmpbrowser/device/VendorWalkLists.h"
#include "tests/snmpbrowser/DeviceFixture.h"

namespace {

using snmpbrowser::State;

// Runs the real plan against a fake that sends nothing and answers from its own fields. Each test
// sets those fields, calls Run and examines fake.requests. The snmpbrowser state is global, so the
// debug switches are cleared on both sides of a test. The registry is closed on both sides too,
// because each test points it at a temporary directory of its own.
class snmp_plan_order : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    snmpdevice::InstallDeviceKnowledge();
    State().DebugOpt = false;
    State().AddOid.clear();
  }
  void TearDown() override {
    State().DebugOpt = false;
    State().AddOid.clear();
    snmpbrowser::SetDeviceKnowledge(nullptr);
    reg::CloseRegistry();
  }
  // The walk rewrites its community argument, so the result is kept in community_ for tests that
  // check which one was chosen. Requests pile up in the fake over several runs; clear them in
  // between when a later run is to be judged alone.
  void Run(std::string community = "public") {
    std::string host = "10.0.0.9";
    snmpbrowser::Knowledge().WalkVendorSections(host, community);
    community_ = community;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& r : fake.requests) out.push_back(r.Line());
    return out;
  }
  // Compares with the golden list; LT_WRITE_PLANS=1 writes it instead (then read it against
  // the plan's tables before committing it).
  void ExpectGolden(const std::string& name) {
    // The list is compared as one text, so a changed order, a repeated request or a missing one
    // fails just as a changed identifier does.
    const auto path = snmptest::DeviceFixturePath("plans/" + name + ".plan");
    std::ostringstream text;
    for (const auto& l : Lines()) text << l << "\n";
    if (const char* w = std::getenv("LT_WRITE_PLANS"); w && std::string(w) == "1") {
      std::ofstream(path) << text.str();
      // In writing mode nothing is compared, so a pass says nothing about the plan.
      return;
    }
    EXPECT_EQ(text.str(), testsupport::ReadFile(path)) << name;
  }
  bool Sent(const std::string& kind, const std::string& oid) const {
    for (const auto& r : fake.requests) {
      if (r.kind == kind && r.oid == oid) return true;
    }
    return false;
  }
  // Stores a string value under the machine settings key. An empty string is stored as a value of
  // zero length, which differs from a value that is not set. A failed ASSERT leaves just this
  // helper, and the calling test goes on.
  void SetMachineValue(std::string_view name, std::string_view data) {
    reg::HKey k = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, cipher::kSettingsKey, 0,
                                  reg::kKeySetValue, &k, nullptr),
              reg::kErrorSuccess);
    ASSERT_EQ(
        reg::RegSetValueEx(k, name, reg::kRegSz, reinterpret_cast<const std::uint8_t*>(data.data()),
                           static_cast<std::uint32_t>(data.size())),
        reg::kErrorSuccess);
    reg::RegCloseKey(k);
  }
  // A drive row filed while a request runs, as a decoder of that answer would.
  void FileDriveOn(const std::string& oid) {
    // The identifier is captured by value because the callback runs later, during Run. The row
    // must be filed in the middle of the walk, as the plan composes the RAID lists from rows that
    // exist by then.
    fake.onRequest = [oid](const snmptest::PlanRequest& r) {
      if (r.oid == oid) snmpdevice::StoreDriveRow("d", {.Model = "M", .Capacity = "1 GB"});
    };
  }
  std::string RaidDisks() const { return State().HostRecord.DiskRaidDisk.text(); }

  // Order matters: env_ reads the path of dir_, so dir_ has to be built first, and it is removed
  // after the variable has been restored.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", dir_.path().c_str()};
  snmptest::RecordingRequests fake{false};
  std::string community_;
};

constexpr const char* kCompaqProbe = "1.3.6.1.4.1.232.2.2.4.2.0";
constexpr const char* kDellProbe = "1.3.6.1.4.1.674.10892.1.300.10.1.9.1";
constexpr const char* kVmwareProbe = "1.3.6.1.4.1.6876.1.1.0";

// The baseline: no vendor agent, no debug. All probes go out and none counts.
TEST_F(snmp_plan_order, MibTwoOnlyHost) {
  fake.sysObjectId = "1.3.6.1.4.1.8072.3.2.10";
  // An earlier answer's value does not make a probe count.
  fake.values["1.3.6.1.2.1.25.2.2.0"] = "1024";
  FileDriveOn("1.3.6.1.2.1.2.2.1.2.");
  Run();
  ExpectGolden("mib2_only");
  EXPECT_TRUE(State().HostAnswered);
  EXPECT_EQ(State().HostRecord.SNMPCommunity.text(), "public");
  EXPECT_EQ(State().HostRecord.SNMPClient, 0);
  EXPECT_FALSE(Sent("walk", "1.3.6.1.4.1.6876.1."));
  // A drive row was filed, yet the list stays empty, because composing it belongs to the vendor
  // agents' sections.
  EXPECT_EQ(RaidDisks(), "");  // no ComposeRaidLists
}

// The fake brings no values here, so "Server" can have come from the sysObjectID alone.
TEST_F(snmp_plan_order, WindowsNt) {
  fake.sysObjectId = "1.3.6.1.4.1.311.1.1.3.1.2";
  Run();
  ExpectGolden("windows_nt");
  EXPECT_EQ(State().HostRecord.UnitType.text(), "Server");
}

TEST_F(snmp_plan_order, CiscoNeverProbes) {
  fake.sysObjectId = "1.3.6.1.4.1.9.1.516";
  // The fake would answer this probe, so sending it by mistake would also show in SNMPClient.
  fake.values[kCompaqProbe] = "x";
  Run();
  ExpectGolden("cisco");
  EXPECT_FALSE(Sent("get", kVmwareProbe));
  EXPECT_FALSE(Sent("get", kCompaqProbe));
  EXPECT_FALSE(Sent("getnext", "1.3.6.1.4.1.2"));
  EXPECT_EQ(State().HostRecord.SNMPClient, 0);
}

// Both probes could succeed; the Compaq answer has to keep the Dell probe from being sent. The
// sysObjectID holds enterprise 232 as its two encoded octets: 232 = 1 * 128 + 104, written
// 129.104.
TEST_F(snmp_plan_order, CompaqWithoutDellProbe) {
  fake.sysObjectId = "1.3.6.1.4.1.129.104.9.4.10";
  fake.values[kCompaqProbe] = "ProLiant";
  fake.values[kDellProbe] = "PowerEdge";
  FileDriveOn("1.3.6.1.4.1.232.11.2.10.1.0");
  Run();
  ExpectGolden("compaq");
  EXPECT_FALSE(Sent("get", kDellProbe));
  EXPECT_EQ(State().HostRecord.SNMPClient, 1);
  // The filed row has model "M" and capacity "1 GB"; composing puts ";" before the entry and " - "
  // between the two.
  EXPECT_EQ(RaidDisks(), ";M - 1 GB");
}

// The Compaq probe has no value here, so the plan goes on to Dell's, which sets SNMPClient to 2.
TEST_F(snmp_plan_order, Dell) {
  fake.sysObjectId = "1.3.6.1.4.1.674.10892.2";
  fake.values[kDellProbe] = "PowerEdge";
  FileDriveOn("1.3.6.1.4.1.674.10893.1.1.110.1.0");
  Run();
  ExpectGolden("dell");
  EXPECT_EQ(State().HostRecord.SNMPClient, 2);
  EXPECT_EQ(RaidDisks(), ";M - 1 GB");
}

// IBM is found by a get-next that stays under its enterprise, not by a get with a value.
// SNMPClient stays 0, yet the RAID lists are composed.
TEST_F(snmp_plan_order, Ibm) {
  fake.sysObjectId = "1.3.6.1.4.1.2.3.1.2.1.1.3";
  fake.getNextHits = {"1.3.6.1.4.1.2"};
  FileDriveOn("1.3.6.1.4.1.2.6.167");
  Run();
  ExpectGolden("ibm");
  EXPECT_EQ(State().HostRecord.SNMPClient, 0);
  EXPECT_EQ(RaidDisks(), ";M - 1 GB");
}

// A VMware answer adds its own walks but, unlike a Compaq answer, does not end the probing.
TEST_F(snmp_plan_order, VmwareThenCompaq) {
  fake.sysObjectId = "1.3.6.1.4.1.6876.4.1";
  fake.values[kVmwareProbe] = "ESX";
  Run();
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.6876.4."));
  EXPECT_FALSE(Sent("walk", "1.3.6.1.4.1.6876."));  // debug only
  EXPECT_TRUE(Sent("get", kCompaqProbe));
}

TEST_F(snmp_plan_order, HpPrinterCommunity) {
  fake.sysObjectId = "1.3.6.1.4.1.11.2.3.9.1.12";
  Run("mine");
  ExpectGolden("hp_print");
  // The status gets use the printers' community, the status walk the caller's.
  struct Case {
    const char* setting;  // nullptr: not set
    const char* community;
  } cases[] = {{nullptr, "pelgrink"}, {"s3cret", "s3cret"}, {"", "mine"}};
  // The order of the cases matters: a stored value stays in the registry, so the unset case has to
  // run first. Unset gives the built-in community, a value replaces it, and an empty value falls
  // back to the caller's.
  for (const Case& c : cases) {
    if (c.setting) SetMachineValue("HPPrintCommunity", c.setting);
    fake.requests.clear();
    Run("mine");
    for (const auto& r : fake.requests) {
      if (r.caption == "HP-Print IP-config" ||
          (r.caption == "HP-Print Status" && r.kind == "get")) {
        EXPECT_EQ(r.community, c.community) << r.Line();
      } else {
        EXPECT_EQ(r.community, "mine") << r.Line();
      }
    }
  }
}

TEST_F(snmp_plan_order, HpNetwork) {
  fake.sysObjectId = "1.3.6.1.4.1.11.2.3.7.11.63";
  Run();
  ExpectGolden("hp_network");
}

TEST_F(snmp_plan_order, Netware) {
  fake.sysObjectId = "1.3.6.1.4.1.23.1.6";
  Run();
  ExpectGolden("netware");
  EXPECT_EQ(State().HostRecord.OS.text(), "Novell Netware");
}

// The custom walk drops the last number of AddOid: "1.3.6.1.4.1.9.0" is walked under
// "1.3.6.1.4.1.9.". The enterprise walk cuts the sysObjectID after the enterprise number, so
// 8072.3.2.10 gives 8072.
TEST_F(snmp_plan_order, DebugWithAddOid) {
  State().DebugOpt = true;
  State().AddOid = "1.3.6.1.4.1.9.0";
  fake.sysObjectId = "1.3.6.1.4.1.8072.3.2.10";
  Run();
  ExpectGolden("debug_addoid");
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.8072."));     // OIDDebug
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.9."));        // CustomDebug
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.11.2.23."));  // HP NSA
}

TEST_F(snmp_plan_order, DebugSwitchesAndAddOid) {
  // Off: AddOid has no effect. On with AddOid empty: no custom walk.
  State().AddOid = "1.3.6.1.4.1.9.0";
  fake.sysObjectId = "1.3.6.1.4.1.8072.3.2.10";
  Run();
  for (const auto& r : fake.requests) EXPECT_NE(r.caption, "CustomDebug");
  State().DebugOpt = true;
  State().AddOid.clear();
  fake.requests.clear();
  Run();
  for (const auto& r : fake.requests) EXPECT_NE(r.caption, "CustomDebug");
  // Shows that debug really was on in this run, so the missing custom walk is due to the empty
  // AddOid.
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.8072."));
}

// The sysObjectID ends at the enterprise number with nothing behind it, which is too short for the
// enterprise walk. That must skip one entry, not end the debug list.
TEST_F(snmp_plan_order, ShortSysObjectIdSkipsOnlyTheEnterpriseWalk) {
  State().DebugOpt = true;
  State().AddOid = "1.3.6.1.4.1.9.0";
  fake.sysObjectId = "1.3.6.1.4.1.8072";
  Run();
  for (const auto& r : fake.requests) EXPECT_NE(r.caption, "OIDDebug");
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.9."));  // the entries after it still run
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.2620."));
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.11.2.23."));
}

TEST_F(snmp_plan_order, CommunityListLeavesTheOneThatAnswered) {
  fake.sysObjectId = "1.3.6.1.4.1.8072.3.2.10";
  fake.answeringCommunity = "second";
  Run("first,second");
  EXPECT_EQ(community_, "second");
  EXPECT_EQ(State().HostRecord.SNMPCommunity.text(), "second");
  ASSERT_GT(fake.requests.size(), 1u);
  // The probe gets the whole list, since it is what finds out which community answers; from then
  // on the single name is used.
  EXPECT_EQ(fake.requests[0].community, "first,second");
  for (std::size_t i = 1; i < fake.requests.size(); ++i) {
    EXPECT_EQ(fake.requests[i].community, "second") << fake.requests[i].Line();
  }
}

// Leaving sysObjectId unset makes the fake play a silent host. The old record must still be
// emptied, or the previous host's data would seem to belong to this one.
TEST_F(snmp_plan_order, NoAnswerCostsOneProbe) {
  State().HostRecord.MaskinType = dat::Variant("old");
  Run();
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_FALSE(State().HostAnswered);
  EXPECT_EQ(State().HostRecord.MaskinType.text(), "");
}

TEST_F(snmp_plan_order, WalkStartedDuringAWalkReturnsAtOnce) {
  fake.sysObjectId = "1.3.6.1.4.1.8072.3.2.10";
  int probes = 0;
  fake.onRequest = [&](const snmptest::PlanRequest& r) {
    if (r.kind == "probe") ++probes;
    // Starts a walk of another host from inside a request, as the event loop could. Without a
    // guard the inner walk would send its own probe and reach this same request again. The count
    // of one probe shows that it returned before sending anything.
    if (r.oid == "1.3.6.1.2.1.25.2.2.0") {
      std::string host = "10.0.0.10";
      std::string community = "public";
      snmpbrowser::Knowledge().WalkVendorSections(host, community);
    }
  };
  Run();
  EXPECT_EQ(probes, 1);
  EXPECT_TRUE(State().HostAnswered);
  EXPECT_TRUE(Sent("getnext", "1.3.6.1.4.1.2"));  // the first walk went on to its end
}

}  // namespace
