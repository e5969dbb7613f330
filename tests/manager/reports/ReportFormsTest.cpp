// The unit query, system-state and duplicate windows offscreen over a fixture database, with
// screenshots in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/ui/ImageList.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmDuplicate.h"
#include "manager/forms/frmReport.h"
#include "manager/forms/frmReport3.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/main/MainWindowRules.h"
#include "manager/software/GroupList.h"
#include "tests/manager/trees/NavigationFixture.h"
#include "tests/manager/units/UnitsFixture.h"
#include "uicontrols/zvButton.h"

namespace {

using jet::Value;

// The plain icons go in first, since each overlay is put together from a type and a state already
// in the list, under a key such as "type-state".
ui::ImageList Zv16() {
  ui::ImageList list;
  for (const std::string& key : manager::Zv16Keys()) list.Add(key, forms::Icon(key).toImage());
  for (const auto& [type, state] : manager::StateIconPairs())
    list.Overlay(type + "-" + state, type, state);
  return list;
}

// Shared by three suites through aliases. The windows' callbacks are replaced by ones that write
// into the fixture's members, so a test can read what a window asked of the main window.
class ReportForms : public unitstest::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    // The chosen group's name is shared by the whole process and report3 changes it, so it is
    // cleared before and after each test.
    software::CurrentGroupName().clear();
    // Two groups of one name: each is its own entry.
    db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G1}")}},
                       {{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G2}")}},
                       {{"Name", Value::Text("Bergen")}, {"gGUID", Value::Text("{G3}")}}});
    // The unit most tests look for: it sits in the second Oslo group, has the memory to pass ">
    // 512", and carries a line break and quotes in its description for the export test.
    AddUnit(1, "alpha", Value::Text("PC"),
            {{"gGUID", Value::Text("{G2}")},
             {"SystemStatus", Value::Long(1)},
             {"OS", Value::Text(";Windows XP")},
             {"UserValue1", Value::Text("Name|42")},
             {"Serienummer", Value::Text("SN1")},
             {"MemoryTotal", Value::Long(1024)},
             {"MIBDescription", Value::Text("two\r\nlines \"q\"")}});
    // Its serial differs from unit 1's only in case, which makes the two duplicates.
    AddUnit(2, "beta", Value::Text("PC"),
            {{"SystemStatus", Value::Long(2)}, {"Serienummer", Value::Text("sn1")}});
    // An ID too large for a signed 16-bit number, to show that it survives opening and the menu.
    AddUnit(40000, "gamma", Value::Text("Server"),
            {{"SystemStatus", Value::Long(3)}, {"Serienummer", Value::Text("X")}});
    // Has alpha's name again but no type, so a query by unit type passes it over.
    AddUnit(4, "alpha", Value::Text(""), {{"Serienummer", Value::Text("Y")}});
    db_.Sql("DELETE FROM CustomDef");
    db_.Add("CustomDef", {{{"ID", Value::Long(0)}, {"Value", Value::Text("Owner")}}});
    // Joined to unit 1 by its uGUID; this is the "Kari" in the Owner column.
    db_.Add("CustomVal",
            {{{"uGUID", Value::Text("{U-1}")}, {"CustomValue0", Value::Text("Kari")}}});
    testsupport::WriteFile(db_.folder() / "LUMITAX.INI", "[CustomSearch1]\r\nName=Search one\r\n");
    db_.Open();
    db::DbState& s = db::Db();
    // The windows read these recordsets from the shared state, so they are opened here once the
    // database is open, each into its own field.
    for (auto [sql, rs] :
         {std::pair{db::kSqlCustomDef, &s.rsCustomDef},
          std::pair{db::kSqlCustomVal, &s.rsCustomVal}, std::pair{db::kSqlReports, &s.rsReports},
          std::pair{db::kSqlMessages, &s.rsMessages}}) {
      std::unique_ptr<jet::Recordset> r;
      ASSERT_TRUE(s.DB->OpenRecordset(sql, &r, jet::kOpenDynaset).ok()) << sql;
      *rs = std::move(r);
    }
  }
  void TearDown() override {
    software::CurrentGroupName().clear();
    UnitsTest::TearDown();
  }
  // The callbacks hold this fixture and pointers to its members, so no window may be used after
  // the fixture is gone.
  manager::ReportWindowContext Context() {
    manager::ReportWindowContext c;
    c.images = &images_;
    c.prompt = &prompt_;
    c.showUnitMenu = [this](const std::string& tag) { menuTags_.push_back(tag); };
    c.selectUnit = [this](std::int32_t id) { opened_.push_back(id); };
    // Gives the queued names one by one, and an empty name when none is left.
    c.askReportName = [this] {
      if (names_.empty()) return std::string();
      const std::string name = names_.front();
      names_.erase(names_.begin());
      return name;
    };
    c.addReportNode = [this](const std::string& guid, const std::string& name) {
      nodes_.push_back(guid + " " + name);
    };
    // Answers with the path the test chose, so no file dialog opens.
    c.saveExport = [this](QWidget*, QTreeWidget*, std::string&) { return exportPath_; };
    c.closeSidePane = [this] { ++closed_; };
    return c;
  }
  // Builds the window without showing it; the size is in pixels. The caller owns it.
  template <class F>
  std::unique_ptr<F> Make(int w = 900, int h = 700) {
    auto f = std::make_unique<F>(Context());
    f->resize(w, h);
    return f;
  }
  // Finds a top-level row by the key stored with its first column, not by its text, which depends
  // on the language; null if there is none.
  static QTreeWidgetItem* Item(QTreeWidget* list, const std::string& key) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->data(0, ui::kKeyRole).toString().toStdString() == key)
        return list->topLevelItem(i);
    return nullptr;
  }
  // A missing key ends only this helper, since ASSERT returns from the function it stands in; the
  // test fails but runs on.
  static void Check(QTreeWidget* list, const std::string& key) {
    QTreeWidgetItem* item = Item(list, key);
    ASSERT_NE(item, nullptr) << key;
    item->setCheckState(0, Qt::Checked);
  }
  // One bracket for each row with cells split by bars, as in "[alpha|Windows XP]".
  static std::string Rows(QTreeWidget* list) {
    std::string out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      out += "[";
      for (int c = 0; c < list->columnCount(); ++c)
        out += (c ? "|" : "") + list->topLevelItem(i)->text(c).toStdString();
      out += "]";
    }
    return out;
  }
  // The saved-report example: servers and printers, two columns, memory > 512, one condition
  // "Contains" on the operating system.
  static void Example(manager::frmReport& f, const char* value) {
    Check(f.ListView1, "Servers");
    Check(f.ListView1, "Printers");
    Check(f.ListView2, "x274");
    Check(f.ListView2, "x206");
    // Entry 3 is ">", as the saved text ">;512" shows.
    f.Combo[0]->setCurrentIndex(3);
    f.txtValue[0]->setText("512");
    f.Combo3->setCurrentText("Operatingsystem");
    // Setting a combo box from code does not raise the signal of a user's choice, so the handler
    // is called by hand. It fills Combo4, so "Contains" can be picked only after it.
    f.Combo3_Click();
    f.Combo4->setCurrentText("Contains");
    f.txtValue[2]->setText(value);
    f.Command4_Click();
  }
  static void Shot(QWidget& f, const std::string& name) {
    // The window has to be shown and its events run, or the picture would be taken before the
    // layout is done.
    f.show();
    QApplication::processEvents();
    const QImage shot = f.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString((testsupport::ArtifactsDir() / name).string())));
  }

  // Windows get a pointer to this list and to the prompt, so both live as long as the fixture.
  ui::ImageList images_ = Zv16();
  ui::ScriptedPrompt prompt_;
  // names_ is input, queued by a test before it saves a report; the other two collect what the
  // windows sent.
  std::vector<std::string> menuTags_, nodes_, names_;
  std::vector<std::int32_t> opened_;
  std::string exportPath_;
  int closed_ = 0;
};

