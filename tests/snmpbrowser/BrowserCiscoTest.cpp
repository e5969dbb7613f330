// A recorded Catalyst walked into the control with the suite's device knowledge, then its tree
// text read back into the emptied control, node for node.
#include <gtest/gtest.h>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "snmpbrowser/control/SNMPBrowser.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "tests/snmpbrowser/DeviceFixture.h"

namespace {

// Plain string copies, so the snapshot stays usable after the control has been cleared.
struct Snapshot {
  std::string key, parent, text, image;
};

std::vector<Snapshot> Take(const snmpbrowser::BrowserTree& tree) {
  std::vector<Snapshot> out;
  for (const auto& n : tree.Nodes()) {
    // A root node has no parent and gets an empty parent key.
    out.push_back({n->key, n->parent ? n->parent->key : "", n->text, n->image});
  }
  return out;
}

TEST(BrowserCisco, TreeSurvivesItsTextNodeForNode) {
  if (!snmptest::HaveProgram("snmpd")) GTEST_SKIP() << "snmpd not installed";
  std::string error;
  snmptest::FixturePeer agent("cisco_3750", &error);
  ASSERT_TRUE(agent.ok()) << error;
  const snmpbrowser::SnmpSettings saved = snmpbrowser::GetSnmpSettings();
  snmpbrowser::SnmpSettings s = saved;
  s.agentPort = agent.peer().port();
  // The wait is raised from the saved settings' value, and only the port is changed besides.
  s.defaultWait = std::chrono::milliseconds(3000);  // a loaded machine answers late
  snmpbrowser::SetSnmpSettings(s);
  // A fixed locale and day keep the node texts independent of the machine and of when the test
  // runs.
  snmpdevice::SetDeviceSettings(
      {[] { return text::Locale::kEnUs; }, [] { return text::DateSerial(2026, 12, 17); }});

  snmpbrowser::SNMPBrowser control;  // the suite's device knowledge
  bool res = false;
  control.AddHost("127.0.0.1", "public", res);
  ASSERT_TRUE(res);
  const auto before = Take(control.tree());
  ASSERT_GT(before.size(), 20u);
  const auto* descr = control.tree().Find("127.0.0.11.3.6.1.2.1.1.1.0");
  ASSERT_TRUE(descr);
  // Makes sure that the recording has a line break to lose; without one the check for '\r' further
  // down would prove nothing.
  ASSERT_NE(descr->text.find("\r\n"), std::string::npos);  // the recording's sysDescr

  std::string text = control.GetDataFile();
  control.Clear();
  control.OpenFile(text);
  const auto after = Take(control.tree());
  // Equal sizes are required before the loop indexes both lists together.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].key, before[i].key) << i;
    EXPECT_EQ(after[i].parent, before[i].parent) << i;
    EXPECT_EQ(after[i].image, before[i].image) << i;
    // Field texts come back in the form SafeField gives them, and the first node, the host, is
    // also marked as offline.
    const std::string want = snmpbrowser::SafeField(before[i].text) + (i == 0 ? " [Offline]" : "");
    EXPECT_EQ(after[i].text, want) << i;
  }
  const auto* back = control.tree().Find("127.0.0.11.3.6.1.2.1.1.1.0");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text.find('\r'), std::string::npos);
  EXPECT_NE(back->text.find("Cisco IOS Software, C3750 Software"), std::string::npos);
  EXPECT_NE(back->text.find("(fc2) Technical Support"), std::string::npos);  // one line

  // These settings are kept outside the control and would otherwise reach later tests in the same
  // process.
  snmpbrowser::SetDeviceKnowledge(nullptr);
  snmpdevice::SetDeviceSettings({});
  snmpbrowser::SetSnmpSettings(saved);
}

}  // namespace
