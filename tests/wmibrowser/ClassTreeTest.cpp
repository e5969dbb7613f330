// The class tree of Connect, its status list, the clicks, the double-clicks and the pop-up
// menu's condition, over a fixture provider for this machine.

#include "base/text/VbStrings.h"
#include "common/ui/Prompt.h"
#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/WMIBrowser.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace {

using wmibrowser::Module;

// Runs the browser's core on WMI instances written as text and reads its tree, list and status
// models without a real provider. A test gives the text to UseFixtureText and then calls Connect,
// which fills the tree and the lists; selections and clicks work on what Connect left. Module()
// holds the host, the prompt and the open services for the core and the tests alike, so a change
// made there steers the next call. In the text below two keyboards share the caption A, which
// makes the tree's keys prove that they stay apart.
const std::string kProvider = std::string(wmitest::kThisPC) + R"([root\cimv2:Win32_Keyboard]
Caption = A
DeviceID : key = HID\\A
[root\cimv2:Win32_Keyboard]
Caption = B
[root\cimv2:Win32_Keyboard]
Caption = A
[root\cimv2:Win32_PnPEntity]
Caption = Hub
DeviceID : key = USB\\HUB
[root\cimv2:Win32_Link]
Antecedent : ref = Win32_Keyboard.DeviceID="HID\\A"
Dependent : ref = Win32_PnPEntity.DeviceID="USB\\HUB"
[root\cimv2:Win32_Fan]
Caption = Fan 1
)";

// Not this machine and without a Winsock start: the probe fails without sending.
constexpr const char* kUnreachable = "192.0.2.1";

// Readings are in tenths of a kelvin, and 2732 is 0°C: 3482 gives (3482 - 2732) / 10 = 75°C. The
// block starts with its own class header, so it can be appended to kProvider.
std::string Zone(int current, int passive, int critical) {
  return "[root\\WMI:MSAcpi_ThermalZoneTemperature]\nCurrentTemperature : u32 = " +
         std::to_string(current) + "\nPassiveTripPoint : u32 = " + std::to_string(passive) +
         "\nCriticalTripPoint : u32 = " + std::to_string(critical) + "\n";
}

// Reason is 5 whether or not the disk is failing, so only PredictFailure can make the difference
// between the WARNING and OK rows.
std::string Disk(const std::string& name, bool failing) {
  return "[root\\WMI:MSStorageDriver_FailurePredictStatus]\nInstanceName = " + name +
         "\nActive : b = true\nPredictFailure : b = " + (failing ? "true" : "false") +
         "\nReason : u32 = 5\n";
}

// The scripted prompt stands in for the message box, so a message is recorded instead of waiting
// for a user. It is declared before the core and therefore destroyed after it.
class ClassTreeTest : public wmitest::WmiTest {
 protected:
  void SetUp() override {
    WmiTest::SetUp();
    Module().prompt = &prompt;
  }
  // Turns keys into captions in the order given. Each key must be in the tree, as the result of
  // Find is followed unchecked.
  std::vector<std::string> Texts(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const std::string& k : keys) out.push_back(core.TreeModel().Find(k)->text);
    return out;
  }
  std::vector<std::string> RowKeys() {
    std::vector<std::string> out;
    for (const ui::ListRow& r : core.List().model->rows()) out.push_back(r.key);
    return out;
  }
  // TreeClick takes no key and works on the selected node, so the selection has to come first.
  void Click(const std::string& key) {
    core.SelectNode(key);
    core.TreeClick();
  }
  ui::ScriptedPrompt prompt;
  wmibrowser::WMIBrowserCore core;
};