using unitquery_window = ReportForms;
using report3 = ReportForms;
using duplicates = ReportForms;

TEST_F(unitquery_window, LoadedLists) {
  auto f = Make<manager::frmReport>();
  EXPECT_FALSE(f->PropertiesHidden());
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 11);
  // x274, 50 field captions, one custom value, one custom search.
  EXPECT_EQ(f->ListView2->topLevelItemCount(), 53);
  EXPECT_NE(Item(f->ListView2, "x1"), nullptr);
  EXPECT_EQ(Item(f->ListView2, "x1")->text(0), "Owner");
  EXPECT_EQ(Item(f->ListView2, "UserValue1")->text(0), "Search one");
  EXPECT_EQ(f->Combo3->count(), 65);
  EXPECT_EQ(f->Combo5->currentText(), " AND ");
  EXPECT_EQ(f->Combo2->count(), 4) << "both groups named Oslo";
  for (QComboBox* box : {f->Combo[0], f->Combo[1], f->Combo1, f->Combo2, f->Combo3, f->Combo4})
    EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_FALSE(f->Command4->isEnabled());
  EXPECT_FALSE(f->Command5->isEnabled());
  // isVisibleTo asks whether the button would show if the window did; the window itself has not
  // been shown.
  EXPECT_FALSE(f->zvBmnu0->isVisibleTo(f.get()));
  EXPECT_EQ(f->zvBmnu2->Caption(), "<< Hide Properties");
  EXPECT_FALSE(f->Check1->isChecked());
}

