// The control's host operations against snmpd with the small device knowledge, the clicks,
// the panes, the properties and the thread's shared state.
#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "platform/ctlhost/PropertyBag.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "snmpbrowser/control/SNMPBrowser.h"
#include "tests/snmpbrowser/BrowserDouble.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/snmpbrowser/StatusPass.h"
#include "tests/snmpbrowser/TestResponder.h"
#include "tests/support/TestSupport.h"

namespace {

using snmpbrowser::State;

std::string Text(const dat::Variant& v) {
  std::string s;
  v.ToText(&s);
  return s;
}

// Gives each test its own snmpd and points the library's agent port at it. TearDown runs before
// the members are destroyed, and those go in reverse order: the control first, then the knowledge
// it works with, the agent, and last the directory the agent was started with.
class BrowserHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!snmptest::HaveProgram("snmpd")) GTEST_SKIP() << "snmpd not installed";
    snmptest::SnmpdConfig config;
    // The tests pass an empty community and expect "public", so this agent has to answer to the
    // name the control falls back to.
    config.community = "public";
    config.sysObjectId = ".1.3.6.1.4.1.43.1.8.5";  // a 3Com device
    config.extraConfig = snmptest::StatusPassLines(dir.path());
    peer = std::make_unique<snmptest::SnmpdPeer>(dir.path(), config);
    std::string error;
    ASSERT_TRUE(peer->Start(&error)) << error;
    saved = snmpbrowser::GetSnmpSettings();
    snmpbrowser::SnmpSettings s = saved;
    s.agentPort = peer->port();
    s.defaultWait = std::chrono::milliseconds(600);
    snmpbrowser::SetSnmpSettings(s);
  }
  void TearDown() override {
    // After a skip there is no peer, and the settings were neither saved nor changed.
    if (peer) snmpbrowser::SetSnmpSettings(saved);
    snmpbrowser::ResetSnmpState();
  }
  testsupport::TempDir dir;
  std::unique_ptr<snmptest::SnmpdPeer> peer;
  snmpbrowser::SnmpSettings saved;
  snmptest::BrowserDouble knowledge;
  snmpbrowser::SNMPBrowser control{false};
};

TEST_F(BrowserHost, AddHostWalksIntoTheTreeAndTheRecord) {
  bool res = false;
  // With refresh disabled the tree is locked against painting during the walk; the checks below
  // require that the lock, the disabled state and the pointer are all undone at the end.
  control.SetDisableRefreshView(true);
  control.AddHost("127.0.0.1", "", res);
  EXPECT_TRUE(res);
  EXPECT_FALSE(control.paintingLocked());
  EXPECT_TRUE(control.controlEnabled());
  EXPECT_EQ(control.treePointer(), snmpbrowser::kPointerDefault);
  const auto* host = control.tree().Find("127.0.0.1");
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->expanded);
  EXPECT_EQ(host->text, "127.0.0.1 (lt-test-host)");
  EXPECT_EQ(host->image, "3com");
  ASSERT_TRUE(control.tree().Find("127.0.0.1Network"));
  EXPECT_GT(control.tree().Find("127.0.0.1Network")->children.size(), 0u);
  EXPECT_FALSE(control.tree().Find("127.0.0.11.3.6.1.2.1.1.3.0"));  // emptied by the knowledge
  const snmpbrowser::Record r = control.GetSNMPRecord();
  EXPECT_EQ(Text(r.SNMPCommunity), "public");
  // Clear empties the views, not the record.
  control.Clear();
  EXPECT_EQ(control.tree().size(), 0u);
  EXPECT_EQ(Text(control.GetSNMPRecord().SNMPCommunity), "public");
}