TEST_F(ClassTreeTest, ConnectBuildsTheRootAndTheSortedCategories) {
  // The second pass connects the same core again, so the 44 children also show that Connect
  // rebuilds the tree and does not add to the old one.
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    UseFixtureText(kProvider);
    // An empty host stands for this machine, which the tree shows under the key 127.0.0.1.
    Module().host.clear();
    core.Connect();
    const bool english = language == strings::Language::kEnglish;
    ASSERT_TRUE(core.TreeModel().HasNode("127.0.0.1"));
    EXPECT_EQ(core.TreeModel().Find("127.0.0.1")->text,
              english ? "Computer: 127.0.0.1" : "Datamaskin: 127.0.0.1");
    EXPECT_EQ(core.TreeModel().Find("127.0.0.1")->image, "1");
    EXPECT_TRUE(core.expanded("127.0.0.1"));
    // Node order is the table's; the display order that of the captions.
    const std::vector<std::string> added = core.TreeModel().Children("127.0.0.1");
    ASSERT_EQ(added.size(), 44u);
    EXPECT_EQ(added.front(), "Win32_Baseboard");
    EXPECT_EQ(added.back(), "Win32_ComputerSystemProduct");
    const std::vector<std::string> shown = Texts(core.DisplayChildren("127.0.0.1"));
    // The order ignores case: "Cache Memory" comes before "CDROM Drive" because a sorts before d.
    // A comparison by character code would turn them round, as capital D comes before small a.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
              (std::vector<std::string>{"Battery", "Bios", "Bus", "Cache Memory", "CDROM Drive",
                                        "Computer"}));
    EXPECT_EQ(shown.back(), "Video Controller");
    EXPECT_EQ(core.TreeModel().Find("Win32_Process")->text, "Processes");
    EXPECT_EQ(core.TreeModel().Find("Win32_OperatingSystem")->text, "OperatingSystem");
    // The instances under every category; the summary in the list.
    EXPECT_EQ(core.TreeModel().Children("Win32_Keyboard"),
              (std::vector<std::string>{"0|A", "1|B", "2|A"}));
    EXPECT_EQ(core.List().columns,
              (std::vector<std::string>{english ? "Unit" : "Enhet", english ? "Value" : "Verdi"}));
    EXPECT_NE(core.List().model->Find("SystemName"), nullptr);
    EXPECT_FALSE(core.statusPaneVisible());  // no readings
    EXPECT_EQ(core.pointer(), wmibrowser::kPointerNormal);
  }
}

TEST_F(ClassTreeTest, StatusRowsCompareReadingsInWholeDegrees) {
  struct Case {
    int current, passive, critical;  // tenths of kelvin
    const char* icon;
    const char* text;
  };
  // The half degree shows the rounding rule: 90.5 goes to the even 90, which is not above the
  // critical 90, so the row stays a warning. A passive point of 0°C gives no warning, although the
  // current 75 is above it.
  const Case cases[] = {
      {3482, 3432, 3632, "warning", "Current: 75°C ,  PassivePoint: 70°C ,  CriticalPoint: 90°C"},
      {3682, 3432, 3632, "error", "Current: 95°C ,  PassivePoint: 70°C ,  CriticalPoint: 90°C"},
      // Compared after rounding, shown as written: 70.4 is not above 70, 70.6 is.
      {3436, 3432, 3632, "ok", "Current: 70.4°C ,  PassivePoint: 70°C ,  CriticalPoint: 90°C"},
      {3438, 3432, 3632, "warning", "Current: 70.6°C ,  PassivePoint: 70°C ,  CriticalPoint: 90°C"},
      {3637, 3432, 3632, "warning", "Current: 90.5°C ,  PassivePoint: 70°C ,  CriticalPoint: 90°C"},
      {3482, 2732, 3632, "ok", "Current: 75°C ,  PassivePoint: 0°C ,  CriticalPoint: 90°C"},
      {3182, 3432, 3632, "ok", "Current: 45°C ,  PassivePoint: 70°C ,  CriticalPoint: 90°C"},
  };
  for (const Case& c : cases) {
    UseFixtureText(std::string(kProvider) + Zone(c.current, c.passive, c.critical) +
                   Disk("IDE\\Disk1", true) + Disk("IDE\\Disk2", false));
    core.Connect();
    ASSERT_TRUE(core.statusPaneVisible()) << c.text;
    // Taken anew after each Connect, which empties and refills the rows.
    const std::vector<ui::ListRow>& rows = core.StatusList().model->rows();
    ASSERT_EQ(rows.size(), 3u) << c.text;
    EXPECT_EQ(rows[0].key, "ThermalZoneTemperature1");
    EXPECT_EQ(rows[0].text, "ThermalZoneTemperature(1)");
    EXPECT_EQ(rows[0].smallIcon, c.icon) << c.text;
    EXPECT_EQ(rows[0].subItems, std::vector<std::string>{c.text});
    // The key is the row's text with a 1 appended, so IDE\Disk11 is the row for IDE\Disk1 and not
    // an eleventh disk.
    EXPECT_EQ(rows[1].key, "IDE\\Disk11");
    EXPECT_EQ(rows[1].text, "IDE\\Disk1");
    EXPECT_EQ(rows[1].smallIcon, "warning");
    EXPECT_EQ(rows[1].subItems, std::vector<std::string>{"Storage PreFailure Status: WARNING"});
    EXPECT_EQ(rows[2].smallIcon, "ok");
    EXPECT_EQ(rows[2].subItems, std::vector<std::string>{"Storage PreFailure Status: OK"});
  }
  // The next Connect starts with the pane hidden and the rows gone.
  UseFixtureText(kProvider);
  core.Connect();
  EXPECT_FALSE(core.statusPaneVisible());
  EXPECT_TRUE(core.StatusList().model->rows().empty());
}