TEST_F(unitquery_window, ToggleWidensOnceAndGivesTheListTheWindow) {
  auto f = Make<manager::frmReport>();
  f->show();
  const int w = manager::swwin::WidthTwips(f->zvBmnu2);
  f->HideProperties(true);
  // The second call must change nothing: the button grows by 90 twips once, not 180.
  f->HideProperties(true);
  EXPECT_EQ(manager::swwin::WidthTwips(f->zvBmnu2), w + 90);
  EXPECT_EQ(f->zvBmnu2->Caption(), ">> Show Properties");
  EXPECT_TRUE(f->zvBmnu0->isVisibleTo(f.get()));
  EXPECT_NE(f->zvBmnu0->Picture(), nullptr) << "a picture button without a picture";
  EXPECT_FALSE(f->ListView1->isVisibleTo(f.get()));
  const int W = manager::swwin::WidthTwips(f.get()), H = manager::swwin::HeightTwips(f.get());
  // Hidden properties leave the result list nearly the whole window. The tolerances allow for
  // rounding, a pixel being 15 twips.
  EXPECT_NEAR(manager::swwin::LeftTwips(f->ListView3), 10, 15);
  EXPECT_NEAR(manager::swwin::TopTwips(f->ListView3), 397, 15);
  EXPECT_NEAR(manager::swwin::WidthTwips(f->ListView3), W - 220, 30);
  EXPECT_NEAR(manager::swwin::HeightTwips(f->ListView3), H - 500, 30);
  // One click brings back both the width and the lists.
  f->zvBmnu2->Click();
  EXPECT_EQ(manager::swwin::WidthTwips(f->zvBmnu2), w);
  EXPECT_FALSE(f->PropertiesHidden());
  EXPECT_TRUE(f->ListView2->isVisibleTo(f.get()));
}

// Add needs a column, an operator and a value. The steps supply them one at a time, then take the
// value away again.
TEST_F(unitquery_window, AddEnablesOnlyWithAllThree) {
  auto f = Make<manager::frmReport>();
  f->txtValue[2]->setText("x");
  EXPECT_FALSE(f->Command4->isEnabled());
  f->Combo3->setCurrentText("Operatingsystem");
  f->Combo3_Click();
  EXPECT_EQ(f->Combo4->count(), 8) << "a text column gets the word operators";
  f->Combo4->setCurrentIndex(6);
  // Choosing the operator from code does not run the check, so it is called directly.
  f->EnableAdd();
  EXPECT_TRUE(f->Command4->isEnabled());
  f->txtValue[2]->clear();
  EXPECT_FALSE(f->Command4->isEnabled());
  f->Combo3->setCurrentText("Total memory");
  f->Combo3_Click();
  EXPECT_EQ(f->Combo4->count(), 4) << "a Long column: signs only";
}

