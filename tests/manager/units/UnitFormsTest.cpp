// The find pane, the group editor with its unit picker and the add-and-change window
// offscreen over fixture databases, grabbed in both languages.
#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/ui/zv3DLine.h"
#include "manager/forms/frmAddToGroup.h"
#include "manager/forms/frmAddUnit.h"
#include "manager/forms/frmEditGroup.h"
#include "manager/forms/frmFind.h"
#include "manager/software/GroupList.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

using jet::Value;

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

// lang only picks the file name's suffix. The texts in the picture are those of the language that
// was set before the window was made. The ASSERT returns from Shoot alone, so the calling test
// goes on after a failed grab.
void Shoot(QWidget& w, const std::string& name, strings::Language lang) {
  w.show();
  // Lets Qt handle the pending show and layout events, so the grab gets the laid-out window.
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::string file =
      name + "-" + (lang == strings::Language::kEnglish ? "en" : "no") + ".png";
  shot.save(QString::fromStdString((testsupport::ArtifactsDir() / file).string()));
}

// The tests share two groups with the same name and different gGUIDs, and three units: PC42 in
// {G1}, alpha in no group and beta, a server, in {G2}. SetUp only adds the rows; each test calls
// db_.Open() itself before it makes a window.
class unit_forms : public unitstest::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    // The group name is state outside the fixture that would last into the next test, so it is
    // emptied both here and in TearDown.
    software::CurrentGroupName().clear();
    db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G1}")}},
                       {{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G2}")}}});
    // The apostrophe in the user name lets the find test check that a quote in the search text is
    // matched as a character.
    AddUnit(1, "PC42", Value::Text("PC"),
            {{"User", Value::Text("O'Brien")},
             {"gGUID", Value::Text("{G1}")},
             {"SystemStatus", Value::Long(1)},
             {"MaskinType", Value::Text("Optiplex")},
             {"IPAdr", Value::Text("10.0.0.42")}});
    AddUnit(2, "alpha", Value::Text("PC"), {{"User", Value::Text("obrien")}});
    AddUnit(3, "beta", Value::Text("Server"), {{"gGUID", Value::Text("{G2}")}});
  }
  void TearDown() override {
    software::CurrentGroupName().clear();
    UnitsTest::TearDown();
  }
  // The callbacks capture the fixture and only record what the pane asked for, so a test reads
  // opened_, menus_ and closed_ instead of real windows. The pane must not outlive the fixture.
  std::unique_ptr<manager::frmFind> MakeFind() {
    manager::FindContext c;
    c.selectUnit = [this](std::int32_t id) { opened_.push_back(id); };
    c.showUnitMenu = [this](const std::string& key) { menus_.push_back(key); };
    c.closePane = [this] { ++closed_; };
    auto f = std::make_unique<manager::frmFind>(c);
    f->resize(260, 600);
    return f;
  }
  // Reads the first column in the order shown, so a comparison with this list checks the sorting
  // as well as the hits.
  std::vector<std::string> HitTexts(manager::frmFind& f) {
    std::vector<std::string> t;
    for (int i = 0; i < f.TreeView2->topLevelItemCount(); ++i)
      t.push_back(f.TreeView2->topLevelItem(i)->text(0).toStdString());
    return t;
  }
  std::vector<std::int32_t> opened_;
  std::vector<std::string> menus_;
  int closed_ = 0;
};