// Walks through the kinds of node in turn: a category, an instance, an associated device and the
// root. Each click replaces the list's columns and rows, so the checks belong to the click just
// before them.
TEST_F(ClassTreeTest, ClicksShowSummaryInstancesPropertiesAndAssociators) {
  UseFixtureText(kProvider);
  core.Connect();
  Click("Win32_Keyboard");
  EXPECT_EQ(core.List().columns, std::vector<std::string>{"Value"});
  EXPECT_EQ(RowKeys(), (std::vector<std::string>{"0|A", "1|B", "2|A"}));
  EXPECT_EQ(core.List().model->rows()[1].smallIcon, "5");

  Click("1|B");
  EXPECT_EQ(core.List().columns, (std::vector<std::string>{"Unit", "Value"}));
  // Keyboard B has only a caption, hence a single property row, whose key is the property's name
  // followed by its position.
  EXPECT_EQ(RowKeys(), std::vector<std::string>{"Caption0"});

  Click("Win32_Keyboard|HID\\A");  // associators only; no property list
  EXPECT_EQ(core.List().columns, std::vector<std::string>{"Value"});
  // Win32_Link ties this keyboard, as Antecedent, to the USB hub, as Dependent. The row is the
  // hub's caption followed by its position.
  EXPECT_EQ(RowKeys(), std::vector<std::string>{"Hub0"});

  Click("127.0.0.1");
  EXPECT_EQ(core.List().columns, (std::vector<std::string>{"Unit", "Value"}));
  EXPECT_NE(core.List().model->Find("SystemName"), nullptr);
  EXPECT_EQ(core.pointer(), wmibrowser::kPointerNormal);

  // A category never listed gets its instances on the click; one with marked instances keeps
  // its mark, one without gets the plain image back.
  core.TreeView().RemoveNode("0|A");
  // All three instances have to go, since a category counts as not yet listed only when it has no
  // children.
  core.TreeView().RemoveNode("1|B");
  core.TreeView().RemoveNode("2|A");
  Click("Win32_Keyboard");
  EXPECT_EQ(core.TreeModel().Children("Win32_Keyboard").size(), 3u);
  // None of the instances is marked, so the click puts the plain image "2" back in place of this
  // one.
  core.TreeView().SetNodeImage("Win32_Keyboard", "4");
  Click("Win32_Keyboard");
  EXPECT_EQ(core.TreeModel().Find("Win32_Keyboard")->image, "2");
  // Marks one instance as well as its category. The category then keeps its "3", and the list row
  // takes over the instance's "6" where an unmarked one had "5".
  core.TreeView().SetNodeImage("1|B", "6");
  core.TreeView().SetNodeImage("Win32_Keyboard", "3");
  Click("Win32_Keyboard");
  EXPECT_EQ(core.TreeModel().Find("Win32_Keyboard")->image, "3");
  EXPECT_EQ(core.List().model->rows()[1].smallIcon, "6");

  // Clear empties the views and keeps the columns the last listing set.
  core.Clear();
  EXPECT_EQ(core.TreeModel().size(), 0u);
  EXPECT_TRUE(core.List().model->rows().empty());
  EXPECT_EQ(core.List().columns, std::vector<std::string>{"Value"});
  EXPECT_FALSE(core.statusPaneVisible());
}

TEST_F(ClassTreeTest, DebugListingAddsEveryClassOnce) {
  UseFixtureText(kProvider);
  // Has to be set before Connect, which is what adds the further classes to the tree.
  Module().apDebug = true;
  core.Connect();
  ASSERT_TRUE(core.TreeModel().HasNode("Win32_Link"));
  EXPECT_EQ(core.TreeModel().Find("Win32_Link")->text, "Win32_Link");
  EXPECT_EQ(core.TreeModel().Find("Win32_Link")->image, "2");
  EXPECT_TRUE(core.TreeModel().Children("Win32_Link").empty());  // listed on a click
  // A class with a caption of its own keeps it: the debug listing must not add it a second time
  // under its class name.
  EXPECT_EQ(core.TreeModel().Find("Win32_Keyboard")->text, "Keyboard");
  const std::vector<std::string> shown = Texts(core.DisplayChildren("127.0.0.1"));
  // Uses the same comparison without case as the display order. Equal captions next to each other
  // pass, as is_sorted objects only to a later one that sorts before an earlier one.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
    return text::StrComp(a, b, text::Compare::kText) < 0;
  }));
  Click("Win32_Fan");
  EXPECT_EQ(core.TreeModel().Children("Win32_Fan"), std::vector<std::string>{"0|Fan 1"});
}

