// The unit window's rules that need no window: the resize steps in twips and the custom
// values' load and save against a database file (also with a second writer).

#include <gtest/gtest.h>

#include "manager/forms/frmHardwareLayout.h"
#include "manager/forms/frmHardwareValues.h"
#include "platform/jet/Walk.h"
#include "tests/common/db/DbTestSupport.h"

namespace {

using manager::CustomEdits;
using manager::CustomValues;

constexpr std::array<int, 5> kLeftBoxes = {1680, 1680, 1680, 1680, 1680};

TEST(HardwareLayout, StatusPaneCustomValueColumns) {
  struct Case {
    int width, box, rightBox, rightLabel;
  } cases[] = {
      {9600, 2400, 6700, 5240},  // E 4080 is not above P 5240
      {6000, 1500, 4000, 3380},  // E 3180 exceeds P 2540: 200 right of the left box
  };
  for (const auto& c : cases) {
    const auto l = manager::LayoutStatusPane(c.width, 7800, 7575, 5880, kLeftBoxes);
    EXPECT_EQ(l.boxWidth, c.box);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(l.rightBoxLeft[k], c.rightBox) << c.width;
      EXPECT_EQ(l.rightLabelLeft[k], c.rightLabel) << c.width;
    }
    EXPECT_EQ(l.barWidth, c.width - 250);
    EXPECT_EQ(l.saveLeft, c.width - 250 - 700);
    EXPECT_EQ(l.listHeight, 7800 - 5880 - 100);
  }
  // Too small: the sizes that would be negative stay, the Save button follows the old bar.
  const auto small = manager::LayoutStatusPane(200, 5000, 7575, 5880, kLeftBoxes);
  EXPECT_FALSE(small.barWidth);
  EXPECT_FALSE(small.noteWidth);
  EXPECT_FALSE(small.listHeight);
  EXPECT_EQ(small.saveLeft, 7575 - 700);
}

TEST(HardwareLayout, WindowPanelAndPanes) {
  const manager::TwipsRect before{0, 0, 10575, 9855};
  const auto l = manager::LayoutHardware(12000, 9000, before);
  EXPECT_EQ(l.panel, (manager::TwipsRect{0, 50, 11800, 8900}));
  EXPECT_EQ(l.pane, (manager::TwipsRect{10, 397, 11780, 8490}));
  // Below 200 x 100 the panel stays and the panes are placed from it.
  const auto tiny = manager::LayoutHardware(150, 9000, before);
  EXPECT_FALSE(tiny.panel);
  EXPECT_EQ(tiny.pane, (manager::TwipsRect{10, 397, 10555, 9445}));
}

// The tab row keeps its layout places while they fit the panel; on a narrower panel (the window
// on a scaled screen) the seven tabs share the panel's width, each still overlapping the next
// by 15 twips, so that the last is never beyond the right edge.
TEST(HardwareLayout, EveryTabWithinThePanel) {
  const manager::TwipsRect before{0, 0, 10575, 9855};
  struct Case {
    int innerWidth;
    int step;
  } cases[] = {{12000, 1680}, {11975, 1680}, {11974, 1679}, {8000, 1112}, {2000, 255}, {150, 1508}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.innerWidth);
    const auto l = manager::LayoutHardware(c.innerWidth, 9000, before);
    const int panel = l.panel ? l.panel->width : before.width;
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(l.tabs[i], (manager::TwipsRect{c.step * i, 0, c.step + 15, 390})) << i;
    }
    EXPECT_LE(l.tabs[6].left + l.tabs[6].width, panel);
  }
}

class CustomValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    ws_.SetLockTimeout(300);
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
  }
  CustomValues Load() {
    CustomValues v;
    EXPECT_TRUE(manager::LoadCustomValues(*db_, kGuid, &v).ok());
    return v;
  }
  jet::Status Save(const CustomEdits& edits) {
    return manager::SaveCustomValues(*db_, kGuid, edits);
  }
  long Rows() {
    std::unique_ptr<jet::Recordset> rs;
    EXPECT_TRUE(db_->OpenRecordset("SELECT * FROM CustomVal", &rs).ok());
    long n = 0;
    EXPECT_TRUE(jet::Walk(*rs, [&] { ++n; }).ok());
    return n;
  }
  static constexpr const char* kGuid = "{11111111-2222-3333-4444-555555555555}";
  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
};

TEST_F(CustomValuesTest, FirstSaveMakesTheRowAndOnlyChangedValuesAreWritten) {
  CustomValues loaded = Load();
  EXPECT_FALSE(loaded.found);
  CustomEdits e;
  e.changed[3] = true;
  e.values[3] = "box 4";
  e.note = "{\\rtf1 note}";
  ASSERT_TRUE(Save(e).ok());
  CustomValues now = Load();
  EXPECT_TRUE(now.found);
  EXPECT_EQ(now.values[3], "box 4");
  EXPECT_EQ(now.values[0], std::nullopt);  // the other columns stay without a value
  EXPECT_EQ(now.note, "{\\rtf1 note}");

  // Another writer sets value 0 and the note; a save of box 4 keeps value 0 and writes the
  // note, which every save does, changed or not.
  ASSERT_TRUE(
      db_->Execute("UPDATE CustomVal SET CustomValue0 = 'other', CustomInfo = 'B note'").ok());
  e.values[3] = "box 4 again";
  ASSERT_TRUE(Save(e).ok());
  now = Load();
  EXPECT_EQ(now.values[0], "other");
  EXPECT_EQ(now.values[3], "box 4 again");
  EXPECT_EQ(now.note, "{\\rtf1 note}");
  EXPECT_EQ(Rows(), 1);

  // An emptied box writes the empty text, which loads as a value; no note leaves it stored.
  e.values[3] = "";
  e.note.reset();
  ASSERT_TRUE(Save(e).ok());
  EXPECT_EQ(Load().values[3], "");
  EXPECT_EQ(Load().note, "{\\rtf1 note}");
}

TEST_F(CustomValuesTest, TooLongAndLockedSavesFailWithoutWriting) {
  CustomEdits e;
  e.changed[1] = true;
  e.values[1] = std::string(256, 'x');
  EXPECT_EQ(Save(e).Number(), 3163);
  EXPECT_EQ(Rows(), 0);

  // A row of a unit added by hand: no value in any column.
  ASSERT_TRUE(
      db_->Execute(
             std::string("INSERT INTO CustomVal (uGUID) VALUES ('").append(kGuid).append("')"))
          .ok());
  const CustomValues loaded = Load();
  EXPECT_TRUE(loaded.found);
  EXPECT_EQ(loaded.values[1], std::nullopt);
  EXPECT_EQ(loaded.note, std::nullopt);

  // Another writer holds the write lock past the timeout: nothing written.
  jet::Workspace other;
  std::unique_ptr<jet::Database> otherDb;
  ASSERT_TRUE(other.OpenDatabase(path_, &otherDb).ok());
  {
    jet::Transaction hold(other);
    ASSERT_TRUE(hold.Started().ok());
    e.values[1] = "short";
    EXPECT_EQ(Save(e).Number(), 3218);
  }
  EXPECT_TRUE(Save(e).ok());
  EXPECT_EQ(Load().values[1], "short");
  EXPECT_EQ(Rows(), 1);
}

}  // namespace
