#pragma once
// The fixture of whole host walks: the device knowledge installed with pinned forms (en-US,
// 17 December 2026), the browser's settings restored afterwards, the answers filed by a test
// tree and the plan's requests recorded on their way out.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "snmpbrowser/device/SnmpDeviceKnowledge.h"
#include "tests/snmpbrowser/DeviceFixture.h"

namespace snmptest {

class DeviceWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("snmpd")) GTEST_SKIP() << "snmpd not installed";
    saved_ = snmpbrowser::GetSnmpSettings();
    snmpdevice::InstallDeviceKnowledge();
    snmpdevice::SetDeviceSettings(
        {[] { return text::Locale::kEnUs; }, [] { return text::DateSerial(2026, 12, 17); }});
  }
  void TearDown() override {
    snmpbrowser::SetSnmpSettings(saved_);
    snmpbrowser::SetDeviceKnowledge(nullptr);
    snmpdevice::SetDeviceSettings({});
    snmpbrowser::State().DebugOpt = false;
  }
  // Walks the peer through the plan; the requests are recorded on their way out.
  void Walk(std::uint16_t port, std::string community = "public") {
    snmpbrowser::SnmpSettings s = saved_;
    s.agentPort = port;
    // Generous: a loaded two-core machine can be slow to answer the first probe.
    s.defaultWait = std::chrono::milliseconds(3000);
    snmpbrowser::SetSnmpSettings(s);
    std::string host = "127.0.0.1";
    snmpbrowser::Knowledge().WalkVendorSections(host, community);
  }
  bool Sent(const std::string& kind, const std::string& oid) const {
    for (const auto& r : requests.requests) {
      if (r.kind == kind && r.oid == oid) return true;
    }
    return false;
  }
  std::string Member(const char* name) const {
    return snmpbrowser::RecordVariantMember(snmpbrowser::State().HostRecord,
                                            snmpbrowser::RecordMemberIndex(name))
        ->text();
  }

  snmpbrowser::SnmpSettings saved_;
  DeviceTree tree;
  RecordingRequests requests{true};
};

}  // namespace snmptest