TEST_F(unit_forms, findunits_SearchesOpensAndPopsUp) {
  db_.Open();
  auto f = MakeFind();
  EXPECT_EQ(f->cboLookIn->count(), 8);
  EXPECT_EQ(f->cboLookIn->currentText().toStdString(), "Computername");
  // An entry that filters on no group comes first, then one for each group: 1 + 2 = 3. Merging the
  // groups by name would give 2.
  EXPECT_EQ(f->Combo2->count(), 3);  // both groups named Oslo
  f->Search();                       // an empty text leaves the tree
  EXPECT_EQ(f->TreeView2->topLevelItemCount(), 0);
  // Entry 202 switches the search to the user, which is why the hits below match on User and not
  // on the computer name.
  f->cboLookIn->setCurrentText(QString::fromStdString(Res(202)));
  f->txtSearchName->setText("o'b");
  // Return in the text box has to start the same search as Search(). "o'b" finds O'Brien without
  // regard to case, but not obrien, which has no quote.
  QTest::keyClick(f->txtSearchName, Qt::Key_Return);
  EXPECT_EQ(HitTexts(*f), std::vector<std::string>{"PC42    (O'Brien)"});
  f->txtSearchName->setText("ob");
  f->Search();
  EXPECT_EQ(HitTexts(*f), (std::vector<std::string>{"alpha    (obrien)"}));
  // Back to the computer name. The brackets after each hit now repeat the name, since they show
  // the field that was searched.
  f->cboLookIn->setCurrentIndex(0);
  // A lone star matches every unit, also those without a group or a user.
  f->txtSearchName->setText("*");
  f->Search();
  EXPECT_EQ(HitTexts(*f), (std::vector<std::string>{"alpha    (alpha)", "beta    (beta)",
                                                    "PC42    (PC42)"}));  // sorted by text
  // Index 2 stands for {G2}, which holds only beta. A filter on the name Oslo would also let PC42
  // of {G1} through.
  f->Combo2->setCurrentIndex(2);                                          // the second Oslo
  f->Search();
  EXPECT_EQ(HitTexts(*f), std::vector<std::string>{"beta    (beta)"});

  // A right click on B while A is selected acts on B.
  f->Combo2->setCurrentIndex(0);
  f->Search();
  // The window must be shown and laid out first, or the row rectangle and the click position below
  // would not fit the rows on screen.
  f->show();
  QApplication::processEvents();
  QTreeWidgetItem* a = f->TreeView2->topLevelItem(0);
  // In the sorted list row 0 is alpha, unit 2, and row 1 is beta, unit 3.
  QTreeWidgetItem* b = f->TreeView2->topLevelItem(1);
  f->TreeView2->setCurrentItem(a);
  const QPoint at = f->TreeView2->visualItemRect(b).center();
  // An item view gets its mouse events through the viewport, and visualItemRect gives viewport
  // coordinates, so both the events and the point belong there.
  QTest::mousePress(f->TreeView2->viewport(), Qt::RightButton, {}, at);
  QTest::mouseRelease(f->TreeView2->viewport(), Qt::RightButton, {}, at);
  ASSERT_EQ(menus_.size(), 1u);
  EXPECT_EQ(menus_[0], "3@dbID");
  // Open takes the current hit. It gives 3, so the right click has moved the selection to beta and
  // did not merely pass its key to the menu.
  f->Hits().Open();
  EXPECT_EQ(opened_, std::vector<std::int32_t>{3});
  f->ClosePane();
  EXPECT_EQ(closed_, 1);
}