// The kinds of failure stay distinguishable. An empty host leaves the record's fields unset, while
// a host that does not answer to the community gives empty texts. For single values, an empty OID
// gives no value at all, and an OID the agent lacks gives an empty string.
TEST_F(BrowserHost, GetHostSNMPInfoSilentEmptyAndSingleValues) {
  bool res = false;
  snmpbrowser::Record r = control.GetHostSNMPInfo("127.0.0.1", "", res);
  EXPECT_TRUE(res);
  EXPECT_EQ(Text(r.SNMPCommunity), "public");

  r = control.GetHostSNMPInfo("", "", res);
  EXPECT_FALSE(res);
  EXPECT_TRUE(r.SNMPCommunity.IsEmpty());  // unset, not even the empty text
  EXPECT_TRUE(r.User.IsEmpty());

  r = control.GetHostSNMPInfo("127.0.0.1", "wrong", res);
  EXPECT_FALSE(res);
  EXPECT_TRUE(r.SNMPCommunity.IsText());
  EXPECT_EQ(Text(r.SNMPCommunity), "");
  EXPECT_EQ(Text(r.MIBDescription), "");

  EXPECT_EQ(control.GetSingleSNMPValue("1.3.6.1.2.1.1.5.0", "127.0.0.1", ""), "lt-test-host");
  EXPECT_EQ(control.GetSingleSNMPValue("1.3.6.1.2.1.1.99.0", "127.0.0.1", ""), "");
  EXPECT_EQ(control.GetSingleSNMPValue("", "127.0.0.1", ""), std::nullopt);
}

TEST_F(BrowserHost, SystemStateOfTheThreeAgentFamilies) {
  struct Case {
    std::int16_t client;
    std::optional<std::int16_t> result;
    bool getRes;
  };
  for (const Case& c : {Case{1, 2, true}, Case{2, 4, true}, Case{3, 5, true}, Case{4, 0, false}}) {
    // Starts as the opposite of the expected value, so a call that leaves res untouched fails the
    // test.
    bool res = !c.getRes;
    EXPECT_EQ(control.GetSNMPSystemState(c.client, "127.0.0.1", "", res), c.result) << c.client;
    EXPECT_EQ(res, c.getRes) << c.client;
  }
  bool res = true;
  // An unknown family 0 gives no value, unlike family 4, which gives 0 with res false.
  EXPECT_EQ(control.GetSNMPSystemState(0, "127.0.0.1", "", res), std::nullopt);
  EXPECT_FALSE(res);
  // The printer family walks the status subtree only.
  EXPECT_TRUE(control.tree().HasNode("127.0.0.11.3.6.1.4.1.11.2.3.9.1.1.2.1"));
  EXPECT_FALSE(control.tree().HasNode("127.0.0.1Network"));
}

// The second control calls in while the first is in the middle of its walk, so the refusal has to
// come from state both controls share, not from a member of one.
TEST_F(BrowserHost, AnOperationDuringAnotherOnesWaitIsRefused) {
  snmpbrowser::SNMPBrowser second{false};
  // Starts true, so that the refusal shows as a change to false.
  bool innerRes = true;
  std::optional<std::string> single;
  bool once = false;
  knowledge.duringWalk = [&] {
    // Lets the inner calls run once only. The AddHost at the end of the test walks too and gets
    // here again, but returns at once.
    if (std::exchange(once, true)) return;
    second.AddHost("127.0.0.1", "", innerRes);
    single = second.GetSingleSNMPValue("1.3.6.1.2.1.1.5.0", "127.0.0.1", "");
  };
  bool res = false;
  control.AddHost("127.0.0.1", "", res);
  EXPECT_TRUE(res);
  EXPECT_FALSE(innerRes);
  // A refused call gives an empty string, not the missing value that an empty OID gives.
  EXPECT_EQ(single, "");
  // Only the outer operation walked; the refused one never got as far as the knowledge.
  EXPECT_EQ(knowledge.walks, 1);
  EXPECT_EQ(second.tree().size(), 0u);
  // Released afterwards.
  second.AddHost("127.0.0.1", "", innerRes);
  EXPECT_TRUE(innerRes);
}

TEST_F(BrowserHost, AFoundHostIsWalkedByItsFirstClick) {
  control.AddHostObject("127.0.0.1", "");
  const auto* host = control.tree().Find("127.0.0.1");
  ASSERT_TRUE(host);
  // Before the first click the host has just three children, put there without a walk.
  ASSERT_EQ(host->children.size(), 3u);
  control.SetDetailView(true);
  control.SelectNode("127.0.0.1");
  control.TreeClick();
  EXPECT_EQ(knowledge.walks, 1);
  // The pointer from before the click is used again: the walk has to fill this same node, not
  // replace it.
  EXPECT_GT(host->children.size(), 3u);
  EXPECT_TRUE(control.treeEnabled());
  EXPECT_EQ(control.controlPointer(), snmpbrowser::kPointerDefault);
  // The second click fills the list instead.
  control.TreeClick();
  // The count stays at 1, so the second click did not ask the agent again.
  EXPECT_EQ(knowledge.walks, 1);
  EXPECT_EQ(control.list().rows().size(), host->children.size());
}