TEST_F(unitquery_window, RunCellsTitleEnterAndOpen) {
  auto f = Make<manager::frmReport>();
  for (const char* key : {"x274", "x206", "UserValue1", "x1"}) Check(f->ListView2, key);
  Check(f->ListView1, "Workstations");
  f->Command1_Click();
  // Columns come in the list's order, not the order of ticking: Owner stands before the custom
  // search though it was ticked after it. The stored ";Windows XP" and "Name|42" show as "Windows
  // XP" and "42".
  EXPECT_EQ(Rows(f->ListView3), "[alpha|Windows XP|Kari|42][beta|||]");
  EXPECT_EQ(f->Title(), "Unit report (2)");
  // Enter in a value box presses Get Data; the count stays one suffix.
  f->show();
  f->txtValue[0]->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent enterUp(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  // Emptied first, so that two rows afterwards can only come from the key press.
  f->ListView3->clear();
  QApplication::sendEvent(f->txtValue[0], &enter);
  QApplication::sendEvent(f->txtValue[0], &enterUp);
  QApplication::processEvents();
  EXPECT_EQ(f->ListView3->topLevelItemCount(), 2) << "Enter ran the query";
  EXPECT_EQ(f->Title(), "Unit report (2)");
  // A unit with an ID above 32767 opens.
  Item(f->ListView1, "Workstations")->setCheckState(0, Qt::Unchecked);
  Check(f->ListView1, "Servers");
  f->Command1_Click();
  ASSERT_EQ(f->ListView3->topLevelItemCount(), 1);
  f->ListView3->setCurrentItem(f->ListView3->topLevelItem(0));
  // Opening goes by the current row and hands over the number alone, while the menu below gets a
  // tag such as "40000@dbID".
  f->OpenUnit();
  EXPECT_EQ(opened_, (std::vector<std::int32_t>{40000}));
  f->ListMouseUp(Qt::LeftButton);
  EXPECT_TRUE(menuTags_.empty());
  // Selection is what counts for the menu, so it is cleared before the right click is tried.
  f->ListView3->clearSelection();
  f->ListMouseUp(Qt::RightButton);
  EXPECT_TRUE(menuTags_.empty()) << "no row selected: no unit, no menu";
  f->ListView3->setCurrentItem(f->ListView3->topLevelItem(0));
  f->ListMouseUp(Qt::RightButton);
  EXPECT_EQ(menuTags_, (std::vector<std::string>{"40000@dbID"}));
}

// "512 MB" is no number: the query is not run, one critical box appears, and the title gets no
// count.
TEST_F(unitquery_window, RefusedValueIsOneBox) {
  auto f = Make<manager::frmReport>();
  f->Combo[0]->setCurrentIndex(3);
  f->txtValue[0]->setText("512 MB");
  f->Command1_Click();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(f->ListView3->topLevelItemCount(), 0);
  EXPECT_EQ(f->Title(), "Unit report");
}

TEST_F(unitquery_window, GoldenTsvExport) {
  auto f = Make<manager::frmReport>();
  Check(f->ListView2, "x278");
  f->Combo[0]->setCurrentIndex(3);
  f->txtValue[0]->setText("512");
  f->Command1_Click();
  exportPath_ = (db_.folder() / "result.csv").string();
  f->Command2_Click();
  // Each cell ends in a tab, the last one too, and each line in CR LF, with an empty line at the
  // end. The description is quoted because it holds a line break, and its own quotes are doubled.
  EXPECT_EQ(testsupport::ReadFile(exportPath_),
            "Unitname\tDescription\t\r\nalpha\t\"two\r\nlines \"\"q\"\"\"\t\r\n\r\n");
}

TEST_F(unitquery_window, SaveReportRowNodeAndRefusedSeparator) {
  auto f = Make<manager::frmReport>();
  Example(*f, "SP2");
  f->Check1->setChecked(true);
  // Bars separate the parts, and the bytes C2 A4 separate the pieces of a condition. The literal
  // is broken after them because a hex escape would otherwise swallow the digits of 206.
  EXPECT_EQ(f->ParametersText(),
            "1434;1436|x274;x206|>;512|;|||1709\xC2\xA4"
            "206\xC2\xA4SP2| AND |1");
  // A second group of the same name is stored by its own gGUID.
  f->Combo2->setCurrentIndex(2);
  // Each entry carries its gGUID as data, since the visible name Oslo fits two groups.
  const std::string chosen = f->Combo2->currentData().toString().toStdString();
  EXPECT_NE(f->ParametersText().find("|" + chosen + "|"), std::string::npos);
  EXPECT_TRUE(f->SelectGroupByGuid("{G2}"));
  EXPECT_EQ(f->Combo2->currentData().toString(), "{G2}");
  names_ = {"Test"};
  f->Command3_Click();
  ASSERT_EQ(nodes_.size(), 1u);
  EXPECT_EQ(db_.Sql("SELECT DisplayName, ReportType FROM Reports"), "Test|");
  // "|" in a value cannot be stored: one box, nothing asked or written.
  f->txtValue[2]->setText("x|y");
  f->Command4_Click();
  names_ = {"Other"};
  f->Command3_Click();
  EXPECT_EQ(prompt_.asked().back().style, ui::kVbCritical);
  // The count is still one, so the report with the bar in its value was not written.
  EXPECT_EQ(db_.Sql("SELECT count(*) FROM Reports"), "1");
  // Delete acts on the mouse press, on the selected condition.
  f->ListView4->setCurrentItem(f->ListView4->topLevelItem(1));
  // Two conditions were added, so removing the second leaves one.
  f->Command5_MouseDown();
  EXPECT_EQ(f->ListView4->topLevelItemCount(), 1);
}

// Delete goes down with any mouse button while enabled; greyed, no press deletes.
TEST_F(unitquery_window, DeleteActsOnAnyButtonsPressOnlyWhileEnabled) {
  auto f = Make<manager::frmReport>();
  f->show();
  // Three conditions, so that both deletions below still have something to act on.
  for (const char* value : {"a", "b", "c"}) {
    f->Combo3->setCurrentText("User");
    f->Combo3_Click();
    f->Combo4->setCurrentIndex(1);
    f->txtValue[2]->setText(value);
    f->Command4_Click();
  }
  ASSERT_EQ(f->ListView4->topLevelItemCount(), 3);
  f->ListView4->setCurrentItem(f->ListView4->topLevelItem(0));
  // Switched off by hand with a condition selected, so only the greyed button can hold the
  // deletion back.
  f->Command5->setEnabled(false);
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
    QTest::mousePress(f->Command5, b, {}, f->Command5->rect().center());
  EXPECT_EQ(f->ListView4->topLevelItemCount(), 3) << "a greyed Delete deleted";
  f->Command5->setEnabled(true);
  QTest::mousePress(f->Command5, Qt::RightButton, {}, f->Command5->rect().center());
  QTest::mouseRelease(f->Command5, Qt::RightButton, {}, f->Command5->rect().center());
  ASSERT_EQ(f->ListView4->topLevelItemCount(), 2) << "the right button's press";
  f->ListView4->setCurrentItem(f->ListView4->topLevelItem(0));
  QTest::mousePress(f->Command5, Qt::LeftButton, {}, f->Command5->rect().center());
  EXPECT_EQ(f->ListView4->topLevelItemCount(), 1) << "deleted on the press, before the release";
  QTest::mouseRelease(f->Command5, Qt::LeftButton, {}, f->Command5->rect().center());
  // The release must not delete a second time.
  EXPECT_EQ(f->ListView4->topLevelItemCount(), 1);
}

TEST_F(unitquery_window, SavedReportReopensByTheNavigationTree) {
  auto f = Make<manager::frmReport>();
  Example(*f, "a@b");
  f->Combo2->setCurrentIndex(3);
  f->Check1->setChecked(true);
  // Kept as the yardstick: the reopened window has to produce the same text from what was stored.
  const std::string saved = f->ParametersText();
  names_ = {"Test"};
  f->Command3_Click();
  ASSERT_EQ(nodes_.size(), 1u);
  // addReportNode recorded "guid name", so the part before the first blank is the guid.
  const std::string guid = nodes_[0].substr(0, nodes_[0].find(' '));
  // The navigation tree's reopening, into a window of its own.
  navtest::NavMain nav;
  // Registers how the window is made, so that ReopenReport gets one with this fixture's callbacks.
  nav.forms.Register("frmReport", [this] { return new manager::frmReport(Context()); });
  trees::ReopenReport(nav, guid);
  auto* w = dynamic_cast<manager::frmReport*>(nav.forms.Get("frmReport"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ParametersText(), saved) << "a@b kept, the group by its gGUID";
  EXPECT_EQ(w->Combo2->currentData().toString().toStdString(),
            f->Combo2->currentData().toString().toStdString());
  EXPECT_TRUE(w->PropertiesHidden());
  // The title takes the report's name in place of "Unit report", and the zero shows that the query
  // has run.
  EXPECT_EQ(w->Title(), "Test (0)") << "run at once: no server holds a@b";
}

// With the database closed, the group box keeps one entry and the column list 51: the 53 of
// LoadedLists less the custom value and the custom search. Get Data then adds no columns.
TEST_F(unitquery_window, NoDatabaseStillLoads) {
  db_.Close();
  auto f = Make<manager::frmReport>();
  EXPECT_EQ(f->Combo2->count(), 1);
  EXPECT_EQ(f->ListView2->topLevelItemCount(), 51);
  f->Command1_Click();
  EXPECT_EQ(f->ListView3->columnCount(), 0);
}

TEST_F(unitquery_window, Screenshots) {
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    // Set before the window is made, so that it loads its texts in this language.
    strings::SetLanguageOverride(lang);
    const bool en = lang == strings::Language::kEnglish;
    auto f = Make<manager::frmReport>(1000, 760);
    Check(f->ListView2, "x274");
    Check(f->ListView2, "x206");
    f->Command1_Click();
    Shot(*f, std::string("frmReport-") + (en ? "en" : "no") + ".png");
    EXPECT_EQ(f->Command1->text().toStdString(), en ? "&Get Data" : "&Hent data");
    // No unit type is ticked, so all four units are listed.
    EXPECT_EQ(f->Title(), en ? "Unit report (4)" : "Enhetsrapport (4)");
  }
}

TEST_F(report3, ListsByStateAndGroupAndRefills) {
  auto f = Make<manager::frmReport3>();
  // The window opens on state OK, which only alpha has. Names in this list start with a blank.
  EXPECT_EQ(f->cboStatus->currentText(), "OK");
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(f->ListView1->topLevelItem(0)->text(0), " alpha");
  f->cboStatus->setCurrentIndex(5);
  // Changing the state from code does not refill the list, so the refill is asked for.
  f->ListUnits();
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 2) << "Warning or Failure";
  // Both groups named Oslo are entries of their own; the second holds alpha.
  f->cboStatus->setCurrentIndex(0);
  // The first Oslo group has no units. A filter by name instead of gGUID would show alpha here.
  f->GroupChoice(2);
  EXPECT_EQ(f->FilterGroupGUID(), "{G1}");
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
  f->GroupChoice(3);
  EXPECT_EQ(f->FilterGroupGUID(), "{G2}");
  EXPECT_EQ(software::CurrentGroupName(), "Oslo");
  EXPECT_EQ(Rows(f->ListView1), "[ alpha|||SN1]");
  // Choice 0 lifts the group filter and empties the shared group name.
  f->GroupChoice(0);
  EXPECT_EQ(software::CurrentGroupName(), "");
  // A state changed behind the window shows after the refresh calls ListUnits by name.
  db_.Sql("UPDATE Tabell1 SET SystemStatus=1 WHERE ID=2");
  // The windows read open recordsets, so a change made by SQL shows only after a requery.
  db::RequeryRecordsets();
  com::DispArgs none;
  // Goes by the method's name, as the refresh does; error number 0 means it was found and ran.
  EXPECT_EQ(f->Invoke("ListUnits", com::DispKind::kMethod, none).Number, 0);
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 2);
}