TEST_F(ClassTreeTest, DoubleClicksAndTheMenuCondition) {
  UseFixtureText(std::string(kProvider) + Disk("IDE\\Disk1", true));
  EXPECT_FALSE(core.WantsPopupMenu(2));  // an empty tree
  core.Connect();
  core.SelectNode("127.0.0.1");
  // The menu needs both button 2 and the root selected: button 1 on the root is refused, and so is
  // button 2 on a category.
  EXPECT_TRUE(core.WantsPopupMenu(2));
  EXPECT_FALSE(core.WantsPopupMenu(1));
  core.SelectNode("Win32_Keyboard");
  EXPECT_FALSE(core.WantsPopupMenu(2));

  // Fills the list with the keyboards of the category selected above, so that the row
  // double-clicked next is really there.
  core.TreeClick();
  core.ListDoubleClick("1|B");  // an instance row: its node and its properties
  EXPECT_EQ(core.selectedKey(), "1|B");
  EXPECT_TRUE(core.expanded("Win32_Keyboard"));
  EXPECT_EQ(RowKeys(), std::vector<std::string>{"Caption0"});
  core.ListDoubleClick("Caption0");  // a property row: nothing
  // The selection and the rows are checked again because a property row's key names no tree node,
  // and the double-click must leave both alone.
  EXPECT_EQ(core.selectedKey(), "1|B");
  EXPECT_EQ(RowKeys(), std::vector<std::string>{"Caption0"});

  core.StatusDoubleClick("IDE\\Disk11");
  ASSERT_EQ(prompt.asked().size(), 1u);
  // The True and the 5 come from PredictFailure and Reason in the text that Disk wrote.
  EXPECT_EQ(prompt.asked()[0].text, "PreFailure: \tTrue\r\nReasonCode: \t5\r\n");
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbExclamation);
  EXPECT_EQ(prompt.asked()[0].title, "");
}

// A successful Connect comes first so that there is something to clear; otherwise the empty tree
// and lists would prove nothing about the failed one.
TEST_F(ClassTreeTest, AFailedConnectLeavesEverythingEmpty) {
  UseFixtureText(kProvider);
  core.Connect();
  Module().host = kUnreachable;
  core.Connect();
  EXPECT_EQ(core.TreeModel().size(), 0u);
  EXPECT_TRUE(core.List().model->rows().empty());
  EXPECT_FALSE(core.statusPaneVisible());
  EXPECT_EQ(core.pointer(), wmibrowser::kPointerNormal);
  EXPECT_FALSE(Module().CimService);
}

// Every host operation leaves the connections released, whether it connected or not, and a
// connection the browser left open is not used by a failed one.
TEST_F(ClassTreeTest, HostOperationsReleaseWhatTheyOpened) {
  UseFixtureText(kProvider);
  core.Connect();
  ASSERT_TRUE(Module().CimService);
  bool ran = false;
  std::string password;
  EXPECT_FALSE(wmibrowser::RunHostOperation(kUnreachable, "", password, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  // The services opened by the browser's own Connect above are released too, even though this
  // operation never reached its host.
  EXPECT_FALSE(Module().CimService || Module().WmiService || Module().RegProvider);

  EXPECT_TRUE(wmibrowser::RunHostOperation("", "", password, [&] {
    // The services are open only while the operation runs, so their state is noted inside it and
    // checked after it returns.
    ran = Module().CimService && Module().WmiService && Module().RegProvider;
  }));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(Module().CimService || Module().WmiService || Module().RegProvider);
  bool getRes = false;
  core.GetHostSystemStatus(kUnreachable, "", password, getRes);
  EXPECT_FALSE(getRes);
}

// The default host of a new control is the local computer's name, unless a control of the
// thread has set one.
TEST_F(ClassTreeTest, ASecondControlKeepsTheFirstsHost) {
  UseFixtureText(kProvider);
  wmibrowser::WMIBrowser first;
  EXPECT_EQ(first.host(), "PC17");
  first.SetHost("17");
  // Built only after the first control's SetHost, so it has to pick up "17" from the shared module
  // instead of the computer's name PC17.
  wmibrowser::WMIBrowser second;
  EXPECT_EQ(first.host(), "17");
  EXPECT_EQ(second.host(), "17");
}

}  // namespace