TEST_F(BrowserHost, EndingOneControlLeavesAnotherWorking) {
  auto first = std::make_unique<snmpbrowser::SNMPBrowser>(false);
  bool res = false;
  first->AddHost("127.0.0.1", "", res);
  // The fixture's own control is the other one counted.
  EXPECT_EQ(snmpbrowser::SNMPBrowser::ControlsOnThread(), 2);
  first.reset();
  // Reset, because the first control's success left it true.
  res = false;
  control.AddHost("127.0.0.1", "", res);
  EXPECT_TRUE(res);
  EXPECT_TRUE(control.tree().HasNode("127.0.0.1"));
}

// A family's status request that gets no answer gives GetRes false: the scans store the
// status only then, so a silent status agent does not overwrite the unit's stored state with
// the probe's 0. An answered one gives true.
TEST(BrowserSystemState, AStatusRequestWithoutAnswerIsNoResult) {
  const std::string compaqStatus = "1.3.6.1.4.1.129.104.11.2.10.1.0";  // octet-dotted
  bool statusAnswers = false;
  snmptest::TestResponder agent([&](const snmptest::Received& r) -> std::vector<snmptest::Reply> {
    // No reply at all for the status OID while the flag is off; the request then runs into the
    // timeout. Other requests are answered, so the host itself appears to be alive.
    if (r.message.name == compaqStatus && !statusAnswers) return {};
    snmptest::ResponseSpec spec;
    // The id, community and name are echoed from the request, so that the reply can be matched to
    // it.
    spec.id = r.id;
    spec.community = r.message.community;
    spec.nameOctets = r.nameOctets;
    spec.value = "2";
    return {{snmptest::BuildResponse(spec)}};
  });
  const snmpbrowser::SnmpSettings saved = snmpbrowser::GetSnmpSettings();
  snmpbrowser::SnmpSettings s = saved;
  s.agentPort = agent.port();
  // Kept short because the silent round has to wait until it runs out.
  s.defaultWait = std::chrono::milliseconds(300);
  snmpbrowser::SetSnmpSettings(s);
  snmptest::BrowserDouble knowledge;
  snmpbrowser::SNMPBrowser control{false};
  for (bool answers : {false, true}) {
    statusAnswers = answers;
    bool res = !answers;
    // A value comes back in both rounds; only res tells whether it is a real status.
    EXPECT_TRUE(control.GetSNMPSystemState(1, "127.0.0.1", "", res).has_value()) << answers;
    EXPECT_EQ(res, answers);
  }
  bool asked = false;
  // Without this check the silent round could pass for the wrong reason, namely that the status
  // OID was never requested.
  for (const auto& r : agent.Requests()) asked = asked || r.message.name == compaqStatus;
  EXPECT_TRUE(asked);
  snmpbrowser::SetSnmpSettings(saved);
  snmpbrowser::ResetSnmpState();
}

// A control without an agent, for tests that work on its layout, lists and properties; they also
// run where snmpd is not installed.
class BrowserWindowless : public ::testing::Test {
 protected:
  snmptest::BrowserDouble knowledge;
  snmpbrowser::SNMPBrowser control{false};
};