// Follows one new group through the whole window: a refused save without a name, two units taken
// from the picker, then a save that writes the group, its members and the tree. The steps build on
// each other, as the same editor, key and tree are used throughout.
TEST_F(unit_forms, editgroup_WindowPickerAndLimits) {
  db_.Open();
  ui::MemoryTree tree;
  tree.AddNode("", "Root", "All", "root");
  tree.AddNode("Root", "workstation", "Workstations", "workstation");
  // alpha is the folder's only child, so moving it into the new group empties the folder. PC42 has
  // no node in this tree.
  tree.AddNode("workstation", Key(2), "alpha", "workstation");
  ui::ScriptedPrompt prompt;
  software::clsSWCache cache;
  std::string key = "Root";
  std::unique_ptr<manager::frmAddToGroup> picker;
  manager::EditGroupContext c;
  c.prompt = &prompt;
  c.cache = &cache;
  c.tree = &tree;
  // The editor keeps this pointer and Save writes the new group's gGUID through it, so key must
  // outlive the editor.
  c.editGroupKey = &key;
  manager::frmEditGroup editor(c);
  EXPECT_EQ(editor.windowTitle().toStdString(), " Egenskaper");
  EXPECT_EQ(editor.SSTab1->tabText(1).toStdString(), "Units");
  // The separator line of the first tab, between the name and the description.
  const auto* line = editor.SSTab1->widget(0)->findChild<ui::zv3DLine*>("zv3DLine1");
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->y(), editor.txtName->geometry().bottom());
  EXPECT_LT(line->geometry().bottom(), editor.txtDescription->y());
  EXPECT_GE(line->width(), editor.txtDescription->width());
  // The fixed picture of the first tab is drawn, not an empty square.
  auto* picture = editor.SSTab1->widget(0)->findChild<QWidget*>("Picture1");
  ASSERT_NE(picture, nullptr);
  editor.show();
  const QImage drawn = picture->grab().toImage();
  // A set keeps each colour once. A plain square with a border in one other colour gives two, so
  // more than two means that something is drawn in it.
  std::set<QRgb> colours;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) colours.insert(drawn.pixel(x, y));
  EXPECT_GT(colours.size(), 2u);
  editor.hide();
  editor.txtName->setText(QString(60, 'n'));
  EXPECT_EQ(editor.txtName->text().size(), 50);  // no 51st character
  // Without a name Save asks once and stops. The editor stays usable, and the later Save with a
  // name goes through.
  editor.txtName->clear();
  editor.Save();
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text, "Navn kan ikke være blankt.");

  // The picker: "Workstations" and the empty group; two leading spaces in the editor.
  manager::frmAddToGroup pick(nullptr, &editor.Members());
  EXPECT_EQ(pick.windowTitle().toStdString(), "Add");
  EXPECT_EQ(pick.ListView1->topLevelItemCount(), 3);
  pick.Combo1->setCurrentText(QString::fromStdString(Res(1433)));
  // Reads the units again for the chosen type. Of the three, beta is a server and drops out, which
  // leaves alpha and PC42.
  pick.GetUnits();
  ASSERT_EQ(pick.ListView1->topLevelItemCount(), 2);
  pick.GroupChoice(2);  // the second Oslo: no workstation
  EXPECT_EQ(pick.ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(pick.FilterGroupGUID(), "{G2}");
  // Choice 0 lifts the group filter, so both workstations are back before everything is selected.
  pick.GroupChoice(0);
  pick.ListView1->selectAll();
  pick.AddSelected();
  const auto rows = editor.Members().Rows();
  ASSERT_EQ(rows.size(), 2u);
  // In the picker's order, sorted without case.
  EXPECT_EQ(rows[0].text, "  alpha");
  EXPECT_EQ(rows[1].text, "  PC42");
  EXPECT_EQ(rows[1].subItems, (std::vector<std::string>{"Optiplex", "10.0.0.42"}));

  editor.txtName->setText("New");
  // This save creates the group, gives both members its gGUID and moves their nodes in the tree.
  // PC42 leaves {G1} by this, as a unit holds a single gGUID.
  editor.Save();
  EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM Groups WHERE Name='New'"), "1");
  // key started as "Root" and now holds the gGUID of the stored row. The checks below build on it,
  // so this one comes first.
  EXPECT_EQ(db_.Sql("SELECT gGUID FROM Groups WHERE Name='New'"), key);
  EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM Tabell1 WHERE gGUID='" + key + "'"), "2");
  // The type folder inside a group has the group's gGUID added to its key, which keeps it apart
  // from the plain "workstation" folder.
  EXPECT_EQ(tree.ParentKey(Key(2)), "workstation-" + key);
  EXPECT_FALSE(tree.HasNode("workstation"));  // the emptied folder went
}