// A column click's order outlasts the refills that the state-icon refresh makes.
TEST_F(report3, AColumnClicksOrderStaysThroughARefill) {
  auto f = Make<manager::frmReport3>();
  f->show();
  f->cboStatus->setCurrentIndex(5);  // Warning or Failure: two units
  f->ListUnits();
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
  const std::string filled = Rows(f->ListView1);
  QHeaderView* header = f->ListView1->header();
  const QPoint first(header->sectionViewportPosition(0) + 5, header->height() / 2);
  QTest::qWait(50);
  // The first click may sort the rows into the order they already had, so a second is made if
  // nothing changed.
  for (int i = 0; i < 2 && Rows(f->ListView1) == filled; ++i) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // two clicks, not a double click
  }
  const std::string sorted = Rows(f->ListView1);
  ASSERT_NE(sorted, filled) << "the click sorted nothing";
  f->ListUnits();
  // ListUnits clears and fills the list anew, and must put the rows back in the clicked order.
  EXPECT_EQ(Rows(f->ListView1), sorted);
}

// Four columns of one width: the main window's holder width divided by 4, less 200 twips.
TEST_F(report3, ColumnsTakeAQuarterOfTheHolderLess200) {
  manager::ReportWindowContext c = Context();
  c.holderWidthTwips = 16800;  // not the window's own design width
  manager::frmReport3 f(c);
  // A small window, to show that the columns follow the holder's width and not the window's.
  f.resize(400, 300);
  ASSERT_EQ(f.ListView1->columnCount(), 4);
  // 16800 / 4 - 200 = 4000 twips, which at 15 twips a pixel gives 266, rounded down.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.ListView1->columnWidth(i), (16800 / 4 - 200) / 15) << i;
}

