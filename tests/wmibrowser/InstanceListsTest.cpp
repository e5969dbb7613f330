// The instance nodes, the property list, the associator list and the summary's row writer.

#include "common/ui/Prompt.h"
#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace {

// Each test starts from a connected module and a hand-built tree: one root and two class nodes
// beneath it. The core is a fresh member for every test, so no list or tree contents carry over.
class InstanceListsTest : public wmitest::WmiTest {
 protected:
  void SetUp() override {
    WmiTest::SetUp();
    // Two Win32_Thing instances share the caption A, the second has an empty DeviceID and the
    // third has none. The raw string puts two backslashes into the file, while the tests expect
    // one in the node key, so the fixture format takes a doubled backslash as one.
    UseFixtureText(R"(@namespace root\default
@class root\default StdRegProv
[root\cimv2:Win32_Thing]
Caption = A
DeviceID : key = ROOT\\A'1
[root\cimv2:Win32_Thing]
Caption = B
DeviceID : key =
[root\cimv2:Win32_Thing]
Caption = A
[root\cimv2:Win32_Probe]
Caption = Probe
Status = Error
Availability : u16 = 4
Missing : null
Size : u64 = 1073741825
Codes : u16[] = 3|4
[root\cimv2:Win32_PnPEntity]
Caption = Hub
DeviceID : key = USB\\HUB
[root\cimv2:Win32_Link]
Antecedent : ref = Win32_Thing.DeviceID="ROOT\\A'1"
Dependent : ref = Win32_PnPEntity.DeviceID="USB\\HUB"
)");
    std::string password;
    bool quiet = true;
    std::string host, user;
    ASSERT_TRUE(wmibrowser::ConnectWMI(host, user, password, quiet));
    tree().AddNode("", "127.0.0.1", "Computer", "1");
    tree().AddNode("127.0.0.1", "Win32_Thing", "Thing", "2");
    tree().AddNode("127.0.0.1", "Win32_Probe", "Probe", "2");
  }
  ui::MemoryTree& tree() { return core.TreeModel(); }
  ui::MemoryList& list() { return *core.List().model; }
  wmibrowser::WMIBrowserCore core;
};

TEST_F(InstanceListsTest, InstanceNodesAndAssociatorNodes) {
  core.ListAllInstances();
  // A node key is the instance's position and its caption, so the two instances captioned A stay
  // apart as 0|A and 2|A. Positions start again for each class: the only probe is 0|Probe.
  EXPECT_EQ(tree().Children("Win32_Thing"), (std::vector<std::string>{"0|A", "1|B", "2|A"}));
  EXPECT_EQ(tree().Children("0|A"), (std::vector<std::string>{"Win32_Thing|ROOT\\A'1"}));
  EXPECT_EQ(tree().Find("Win32_Thing|ROOT\\A'1")->text, "Assosiates");
  EXPECT_EQ(tree().Find("Win32_Thing|ROOT\\A'1")->image, "11");
  EXPECT_TRUE(tree().Children("1|B").empty());  // an empty DeviceID
  EXPECT_EQ(tree().Find("1|B")->image, "5");
}

TEST_F(InstanceListsTest, PropertiesMarkTheirNodesByTheLastSeverity) {
  core.ListAllInstances();
  core.ListProperties("Win32_Probe", 0, "0|Probe");
  std::vector<std::string> keys;
  for (const ui::ListRow& r : list().rows()) keys.push_back(r.key);
  // A key ends in the property's position. Missing is null and gets no row but still uses up
  // position 3, so Size is Size4.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"Caption0", "Status1", "Availability2", "Size4", "Codes5"}));
  EXPECT_EQ(list().Find("Status1")->smallIcon, "10");
  EXPECT_EQ(list().Find("Availability2")->subItems.at(0), "Warning");
  EXPECT_EQ(list().Find("Availability2")->smallIcon, "9");
  // 1073741825 is one more than 2^30; the text keeps its decimal point with no digit after it.
  EXPECT_EQ(list().Find("Size4")->subItems.at(0), "1. GB");
  EXPECT_EQ(list().Find("Codes5")->subItems.at(0), "3|4");
  // An error, then a warning: the warning, seen last, marks both nodes.
  EXPECT_EQ(tree().Find("0|Probe")->image, "6");
  EXPECT_EQ(tree().Find("Win32_Probe")->image, "3");

  // Position 5 lies beyond the three instances: the list is emptied and the node keeps its
  // picture.
  core.ListProperties("Win32_Thing", 5, "1|B");
  EXPECT_TRUE(list().rows().empty());
  EXPECT_EQ(tree().Find("1|B")->image, "5");
}

TEST_F(InstanceListsTest, AssociatorsOfADeviceWithABackslashAndAQuote) {
  core.ListAssociators("Win32_Thing", "ROOT\\A'1");
  ASSERT_EQ(list().rows().size(), 1u);
  EXPECT_EQ(list().rows()[0].key, "Hub0");
  EXPECT_EQ(core.List().columns, (std::vector<std::string>{"Value"}));

  ui::ScriptedPrompt prompt({ui::kVbOk});
  wmibrowser::Module().prompt = &prompt;
  // The text meant as a class name turns the query into an invalid one, which ends in a message
  // box.
  core.ListAssociators("Win32_Thing WHERE Caption", "A");
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text, "-2147217385Invalid query ");
}

TEST_F(InstanceListsTest, AddListRow) {
  struct Case {
    const char* values;
    std::vector<std::pair<std::string, std::string>> rows;  // key, second column
  };
  // A leading semicolon makes the text a list with one row for each part. Without it there is a
  // single row, holding what follows the last semicolon, so "a;b" shows b.
  const Case cases[] = {
      {";a;b", {{"X", "a"}, {"X6", "b"}}},
      {"a;b", {{"X", "b"}}},
      {"ab", {{"X", "ab"}}},
      {"", {{"X", ""}}},
      {";a;", {{"X", "a"}, {"X6", ""}}},
  };
  for (const Case& c : cases) {
    list().Clear();
    core.AddListRow("X", c.values, 8);
    ASSERT_EQ(list().rows().size(), c.rows.size()) << c.values;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const ui::ListRow& r = list().rows()[i];
      EXPECT_EQ(r.key, c.rows[i].first) << c.values;
      EXPECT_EQ(r.subItems.empty() ? "" : r.subItems[0], c.rows[i].second) << c.values;
      // Only the first row of a list carries the label and the icon.
      EXPECT_EQ(r.text, i == 0 ? " X" : "") << c.values;
      EXPECT_EQ(r.smallIcon, i == 0 ? "8" : "") << c.values;
    }
  }
}

}  // namespace