// Stores the same window twice: first with a name already in use, which is refused, then with a
// free name.
TEST_F(unit_forms, addunit_WindowStoresAndRefuses) {
  db_.Open();
  ui::ScriptedPrompt prompt;
  int rebuilds = 0;
  manager::AddUnitContext c;
  c.prompt = &prompt;
  c.inputBox = [](const std::string&, const std::string&, const std::string&) {
    return std::optional<std::string>("Oslo 3");
  };
  // The single rebuild expected at the end covers both attempts, so the refused one must not
  // rebuild the tree.
  c.loadTreeView = [&] { ++rebuilds; };
  manager::frmAddUnit f(c);
  f.SetChangeMode(false);
  f.show();
  EXPECT_EQ(f.windowTitle().toStdString(), "Add/change Unit");
  EXPECT_EQ(f.Combo1->count(), 11);
  EXPECT_EQ(f.Combo2->count(), 3);
  f.Combo1->setCurrentIndex(0);
  f.txtValue[0]->setText("alpha");  // the name of unit 2
  f.txtValue[2]->setText("S1");
  // The name is taken, so Store asks once and leaves the window open with its input for another
  // try.
  f.Store();
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text, Res(2703));
  EXPECT_TRUE(f.isVisible());
  f.txtValue[0]->setText("gamma");
  f.Combo2->setCurrentIndex(2);
  // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test
  // raises the signal itself.
  QMetaObject::invokeMethod(f.Combo2, "activated", Q_ARG(int, 2));
  f.EditValue("x280");  // Location
  f.Store();
  EXPECT_EQ(prompt.asked().size(), 1u);
  // The row joins all inputs: the type from Combo1, {G2} from entry 2 of Combo2 and the location
  // from the input box.
  EXPECT_EQ(db_.Sql("SELECT UnitType, gGUID, MIBLocation, UpdateStat FROM Tabell1 WHERE "
                    "Datamaskinnavn='gamma'"),
            "PC|{G2}|Oslo 3|NEW");
  EXPECT_EQ(rebuilds, 1);
  EXPECT_FALSE(f.isVisible());
}

// Fills in the same fields as a storable unit, so a Return that reached Store would add a row and
// be noticed.
TEST_F(unit_forms, addunit_EscapeCancelsEnterDoesNotStore) {
  db_.Open();
  ui::ScriptedPrompt prompt;
  manager::AddUnitContext c;
  c.prompt = &prompt;
  manager::frmAddUnit f(c);
  f.SetChangeMode(false);
  f.show();
  f.activateWindow();
  // Focus and key events need an active window, so the test waits for it and stops here if it does
  // not come.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // The whole table is compared, so a change to an existing unit would show as well as a new row.
  const std::string before = db_.Sql("SELECT * FROM Tabell1");
  f.Combo1->setCurrentIndex(0);
  f.txtValue[0]->setText("gamma");
  f.txtValue[2]->setText("S7");
  f.txtValue[2]->setFocus();
  QTest::keyClick(f.txtValue[2], Qt::Key_Return);
  EXPECT_TRUE(f.isVisible());
  QTest::keyClick(f.txtValue[2], Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(prompt.asked().empty());
  EXPECT_EQ(db_.Sql("SELECT * FROM Tabell1"), before);
}

TEST_F(unit_forms, Screenshots) {
  db_.Open();
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    // Must come before the windows are made, as they take their texts in the language then set.
    // TearDown removes the override.
    strings::SetLanguageOverride(lang);
    {
      auto f = MakeFind();
      f->txtSearchName->setText("a");
      f->Search();
      Shoot(*f, "frmFind", lang);
    }
    std::string key = "Root";
    manager::EditGroupContext c;
    c.editGroupKey = &key;
    manager::frmEditGroup editor(c);
    key = "{G1}";  // set by the dispatcher after the window is made
    // The editor reads the key through its pointer at this moment, so it finds {G1} although it
    // was made while the key was "Root".
    editor.LoadGroup();
    EXPECT_EQ(editor.txtName->text().toStdString(), "Oslo");
    Shoot(editor, "frmEditGroup", lang);
    editor.SSTab1->setCurrentIndex(1);
    Shoot(editor, "frmEditGroup-members", lang);
    manager::frmAddToGroup pick(nullptr, &editor.Members());
    Shoot(pick, "frmAddToGroup", lang);
    manager::frmAddUnit add({});
    add.SetChangeMode(true);
    // In change mode the window shows the unit the shared recordset stands on, so the recordset is
    // put on the first unit, PC42, before the picture.
    EXPECT_TRUE(db::Db().rsUnits->MoveFirst().ok());
    Shoot(add, "frmAddUnit", lang);
    EXPECT_EQ(add.txtValue[0]->text().toStdString(), "PC42");
  }
}

}  // namespace