TEST_F(report3, HistoryBox) {
  db_.Sql("INSERT INTO Messages (uGUID, Date, Message) VALUES ('{U-1}', '2026-01-02', '<b>x</b>')");
  // The Messages recordset was opened in SetUp, before this row existed.
  db::RequeryRecordsets();
  auto f = Make<manager::frmReport3>();
  f->ListView1->setCurrentItem(f->ListView1->topLevelItem(0));
  f->ShowHistory();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  // The message reaches the box as stored, tags and all, after its date and with an empty line
  // behind it.
  EXPECT_EQ(prompt_.asked()[0].text, "2026-01-02 - <b>x</b>\r\n\r\n");
  EXPECT_EQ(prompt_.asked()[0].title, "System Status");
}

TEST_F(report3, Screenshots) {
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    const bool en = lang == strings::Language::kEnglish;
    auto f = Make<manager::frmReport3>();
    // Warning or Failure, so that the picture shows two units with different state icons.
    f->cboStatus->setCurrentIndex(5);
    f->ListUnits();
    Shot(*f, std::string("frmReport3-") + (en ? "en" : "no") + ".png");
    EXPECT_EQ(f->ListView1->headerItem()->text(0).toStdString(),
              en ? "Computername" : "Datamaskinnavn");
  }
}

