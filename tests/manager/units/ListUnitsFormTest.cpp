// The unit list window offscreen over a fixture database, grabbed in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "common/db/DbState.h"
#include "common/ui/ImageList.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmListUnits.h"
#include "manager/main/MainWindowRules.h"
#include "manager/software/GroupList.h"
#include "tests/manager/units/UnitsFixture.h"
#include "uicontrols/zvButton.h"

namespace {

using jet::Value;

// Builds the icon set the window draws from: the plain icons, then one combined image for each
// type and state pair, stored under the two names joined by a dash. The pair "workstation" and
// "inactive" gives "workstation-inactive", the name ColumnsTitleAndRows expects on unit 40000.
ui::ImageList Zv16() {
  ui::ImageList list;
  for (const std::string& key : manager::Zv16Keys()) list.Add(key, forms::Icon(key).toImage());
  for (const auto& [type, state] : manager::StateIconPairs())
    list.Overlay(type + "-" + state, type, state);
  return list;
}

// The counts in these tests rest on the four units stored here: three of type PC, one Server and
// no printer. One PC is in Oslo, one in Bergen and one in no group.
class listunits_form : public unitstest::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    // The remembered group name outlives a window, so it is emptied on both sides of a test. A
    // name left over would make the next window start filtered and change its row count.
    software::CurrentGroupName().clear();
    db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G1}")}},
                       {{"Name", Value::Text("Bergen")}, {"gGUID", Value::Text("{G2}")}}});
    AddUnit(1, "ws-oslo", Value::Text("PC"),
            {{"gGUID", Value::Text("{G1}")},
             {"SystemStatus", Value::Long(1)},
             {"MaskinType", Value::Text("Optiplex 755")},
             {"IPAdr", Value::Text("10.0.0.1")},
             {"CPU", Value::Text("Core 2 Duo")},
             {"OS", Value::Text("Windows XP")}});
    AddUnit(2, "ws-bergen", Value::Text("PC"),
            {{"gGUID", Value::Text("{G2}")}, {"SystemStatus", Value::Long(2)}});
    // An ID above 32767 shows that the whole number survives the way from row key to selectUnit.
    // ActiveState 0 gives this unit the inactive icon.
    AddUnit(40000, "ws-far", Value::Text("PC"), {{"ActiveState", Value::Long(0)}});
    AddUnit(4, "srv", Value::Text("Server"));
    db_.Open();
  }
  void TearDown() override {
    software::CurrentGroupName().clear();
    UnitsTest::TearDown();
  }
  // The callbacks capture the fixture and the context points at images_, so a window must not
  // outlive the test that made it. The fixed size is what the screenshot width is checked against.
  std::unique_ptr<manager::frmListUnits> Make() {
    manager::ListUnitsContext c;
    c.images = &images_;
    c.showUnitMenu = [this](const std::string& tag) { menuTags_.push_back(tag); };
    c.selectUnit = [this](std::int32_t id) { opened_.push_back(id); };
    c.selectedNodeKey = [] { return std::string("Workstation"); };
    auto f = std::make_unique<manager::frmListUnits>(c);
    f->resize(800, 600);
    return f;
  }
  // The title is set before listing because ListUnits adds the row count to it: "View all
  // Workstation" becomes "View all Workstation (3)".
  static void List(manager::frmListUnits& f, const char* title, std::string key) {
    f.SetTitle(title);
    f.SetTitleTag(title);
    f.ListUnits(key);
  }
  std::vector<int> Widths(const manager::frmListUnits& f) {
    std::vector<int> w;
    for (int i = 0; i < f.ListView1->columnCount(); ++i) w.push_back(f.ListView1->columnWidth(i));
    return w;
  }

  ui::ImageList images_ = Zv16();
  std::vector<std::string> menuTags_;
  std::vector<std::int32_t> opened_;
};

TEST_F(listunits_form, ColumnsTitleAndRows) {
  auto f = Make();
  List(*f, "View all Workstation", "Workstation");
  EXPECT_EQ(f->Title(), "View all Workstation (3)");
  EXPECT_EQ(Widths(*f), (std::vector<int>{100, 120, 120, 53, 120, 120, 120, 120}));
  EXPECT_EQ(f->ListView1->headerItem()->text(0).toStdString(), "Unitname");
  EXPECT_EQ(f->UnitList().SmallIcon("40000@dbID"), "workstation-inactive");

  // Server keeps a width the user gave; Printer and back rebuilds the table's widths.
  f->ListView1->setColumnWidth(2, 222);
  List(*f, "View all Servers", "Server");
  EXPECT_EQ(f->ListView1->columnWidth(2), 222);
  EXPECT_EQ(f->Title(), "View all Servers (1)");
  List(*f, "View all Printers", "Printer");
  // Printers have four columns against eight for workstations, so comparing the whole vector
  // checks the number of columns as well as their widths.
  EXPECT_EQ(Widths(*f), (std::vector<int>{166, 200, 100, 120}));
  EXPECT_EQ(f->Title(), "View all Printers (0)");
  List(*f, "View all Servers", "Server");
  EXPECT_EQ(f->ListView1->columnWidth(2), 120);
}