TEST_F(BrowserWindowless, PanesInTwips) {
  control.Resize(9000, 3000);
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 9000);  // DetailView false: the tree alone
  control.SetDetailView(true);
  // Two equal panes with a gap of 50 between them: (9000 - 50) / 2 = 4475.
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 4475);
  EXPECT_DOUBLE_EQ(control.layout().listWidth, 4475);
  // The first argument is the set of pressed buttons, and only exactly 1, the left button alone,
  // drags. A move of 300 then gives 4475 + 300 = 4775 for the tree.
  control.SplitterMouseMove(2, 300);  // right button: nothing
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 4475);
  control.SplitterMouseMove(3, 300);  // both buttons: nothing
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 4475);
  control.SplitterMouseMove(1, 300);
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 4775);
  EXPECT_DOUBLE_EQ(control.layout().listWidth, 9000 - 4775 - 50);
  // 4775 - 6000 would be negative, so the whole move is dropped, not cut off at zero.
  control.SplitterMouseMove(1, -6000);  // below zero: refused
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 4775);

  ui::PaneLayout fresh;
  fresh.controlWidth = 9000;
  // The starting layout has to agree with what Resize gives for the same width.
  ui::InitialPanes(fresh);
  EXPECT_DOUBLE_EQ(fresh.treeWidth, 4475);
  EXPECT_DOUBLE_EQ(fresh.listWidth, 4475);
}

TEST_F(BrowserWindowless, DetailListAndDebugBox) {
  auto& t = control.tree();
  t.AddNode("", "n", "n", "default");
  t.AddNode("n", "n1", "a", "card");
  t.AddNode("n", "n2", "b", "disk");
  control.SetDetailView(true);
  control.SelectNode("n");
  control.TreeClick();
  ASSERT_EQ(control.list().rows().size(), 2u);
  // Row keys differ from the tree's keys: node n1 with the text "a" becomes row a1.
  EXPECT_EQ(control.list().rows()[0].key, "a1");
  EXPECT_EQ(control.list().rows()[1].key, "b2");
  EXPECT_EQ(control.list().rows()[1].smallIcon, "disk");
  control.SelectNode("n1");  // no children: the list is emptied
  control.TreeClick();
  EXPECT_TRUE(control.list().rows().empty());
  control.SelectNode("nosuch");  // beside the nodes: the one before stays
  EXPECT_EQ(control.selectedKey(), "n1");

  ui::ScriptedPrompt prompt({ui::kVbOk});
  control.SetPrompt(&prompt);
  control.TreeDoubleClick();
  // With the debug option off a double click asks nothing, so the scripted answer is still there
  // for the next one.
  EXPECT_TRUE(prompt.asked().empty());
  control.SetDebugOpt(true);
  control.TreeDoubleClick();
  ASSERT_EQ(prompt.asked().size(), 1u);
  // The box shows the key of the selected node, not its text, which is "a".
  EXPECT_EQ(prompt.asked()[0].text, "n1");
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbOkOnly);
  control.SetDebugOpt(false);
}

TEST_F(BrowserWindowless, PropertiesAndTheirStore) {
  control.SetBorderStyle(0);
  EXPECT_EQ(control.BorderStyle(), 0);
  EXPECT_EQ(control.listPaneBorder(), 0);
  ctlhost::PropertyBag bag;
  control.WriteProperties(bag);
  // Only values that differ from the default are stored: the border style was set to 0, while the
  // appearance is still 1.
  EXPECT_EQ(bag.Keys(), std::vector<std::string>{"BorderStyle"});  // 1 is not written
  control.SetAppearance(0);
  // The same bag is written again and now gains the second property.
  control.WriteProperties(bag);
  EXPECT_TRUE(bag.Has("Appearance"));

  snmpbrowser::SNMPBrowser loaded{false};
  loaded.ReadProperties(bag);
  // Reading fills a stored value that is separate from the active one, so 0 is stored while the
  // control still reports 1.
  EXPECT_EQ(loaded.storedAppearance(), 0);
  EXPECT_EQ(loaded.Appearance(), 1);  // not applied until written again
  loaded.InitProperties();
  // The bag had brought in 0 for the border style; InitProperties puts the default back.
  EXPECT_EQ(loaded.storedBorderStyle(), 1);
}

TEST_F(BrowserWindowless, AddOidIsSharedOnAThreadNotAcross) {
  snmpbrowser::SNMPBrowser second{false};
  control.SetAddOid("17");
  EXPECT_EQ(second.AddOid(), "17");
  // A start value that is neither "" nor "17" shows that the thread really wrote its result.
  std::string seen = "unset";
  std::thread([&] {
    snmpbrowser::SNMPBrowser other{false};
    seen = other.AddOid();
  }).join();
  EXPECT_EQ(seen, "");
  // The value belongs to the thread, not to this control, so it is emptied again for whatever runs
  // next.
  control.SetAddOid("");
}

}  // namespace