TEST_F(duplicates, WindowTreeCloseAndScreenshots) {
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    const bool en = lang == strings::Language::kEnglish;
    auto f = Make<manager::frmDuplicate>(260, 600);
    f->Command1_Click();
    // SN1 and sn1 by serial without case (met first), then alpha twice by name: unit 1 stands
    // once, under the reason it was first found by.
    EXPECT_EQ(f->ItemKeys(), (std::vector<std::string>{"1@dbID", "2@dbID", "4@dbID"}));
    // The text follows the later unit's spelling, sn1 rather than SN1.
    EXPECT_EQ(f->TreeView2->topLevelItem(1)->text(0), "(Snr:sn1)");
    EXPECT_EQ(f->TreeView2->topLevelItem(2)->text(0), "alpha");
    Shot(*f, std::string("frmDuplicate-") + (en ? "en" : "no") + ".png");
    EXPECT_EQ(f->zvButton8->Caption(), en ? "Duplicate check" : "Duplikatkontroll");
    f->TreeView2->setCurrentItem(f->TreeView2->topLevelItem(2));
    // Open and the right click both act on the current row, unit 4, and each adds one entry to
    // menuTags_ or opened_ or both.
    f->Results().Open();
    f->Results().MouseUp(Qt::RightButton);
    f->RemoveItem("4@dbID");
    EXPECT_EQ(f->ItemKeys().size(), 2u);
    // The pointer lets go of the window before ClosePane, so it does not delete it at the end of
    // the round.
    f.release()->ClosePane();
    QApplication::processEvents();
  }
  // Both language rounds write into the same fixture, so each record is there twice.
  EXPECT_EQ(opened_, (std::vector<std::int32_t>{4, 4}));
  EXPECT_EQ(menuTags_, (std::vector<std::string>{"4@dbID", "4@dbID"}));
  EXPECT_EQ(closed_, 2);
}

}  // namespace