TEST_F(listunits_form, GroupChoiceIsRemembered) {
  {
    // This window is gone at the end of the block, so only CurrentGroupName can carry "Oslo" to
    // the next one.
    auto f = Make();
    List(*f, "View all Workstation", "Workstation");
    const int oslo = f->cboGroups->findText("Oslo");
    ASSERT_GE(oslo, 0);
    EXPECT_EQ(f->cboGroups->itemText(0), "");
    f->cboGroups->setCurrentIndex(oslo);
    f->GroupChoice(oslo);
    EXPECT_EQ(f->GroupFilterGUID(), "{G1}");
    // Of the three PCs only unit 1 has {G1}, so the list shrinks from 3 rows to 1.
    EXPECT_EQ(f->UnitList().RowCount(), 1);
    EXPECT_EQ(software::CurrentGroupName(), "Oslo");
  }
  auto g = Make();  // the next window starts on the remembered group
  EXPECT_EQ(g->cboGroups->currentText(), "Oslo");
  EXPECT_EQ(g->GroupFilterGUID(), "{G1}");
  // Index 0 is the empty name and lifts the filter, so the PC without a group is listed again too.
  g->GroupChoice(0);
  EXPECT_EQ(g->GroupFilterGUID(), "");
  EXPECT_EQ(g->UnitList().RowCount(), 3);
}

TEST_F(listunits_form, MenuTagAndOpening) {
  auto f = Make();
  List(*f, "View all Workstation", "Workstation");
  f->ListMouseUp(Qt::RightButton);
  ASSERT_EQ(menuTags_.size(), 1u);
  EXPECT_EQ(menuTags_[0], "");  // nothing selected
  // The list interface works by key; the cast reaches the widget's own items, which are needed to
  // select rows.
  auto* ui = dynamic_cast<ui::QtKeyedList*>(&f->UnitList());
  ASSERT_NE(ui, nullptr);
  f->ListView1->setCurrentItem(ui->Item("40000@dbID"));
  f->ListMouseUp(Qt::RightButton);
  EXPECT_EQ(menuTags_.back(), "40000@dbID");
  f->OpenUnit();
  EXPECT_EQ(opened_, std::vector<std::int32_t>{40000});
  // This adds to the selection and leaves 40000 selected, so two rows are marked and the tag
  // changes from a key to "Multi".
  ui->Item("1@dbID")->setSelected(true);
  f->ListMouseUp(Qt::LeftButton);
  EXPECT_EQ(menuTags_.size(), 2u);  // only the right button
  f->ListMouseUp(Qt::RightButton);
  EXPECT_EQ(menuTags_.back(), "Multi");

  // What the "Multi" commands walk: the rows in order, the two selected, removed by key.
  commands::UnitSelectionForm& walk = *f;
  const std::vector<std::string> keys = walk.ItemKeys();
  EXPECT_EQ(keys.size(), 3u);
  std::vector<std::string> selected;
  for (const std::string& k : keys)
    if (walk.ItemSelected(k)) selected.push_back(k);
  EXPECT_EQ(selected.size(), 2u);
  // The keys were copied before the first removal, so taking rows out does not disturb the walk.
  for (const std::string& k : selected) walk.RemoveItem(k);
  EXPECT_EQ(walk.ItemKeys(), std::vector<std::string>{"2@dbID"});
  // The unit commands reach the list through the main window by this interface.
  units::ShownUnitsForm& shown = *f;
  EXPECT_EQ(shown.ShownList(), &f->UnitList());
}

TEST_F(listunits_form, Screenshots) {
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    const bool en = lang == strings::Language::kEnglish;
    auto f = Make();
    List(*f, en ? "View all Workstation" : "Vis alle arbeidsstasjoner", "Workstation");
    f->show();
    // Pending layout and paint events must run before the grab and the position check below.
    QApplication::processEvents();
    const QImage shot = f->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), 800);
    shot.save(QString::fromStdString(
        (testsupport::ArtifactsDir() / (std::string("frmListUnits-") + (en ? "en" : "no") + ".png"))
            .string()));
    const std::string header = f->ListView1->headerItem()->text(0).toStdString();
    EXPECT_EQ(header, en ? "Unitname" : "Enhetsnavn");
    // The list starts where the layout puts it: 397 twips into the frame, 50 below the top.
    EXPECT_EQ(f->ListView1->mapTo(f.get(), QPoint(0, 0)), QPoint(1, 29));
  }
}

}  // namespace
