/*
 * Checks the main window's rules: pane layout in twips, colour and option parsing, icon keys, and
 * what the unit popup and event list do with a tag. The layout, colour and key tests pass plain
 * numbers or strings and compare plain results, so they need no window. The popup and event tests
 * share a fixture that builds a database file in a temporary directory, opens it and holds a
 * recordset over its units; each test gets a fresh one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "manager/main/MainWindowRules.h"
#include "platform/gdi/System.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using manager::TwipsRect;

// The first holder gets what the other panes leave, but the remainder differs by case: 10000 -
// 2700 - 2940 - 120 = 4240, 10000 - 2700 - 120 = 7180, 10000 - 2700 - 2940 - 2000 = 2360 and 10000
// - 2700 - 2000 - 60 = 5240. No single fixed gap fits all four, so each combination is pinned
// separately.
TEST(mainlayout, HolderWidthsFollowTheVisiblePanes) {
  struct Case {
    bool split2, holder2;
    int holder1;
  } cases[] = {{true, false, 4240}, {false, false, 7180}, {true, true, 2360}, {false, true, 5240}};
  for (const Case& c : cases) {
    const manager::HolderWidths w =
        manager::MainHolderWidths(10000, 2700, 2940, c.split2, c.holder2);
    EXPECT_EQ(w.holder1, c.holder1) << c.split2 << c.holder2;
    // The second holder's width is expected even when that holder is hidden.
    EXPECT_EQ(w.holder2, 2000);
  }
  // Narrower than its panes: the width comes out below zero, which the window does not set.
  EXPECT_LT(manager::MainHolderWidths(3000, 2700, 2940, true, false).holder1, 0);
}

TEST(mainlayout, TranslateColorTakesSystemColoursByIndex) {
  // The top bit marks a system colour and the rest is its index, so 0x80000005 asks for index 5,
  // the window background.
  EXPECT_EQ(manager::TranslateColor(0x80000005u), gdi::GetSysColor(gdi::kColorWindow));
  EXPECT_EQ(manager::TranslateColor(0x80000005u), 0xFFFFFFu);
  EXPECT_EQ(manager::TranslateColor(0x80000000u | 0x1234u), 0u);  // no such index
  EXPECT_EQ(manager::TranslateColor(0x80FFFFFFu), 0u);
  EXPECT_EQ(manager::TranslateColor(0x00C6FBFFu), 0x00C6FBFFu);
  EXPECT_EQ(manager::TranslateColor(0x7F123456u), 0x123456u);  // only the low 24 bits
}

TEST(mainlayout, MenuAttributesComeFromTheButtonRecord) {
  zv::tMenuColorType c;
  // Each input gets a different value, so a field copied from the wrong source shows up in the
  // comparison below.
  c.ToolBar.Back.StartColor = 0x111111;
  c.MenuButton.Move.StartColor = 0x222222;
  c.NavigationButton.Frame.StartColor = 0x333333;
  c.MenuButton.Back.StartColor = 0x444444;
  c.MenuButton.Back.StopColor = 0x555555;
  const manager::MenuAttributes a = manager::MenuAttributesOf(c);
  // Entries pair by position with the got array below, so both must keep the same order. 0xC6FBFF,
  // 0x0000FF, 0x7BBAEF and the two zeros are not among the values set above.
  const std::uint32_t expected[] = {0x111111, 0x111111, 0xC6FBFF, 0x222222, 0,
                                    0x333333, 0x0000FF, 0x7BBAEF, 0x333333, 0x444444,
                                    0x555555, 0x333333, 0};
  const std::uint32_t got[] = {a.topMenuBack, a.topMenuSelected,    a.expandedMenuSelectedBack,
                               a.topMenuHot,  a.selectedItemBorder, a.menuBorder,
                               a.sideBar,     a.checkBox,           a.checkBorder,
                               a.gradientOne, a.gradientTwo,        a.topMenuHotBorder,
                               a.selectedFore};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  EXPECT_TRUE(a.useGradient);
  EXPECT_TRUE(a.useHeaderGradient);
}

// Defaults differ by option: the cache is on only with a leading 1, while the other three are off
// only with a leading 0. So "" and "yes" give cache off and the rest on, and "01" turns everything
// off.
TEST(mainlayout, DisplayOptionsReadTheFirstCharacter) {
  struct Case {
    const char* value;
    bool cacheOn, validOn;
  } cases[] = {{"", false, true},  {"0", false, false}, {"01", false, false}, {"1", true, true},
               {"10", true, true}, {"12", true, true},  {"no", false, true},  {"yes", false, true}};
  for (const Case& c : cases) {
    const manager::DisplayOptions o =
        manager::ParseDisplayOptions(c.value, c.value, c.value, c.value);
    EXPECT_EQ(o.softwareCache, c.cacheOn) << c.value;
    EXPECT_EQ(o.showValidItems, c.validOn) << c.value;
    EXPECT_EQ(o.showSplitItems, c.validOn) << c.value;
    EXPECT_EQ(o.refreshSystemState, c.validOn) << c.value;
  }
}

TEST(mainlayout, ImageListKeys) {
  const auto& keys = manager::Zv16Keys();
  ASSERT_EQ(keys.size(), 66u);
  EXPECT_EQ(keys.front(), "software2");
  EXPECT_EQ(keys.back(), "inactive");
  // A set drops duplicates, so equal sizes prove that no key occurs twice.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 66u);
  const auto pairs = manager::StateIconPairs();
  ASSERT_EQ(pairs.size(), 44u);
  EXPECT_EQ(pairs.front().first + "-" + pairs.front().second, "server-ok");
  EXPECT_EQ(pairs.back().first + "-" + pairs.back().second, "unknown-inactive");
  // Both halves of a pair must be keys in their own right, so renaming a key means changing the
  // pairs too.
  for (const auto& [type, state] : pairs) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), type), keys.end()) << type;
    EXPECT_NE(std::find(keys.begin(), keys.end(), state), keys.end()) << state;
  }
  EXPECT_EQ(manager::ToolbarIconKeys().size(), 11u);
}

TEST(sections, NavigationPaneStacksTheButtonsFromTheBottom) {
  const manager::NavPaneLayout l =
      manager::LayoutNavPane(2700, 9000, 300, 60, {495, 495, 495, 495, 495}, 2497);
  // 3, 2, 4, 1, 0 upwards.
  EXPECT_EQ(l.nav[3].top, 9000 - 495);
  EXPECT_EQ(l.nav[2].top, 9000 - 2 * 495);
  EXPECT_EQ(l.nav[4].top, 9000 - 3 * 495);
  EXPECT_EQ(l.nav[1].top, 9000 - 4 * 495);
  EXPECT_EQ(l.nav[0].top, 9000 - 5 * 495);
  // Five buttons of 495 reach up to 9000 - 2475 = 6525, and the 60 high bar sits on top of them at
  // 6465.
  EXPECT_EQ(l.bar, (TwipsRect{0, 9000 - 5 * 495 - 60, 2700, 60}));
  for (const TwipsRect& b : l.nav) EXPECT_EQ(b.width, 2675);
  EXPECT_EQ(l.lblRecent, (TwipsRect{0, 397, 2675, 300}));
  // The blocks follow one another downwards: 397 + 300 = 697, 697 + 1800 = 2497, and 2497 + 300 =
  // 2797 for the menu.
  EXPECT_EQ(l.recent, (TwipsRect{10, 697, 2675, 1800}));
  EXPECT_EQ(l.lblExplorer, (TwipsRect{0, 2497, 2675, 300}));
  EXPECT_EQ(l.menu.left, 10);
  EXPECT_EQ(l.menu.top, 2797);
  EXPECT_EQ(l.menu.height, l.bar.top - 2497);  // against the top it had before the move
  // A very short pane: the tree's height comes out negative.
  EXPECT_LT(
      manager::LayoutNavPane(2700, 3000, 300, 60, {495, 495, 495, 495, 495}, 2797).menu.height, 0);
}

TEST(sections, UnitPaneLeavesRoomUnderTheTree) {
  const manager::UnitPaneLayout l = manager::LayoutUnitPane(2940, 8000, 0, 300);
  EXPECT_EQ(l.label.width, 2915);
  // The tree starts below the 300 high label and keeps 410 free at the bottom, giving a height of
  // 7290; widths are 25 less than the pane.
  EXPECT_EQ(l.tree, (TwipsRect{10, 300, 2915, 8000 - 300 - 410}));
}

class mainmenu : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::WriteFixture(path_, 305);
    // The tests address these rows as units 1 to 4 in this order, so reordering them or inserting
    // one earlier breaks the tags used below.
    dbtest::AddRows(path_, "Tabell1",
                    {{{"OS", jet::Value("Microsoft Windows XP Professional")}},
                     {{"OS", jet::Value("cisco ios 12.4")}},
                     {{"OS", jet::Value("Windows 98 SE")}},
                     {{"OS", jet::Value("")}}});
    db_ = dbtest::Open(path_);
    ASSERT_TRUE(db_);
    // A failed assertion here makes GoogleTest skip the test body, so tests may use units_ without
    // checking it.
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &units_).ok());
  }
  // Declaration order matters: path_ is built from dir_, and destruction runs in reverse,
  // releasing the recordset before the database and both before the directory.
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "units.mdb").string();
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> units_;
};

TEST_F(mainmenu, UnitPopupEnablesByOperatingSystem) {
  struct Case {
    const char* tag;
    bool perfmon, message;
  } cases[] = {{"1@dbID", true, true},    {"2@dbID", true, false},
               {"3@dbID", false, true},   {"4@dbID", false, false},
               {"99@dbID", false, false}, {"5 OR 1=1@dbID", false, false}};
  // Units 1 to 4 cover all four combinations of the two flags. An id with no row, 99, and a tag
  // that is not a plain number both end with the two entries disabled, while the general entries
  // stay enabled.
  for (const Case& c : cases) {
    manager::UnitPopupState s;
    manager::OpenUnitPopup(s, c.tag, false, units_.get());
    EXPECT_EQ(s.enabled[2], c.perfmon) << c.tag;
    EXPECT_EQ(s.enabled[4], c.message) << c.tag;
    EXPECT_TRUE(s.enabled[0] && s.enabled[1] && s.enabled[13]) << c.tag;
    EXPECT_FALSE(s.enabled[9]) << c.tag;  // the unit window is not loaded
  }
}

TEST_F(mainmenu, UnitPopupForSeveralUnitsOrNone) {
  manager::UnitPopupState s;
  s.enabled[6] = s.enabled[8] = s.enabled[11] = false;  // left as they were
  manager::OpenUnitPopup(s, "Multi", true, units_.get());
  for (int i : {0, 1, 2, 4, 13}) EXPECT_FALSE(s.enabled[i]) << i;
  EXPECT_TRUE(s.enabled[9]);
  EXPECT_FALSE(s.enabled[6] || s.enabled[8] || s.enabled[11]);
  manager::UnitPopupState t;
  // An empty tag differs from an unknown id: entries 2 and 4 stay enabled here, whereas 99
  // disables them.
  manager::OpenUnitPopup(t, "", false, units_.get());
  for (int i : {0, 1, 2, 4, 13}) EXPECT_TRUE(t.enabled[i]) << i;
}

// The text before the @ must be a whole number, sign allowed, and what follows it does not matter.
// Trailing text, a missing number, a word, or a value too large for 32 bits yields no id.
TEST_F(mainmenu, TagNumbersAreBound) {
  EXPECT_EQ(manager::TagUnitId("17@dbID"), 17);
  EXPECT_EQ(manager::TagUnitId("-3@x"), -3);
  EXPECT_FALSE(manager::TagUnitId("5 OR 1=1@dbID"));
  EXPECT_FALSE(manager::TagUnitId("99999999999@dbID"));
  EXPECT_FALSE(manager::TagUnitId("@dbID"));
  EXPECT_FALSE(manager::TagUnitId("OutDate@dbID"));
}

TEST_F(mainmenu, EventListDeletesExactlyTheSelectedMessages) {
  dbtest::AddRows(path_, "Messages",
                  {{{"Header", jet::Value("a")}},
                   {{"Header", jet::Value("b")}},
                   {{"Header", jet::Value("c")}},
                   {{"Header", jet::Value("d")}}});
  const auto ids = dbtest::ReadRows(path_, "SELECT ID FROM Messages ORDER BY ID");
  ASSERT_EQ(ids.size(), 4u);
  // The ids are read back from the table instead of being assumed, so the test does not depend on
  // where numbering starts.
  const std::string b = ids[1].at("ID").ToText(), c = ids[2].at("ID").ToText();
  std::unique_ptr<jet::Recordset> messages;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Messages", &messages).ok());
  const auto removed = manager::DeleteEventRows(
      {b + "@dbID", c + "@dbID", "OutDate@dbID", "5 OR 1=1@dbID"}, messages.get());
  // All four tags are reported as removed although only two match a row; the table check below
  // shows that the other two deleted nothing.
  EXPECT_EQ(removed.size(), 4u);
  const auto left = dbtest::ReadRows(path_, "SELECT Header FROM Messages ORDER BY ID");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].at("Header").ToText(), "a");
  EXPECT_EQ(left[1].at("Header").ToText(), "d");
}

TEST_F(mainmenu, EventListDeleteStopsOnEmptyMessages) {
  std::unique_ptr<jet::Recordset> messages;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Messages", &messages).ok());
  // With no messages to go through, even the tag without a number, which is reported when rows
  // exist, is left out of the result.
  EXPECT_TRUE(manager::DeleteEventRows({"1@dbID", "OutDate@dbID"}, messages.get()).empty());
}

}  // namespace
