/*
 * Drives the operating-system chart window and the software report window through their controls
 * and handlers, and compares what they show, store and export. ReportWindows gives the forms a
 * context whose callbacks record into the fixture's lists. Fill opens a database with five units
 * and has to come before the form, because the forms fill their lists while they are being built.
 * Many tests then tick items, run Command1_Click and read the grid back as text. Language, current
 * group and the dialog and HTML hooks outlive a form, so they are put back afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/reports/Parameters.h"
#include "common/reports/Reports.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmReport1.h"
#include "manager/forms/frmReport2.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_ListView.h"
#include "manager/software/GroupList.h"
#include "manager/software/UnitQueries.h"
#include "tests/manager/software/SoftwareDb.h"
#include "tests/manager/trees/NavigationFixture.h"
#include "uicontrols/AnimatedChart.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

// Saves a picture for a person to look at; no test compares it.
void Shot(QWidget& w, const std::string& name) {
  w.grab().save(QString::fromStdString((testsupport::ArtifactsDir() / (name + ".png")).string()));
}

// MemoryTotal is the ID times 256, so that memory criteria can tell the units apart: delta (1) has
// 256, alpha (2) 512, charlie (3) 768.
dbtest::Row Unit(int id, const char* name, const char* os, std::string reg, const char* group) {
  return {{"ID", id},           {"Datamaskinnavn", name}, {"OS", os},
          {"RegSoftware", reg}, {"UnitType", "PC"},       {"gGUID", group},
          {"SystemStatus", 1},  {"ActiveState", 1},       {"MemoryTotal", id * 256}};
}

std::vector<std::string> Entries(const QComboBox* box) {
  std::vector<std::string> out;
  for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
  return out;
}

// The grid as text: the header line, then one line per row in the order shown, with '|' after each
// cell. An empty cell shows as "||", and a wrong sort order fails the comparison too.
std::string Grid(const QTreeWidget* view) {
  std::string out;
  for (int c = 0; c < view->columnCount(); ++c)
    out += view->headerItem()->text(c).toStdString() + "|";
  for (int r = 0; r < view->topLevelItemCount(); ++r) {
    out += "\n";
    for (int c = 0; c < view->columnCount(); ++c)
      out += view->topLevelItem(r)->text(c).toStdString() + "|";
  }
  return out;
}

// Ticks the first item with exactly this text. A missing item is recorded as a failure, since the
// test would otherwise go on with fewer items chosen and fail later for no visible reason.
void Check(QTreeWidget* view, const std::string& text) {
  for (int i = 0; i < view->topLevelItemCount(); ++i)
    if (view->topLevelItem(i)->text(0).toStdString() == text) {
      view->topLevelItem(i)->setCheckState(0, Qt::Checked);
      return;
    }
  ADD_FAILURE() << "no item " << text;
}

class ReportWindows : public testing::Test {
 protected:
  // The language is set before a form exists, as captions are compared in English. The callbacks
  // append to menus_, opened_ and nodes_, while inputBox hands out names_ in turn and "" once they
  // are used up.
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    software::CurrentGroupName().clear();
    context_.software.prompt = &prompt_;
    context_.software.catalogue = &catalogue_;
    context_.software.filter = &filter_;
    context_.software.showUnitMenu = [this](const std::string& key) { menus_.push_back(key); };
    context_.software.selectUnit = [this](std::int32_t id) { opened_.push_back(id); };
    context_.inputBox = [this](const std::string&, const std::string&) {
      std::string n = names_.empty() ? "" : names_.front();
      if (!names_.empty()) names_.erase(names_.begin());
      return n;
    };
    context_.addReportNode = [this](const std::string& g, const std::string& n) {
      nodes_.push_back(g + " " + n);
    };
    catalogue_.reloadFilter = [](software::SoftwareFilterState&) {};
  }
  // The current group name and the language would otherwise carry over into the next test.
  void TearDown() override {
    software::CurrentGroupName().clear();
    strings::SetLanguageOverride(std::nullopt);
    db_.Close();
  }
  // Not part of SetUp, because some tests need the forms without a database and one adds a group
  // first. The database has to be open before the Reports recordset can be opened on it and before
  // the units can be read for the program index.
  void Fill() {
    db_.Add("Groups",
            {{{"gGUID", "{S}"}, {"Name", "Sales"}}, {{"gGUID", "{O}"}, {"Name", "O'Hara"}}});
    // Only delta, charlie and echo have Acme Zip itself. alpha has the longer name Acme Zip Pro,
    // and bravo has "Acme*", where the star is part of the name.
    db_.Add("Tabell1",
            {Unit(1, "delta", "Windows XP", ";Acme Zip|1|C:\\|Acme;O'Brien Tools|2", "{S}"),
             Unit(2, "alpha", "Windows XP Professional", ";Acme Zip Pro;O'Brien Tools", "{S}"),
             Unit(3, "charlie", "Linux", ";Acme Zip", "{O}"),
             Unit(4, "bravo", "Linux 2.6", ";Acme*", "{O}"),
             Unit(40000, "echo", "Linux", ";Acme Zip", "{O}")});
    db_.Open();
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db::Db().DB->OpenRecordset(db::kSqlReports, &rs, jet::kOpenDynaset).ok());
    db::Db().rsReports = std::move(rs);
    catalogue_.BuildSoftwareIndex(software::ReadUnitSoftware(db::Db()));
  }
  swtest::SoftwareDb db_;
  ui::ScriptedPrompt prompt_;
  software::Catalogue catalogue_;
  software::SoftwareFilterState filter_;
  SoftwareReportContext context_;
  std::vector<std::string> menus_, names_, nodes_;
  std::vector<std::int32_t> opened_;
};

using oschart_window = ReportWindows;

TEST_F(oschart_window, BarsGroupsLayoutAndASelectedBar) {
  Fill();
  frmReport1 form(context_.software);
  zv::AnimatedChart& chart = *form.ActiveChart1;
  // Without a pause between frames, StartTick further down returns with the animation finished.
  chart.FrameDelayMs = 0;
  // The form file's settings, IntersectMajor and MaxY set by the refresh.
  EXPECT_EQ(chart.MarginTop(), 50);
  EXPECT_EQ(chart.MarginBottom(), 55);
  EXPECT_TRUE(chart.Selectable());
  EXPECT_TRUE(chart.HotTracking());
  EXPECT_TRUE(chart.SelectionInformation());
  EXPECT_EQ(chart.ActiveTheme(), zv::AnimatedChart::ThemeSky);
  // Two Windows XP units and three Linux ones, "Linux 2.6" included, give two bars and the maximum
  // 3.
  ASSERT_EQ(chart.Items().size(), 2u);
  EXPECT_EQ(chart.Items()[0].ItemID, "1");
  EXPECT_EQ(chart.Items()[0].XAxisDescription, "XP");
  EXPECT_EQ(chart.Items()[1].ItemID, "2");
  EXPECT_EQ(chart.Items()[1].SelectedDescription, "Linux");
  EXPECT_EQ(form.LastMaxY(), 3);
  EXPECT_GE(chart.MaxY(), 3);
  EXPECT_EQ(Entries(form.cboGroups), (std::vector<std::string>{"", "O'Hara", "Sales"}));
  EXPECT_EQ(form.zvButton1->Caption(), "OS Report");

  // "O'Hara" is found like any name and remembered; the empty entry returns to all.
  form.cboGroups->setCurrentIndex(1);
  form.GroupChoice(1);
  EXPECT_EQ(form.SelectedGroupGUID(), "{O}");
  EXPECT_EQ(software::CurrentGroupName(), "O'Hara");
  ASSERT_EQ(chart.Items().size(), 1u);
  EXPECT_EQ(form.LastMaxY(), 3);
  EXPECT_GE(chart.MaxY(), 3);
  {
    // A window opened later starts on the remembered name and shows that group's single bar, so
    // the choice does not live in the first form.
    frmReport1 second(context_.software);
    EXPECT_EQ(second.cboGroups->currentText().toStdString(), "O'Hara");
    EXPECT_EQ(second.ActiveChart1->Items().size(), 1u);
  }
  form.GroupChoice(0);
  EXPECT_EQ(software::CurrentGroupName(), "");
  EXPECT_EQ(chart.Items().size(), 2u);
  EXPECT_EQ(db::Db().rsUnits2->RecordCount(), 5);

  form.resize(900, 600);
  form.Layout();
  // Twips at 15 to the pixel: 900 pixels are 13500, less 195 gives 13305.
  EXPECT_EQ(swwin::WidthTwips(form.zvButton1), 900 * 15 - 195);
  EXPECT_EQ(swwin::LeftTwips(form.ActiveChart1), 15);
  // 397 twips are rounded to whole pixels: 397 / 15 * 15 is 390, and the rest of 7 is below 8, so
  // nothing is added and the chart starts at 390.
  EXPECT_EQ(swwin::TopTwips(form.ActiveChart1), 397 / 15 * 15 + 15 * ((397 % 15) >= 8));
  EXPECT_NEAR(swwin::LeftTwips(form.cboGroups),
              swwin::WidthTwips(form.zvButton1) - swwin::WidthTwips(form.cboGroups) - 30, 15);
  form.cboGroups->setCurrentIndex(0);
  form.show();
  chart.StartTick();
  ASSERT_TRUE(chart.AnimationDone());
  EXPECT_FALSE(chart.SetSelectedColumn(1));
  QApplication::processEvents();
  Shot(form, "oschart_selected_bar");
}

TEST_F(oschart_window, WithoutADatabaseTheChartIsEmpty) {
  // Fill is left out, so the form is built with no open database; the box still has its empty
  // entry.
  frmReport1 form(context_.software);
  EXPECT_TRUE(form.ActiveChart1->Items().empty());
  EXPECT_EQ(Entries(form.cboGroups), std::vector<std::string>{""});
}

using swquery_load = ReportWindows;

TEST_F(swquery_load, ListsInBothLanguages) {
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    // Built anew for each language and after the override is set, because the form takes its texts
    // while it is being built.
    frmReport2 form(context_);
    const bool en = language == strings::Language::kEnglish;
    // An ASSERT, since items 9 and 10 are used next and would be null in a shorter list.
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 11);
    EXPECT_EQ(form.ListView1->topLevelItem(9)->text(0).toStdString(), "GPS");
    EXPECT_EQ(form.ListView1->topLevelItem(10)->text(0).toStdString(), en ? "Unknown" : "Ukjent");
    EXPECT_EQ(form.ListView1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    const std::vector<std::string> attributes = Entries(form.Combo3);
    EXPECT_EQ(attributes.size(), 65u);
    EXPECT_EQ(attributes[0], "");
    // The empty entry stays first, so the order is checked from the second entry on, without
    // regard to case.
    EXPECT_TRUE(std::is_sorted(attributes.begin() + 1, attributes.end(), [](auto& a, auto& b) {
      return QString::compare(QString::fromStdString(a), QString::fromStdString(b),
                              Qt::CaseInsensitive) < 0;
    }));
    // The numbered values end at UserValue10; UserValue0 and UserValue11, just outside the range,
    // must be missing.
    for (const char* name : {"UserValue10", "RegSoftware", "Shares"})
      EXPECT_NE(std::find(attributes.begin(), attributes.end(), name), attributes.end());
    for (const char* name : {"UserValue0", "UserValue11", "Unitname"})
      EXPECT_EQ(std::find(attributes.begin(), attributes.end(), name), attributes.end());
    EXPECT_EQ(Entries(form.Combo[0]), (std::vector<std::string>{"", "=", "<", ">"}));
    EXPECT_EQ(form.Combo4->count(), 9);
    EXPECT_EQ(form.Combo5->currentText().toStdString(), " AND ");
    EXPECT_EQ(form.Combo1->itemText(8).toStdString(), "Windows Server 2008");
    EXPECT_EQ(form.Title(), en ? "Software Report" : strings::LoadResString("manager", 417));
    EXPECT_EQ(form.Command1->text().toStdString(), en ? "&Get Data" : "&Hent data");
    EXPECT_EQ(forms::ControlAs<QLabel>(form, "lblInfo(1)")->text().toStdString(), "MB");
    EXPECT_EQ(forms::ControlAs<QLabel>(form, "lblInfo(3)")->text().toStdString(), "MHz");
    EXPECT_FALSE(form.Command4->isEnabled());
    EXPECT_FALSE(form.Command5->isEnabled());
    EXPECT_TRUE(form.Command1->isDefault());
    EXPECT_EQ(Entries(form.Combo2), std::vector<std::string>{""});  // no database
    EXPECT_EQ(form.ListView2->topLevelItemCount(), 0);
  }
}

using swquery_window = ReportWindows;

TEST_F(swquery_window, RunMarksTitleAndResultEvents) {
  Fill();
  frmReport2 form(context_);
  form.SetTitle("Software Report (12)");
  Check(form.ListView2, "Acme Zip");
  Check(form.ListView2, "O'Brien Tools");
  form.Command1_Click();
  // bravo is missing because it has only "Acme*", and alpha has no mark under Acme Zip because
  // Acme Zip Pro is another program. The old (12) in the title gives way to the number of rows, 4.
  EXPECT_EQ(Grid(form.ListView3),
            "Unitname|Acme Zip|O'Brien Tools|\nalpha||X|\ncharlie|X||\ndelta|X|X|\necho|X||");
  EXPECT_EQ(form.Title(), "Software Report (4)");
  // The closing sort leaves every column sized to its texts and header.
  std::vector<int> widths;
  for (int c = 0; c < form.ListView3->columnCount(); ++c)
    widths.push_back(form.ListView3->columnWidth(c));
  // Sizing once more must change nothing; a difference would mean that the run sized the columns
  // before their texts were final.
  manager::AutoSizeColumns(*forms::ListViewOf(form, "ListView3"));
  for (int c = 0; c < form.ListView3->columnCount(); ++c)
    EXPECT_EQ(form.ListView3->columnWidth(c), widths[static_cast<std::size_t>(c)]) << c;
  // A second run replaces; a condition narrows.
  form.Combo3->setCurrentText("Operatingsystem");
  form.AttributeChosen();
  form.Combo4->setCurrentText("Contains");
  form.txtValue[2]->setText("xp");
  EXPECT_TRUE(form.Command4->isEnabled());
  form.AddCondition();
  form.Command1_Click();
  EXPECT_EQ(Grid(form.ListView3), "Unitname|Acme Zip|O'Brien Tools|\nalpha||X|\ndelta|X|X|");
  EXPECT_EQ(form.Title(), "Software Report (2)");
  // The unit of the row opens, and its menu takes its key; 40000 fits.
  form.ListView4->setCurrentItem(form.ListView4->topLevelItem(0));
  // The condition goes first, so that the run gives four rows again and row 3 is echo, the unit
  // with ID 40000.
  form.DeleteCondition();
  form.Command1_Click();
  form.ListView3->setCurrentItem(form.ListView3->topLevelItem(3));
  form.OpenUnit();
  form.ResultMouseUp(Qt::RightButton);
  EXPECT_EQ(opened_, std::vector<std::int32_t>{40000});
  EXPECT_EQ(menus_, std::vector<std::string>{"40000@dbID"});
  // A memory value that is no number: a box, the rows so far, the title kept.
  form.SetComboText("Combo(0)", ">");
  form.SetValueText(0, "abc");
  form.Command1_Click();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text.rfind("3145: ", 0), 0u);
  EXPECT_EQ(form.Title(), "Software Report (4)");
  // A tampered joiner from a saved row: a box as well.
  form.SetValueText(0, "");
  form.SetComboText("Combo5", " OR 1=1 OR ");
  form.Command1_Click();
  EXPECT_EQ(prompt_.asked().size(), 2u);
  // None checked: only the unit name column, (0).
  form.SetListIndex("Combo5", 0);
  form.UncheckAll(2);
  form.Command1_Click();
  EXPECT_EQ(Grid(form.ListView3), "Unitname|");
  EXPECT_EQ(form.Title(), "Software Report (0)");
  form.SetTitle("Licences (EU)");
  form.Command1_Click();
  EXPECT_EQ(form.Title(), "Licences (EU) (0)");
}

TEST_F(swquery_window, ConditionEditing) {
  Fill();
  frmReport2 form(context_);
  form.Combo3->setCurrentIndex(0);
  form.AttributeChosen();
  EXPECT_EQ(form.Combo4->count(), 0);
  EXPECT_FALSE(form.Command4->isEnabled());
  form.Combo3->setCurrentText("Total memory");
  form.AttributeChosen();
  // A numeric attribute offers comparisons only. A text one such as RegSoftware has eight
  // operators, among them Contains.
  EXPECT_EQ(Entries(form.Combo4), (std::vector<std::string>{"=", "<", ">", "<>"}));
  form.Combo3->setCurrentText("RegSoftware");
  form.AttributeChosen();
  EXPECT_EQ(form.Combo4->count(), 8);
  EXPECT_EQ(form.Combo4->property("Tag").toString().toStdString(), "10");
  form.Combo4->setCurrentText("Contains");
  // '|' parts the fields of the saved text, so AddCondition refuses the value with a box and adds
  // no row.
  form.txtValue[2]->setText("x|y");
  form.AddCondition();
  EXPECT_EQ(form.ListView4->topLevelItemCount(), 0);
  EXPECT_EQ(prompt_.asked().size(), 1u);
  form.txtValue[2]->setText("a@b");
  // The same condition may be added twice and gives two rows. A key holds operator, attribute and
  // value, then '@' and a number, which is 0 for the first row.
  form.AddCondition();
  form.AddCondition();
  ASSERT_EQ(form.ListView4->topLevelItemCount(), 2);
  EXPECT_EQ(form.ListView4->topLevelItem(0)->data(0, Qt::UserRole + 1).toString().toStdString(),
            "1709\xC2\xA4RegSoftware\xC2\xA4"
            "a@b@0");
  // Delete acts on a press of any button, never on Enter or space.
  form.ListView4->setCurrentItem(form.ListView4->topLevelItem(1));
  // The greyed button deletes nothing, whatever button presses it.
  for (auto button : {Qt::LeftButton, Qt::RightButton}) QTest::mousePress(form.Command5, button);
  EXPECT_EQ(form.ListView4->topLevelItemCount(), 2);
  // Enabled by hand, because a disabled button ignores keys anyway and the check would show
  // nothing about Enter and space.
  form.Command5->setEnabled(true);
  QTest::keyClick(form.Command5, Qt::Key_Space);
  QTest::keyClick(form.Command5, Qt::Key_Return);
  EXPECT_EQ(form.ListView4->topLevelItemCount(), 2);
  QTest::mousePress(form.Command5, Qt::RightButton);
  EXPECT_EQ(form.ListView4->topLevelItemCount(), 1);
  // The label toggles the box on a left click only.
  auto* label = forms::ControlAs<QLabel>(form, "Label4");
  for (auto button : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mouseClick(label, button);
    EXPECT_EQ(form.Check1->checkState(), Qt::Unchecked) << button;
  }
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(form.Check1->checkState(), Qt::Checked);
  // A third value besides 0 and 1: the toggle leads from it to checked, and from there to
  // unchecked.
  form.SetCheck1(2);
  form.ToggleCheck1();
  EXPECT_EQ(form.Check1->checkState(), Qt::Checked);
  form.ToggleCheck1();
  EXPECT_EQ(form.Check1->checkState(), Qt::Unchecked);
}

using swreports_window = ReportWindows;

TEST_F(swreports_window, SavedTextAndItsRoundTrip) {
  Fill();
  frmReport2 form(context_);
  // An untouched form is saved as nine fields. Not empty are the ';' of memory, the ';' of
  // processor speed, the joiner " AND " and the 0 of the check box.
  names_ = {"Empty"};
  form.SaveReport();
  EXPECT_EQ(db_.Sql("SELECT Parameters FROM Reports WHERE DisplayName='Empty'"),
            "||;|;|||| AND |0");
  EXPECT_EQ(nodes_.size(), 1u);
  // The example's shape: types in fixed order, programs, memory, OS, a condition, inactive.
  Check(form.ListView1, "Servers");
  // Servers was ticked first, yet 1433 for the workstations comes before 1434 in the saved text,
  // so the order of the clicks does not matter.
  Check(form.ListView1, "Workstations");
  Check(form.ListView2, "Acme Zip");
  form.SetComboText("Combo(0)", ">");
  form.SetValueText(0, "512");
  form.SetComboText("Combo1", "Windows XP");
  form.Combo3->setCurrentText("Processor");
  form.AttributeChosen();
  form.Combo4->setCurrentText("Contains");
  form.txtValue[2]->setText("a@b");
  form.AddCondition();
  form.SetCheck1(1);
  names_ = {"Mine"};
  form.SaveReport();
  // Captions are not stored: Processor is written as 208 and Contains as 1709, so a report can be
  // read back under another language. The '@' and number at the end of the list key are left out.
  const std::string text = db_.Sql("SELECT Parameters FROM Reports WHERE DisplayName='Mine'");
  EXPECT_EQ(text,
            "1433;1434|Acme Zip|>;512|;|Windows XP||1709\xC2\xA4"
            "208\xC2\xA4"
            "a@b| AND |1");
  const reports::ReportParameters p = reports::ReadParameters(text);
  ASSERT_EQ(p.conditions.size(), 1u);
  EXPECT_EQ(p.conditions[0].value, "a@b");
  // ";" in the memory value is refused at save with a box; nothing stored.
  form.SetValueText(0, "5;12");
  names_ = {"Bad"};
  form.SaveReport();
  EXPECT_EQ(db_.Sql("SELECT count(*) FROM Reports"), "2");
  EXPECT_EQ(prompt_.asked().size(), 1u);
}

// Saved, then opened from the navigation tree's node: the reader restores the controls, hides
// the pane and runs to the same grid under the report's name.
TEST_F(swreports_window, ReopenedFromItsNodeRunsToTheSameGrid) {
  Fill();
  navtest::NavMain nav;
  // The form has to come from nav.forms: ReopenReport works on the instance kept there, and the
  // checks below read that same one through form.
  nav.forms.Register("frmReport2", [this] { return new frmReport2(context_); });
  auto* form = dynamic_cast<frmReport2*>(nav.forms.Get("frmReport2"));
  ASSERT_NE(form, nullptr);
  Check(form->ListView1, "Workstations");
  Check(form->ListView2, "Acme Zip");
  Check(form->ListView2, "O'Brien Tools");
  form->SetComboText("Combo(0)", ">");
  // 300 lies between delta's 256 and alpha's 512, so memory alone decides between two units that
  // both end with "a".
  form->SetValueText(0, "300");
  form->SetComboText("Combo2", "Sales");
  form->Combo3->setCurrentText("Computername");
  form->AttributeChosen();
  form->Combo4->setCurrentText("End with");
  form->txtValue[2]->setText("a");
  form->AddCondition();
  form->Combo5->setCurrentIndex(1);
  form->Command1_Click();
  const std::string grid = Grid(form->ListView3);
  // delta ends with "a" too but has 256 MB: memory joins with AND, the joiner only conditions.
  EXPECT_EQ(grid, "Unitname|Acme Zip|O'Brien Tools|\nalpha||X|");
  names_ = {"Sales tools"};
  form->SaveReport();
  ASSERT_EQ(nodes_.size(), 1u);
  // A node is recorded as GUID, space, name. The name "Sales tools" has a space itself, so the
  // text is cut at the first one.
  const std::string guid = nodes_[0].substr(0, nodes_[0].find(' '));
  form->SetTitle("Software Report");
  // The criteria are emptied and run once to get a different grid. Without this, the equality
  // after ReopenReport could come from rows that were never replaced.
  trees::ResetCriteria(*form);
  form->Command1_Click();
  EXPECT_NE(Grid(form->ListView3), grid);
  trees::ReopenReport(nav, guid);
  EXPECT_EQ(Grid(form->ListView3), grid);
  EXPECT_EQ(form->Title(), "Sales tools (1)");
  EXPECT_TRUE(form->PropertiesHidden());
  EXPECT_EQ(form->Combo5->currentText().toStdString(), " OR ");
}

// As a person deletes: a click on a condition enables Delete; the press on Delete takes the
// focus from the conditions, which greys the button, and still removes the row.
TEST_F(swquery_window, ClickedConditionIsDeletedByThePressThatTakesTheFocus) {
  Fill();
  frmReport2 form(context_);
  form.show();
  // The window must be active, since only there does the focus move, and whether Command5 is
  // enabled depends on the focus of ListView4.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Combo3->setCurrentText("RegSoftware");
  form.AttributeChosen();
  form.Combo4->setCurrentText("Contains");
  for (const char* value : {"a", "b"}) {
    form.txtValue[2]->setText(value);
    form.AddCondition();
  }
  ASSERT_EQ(form.ListView4->topLevelItemCount(), 2);
  // The rows lie on the viewport, so the click is sent there and not to ListView4 itself.
  const QRect row = form.ListView4->visualItemRect(form.ListView4->topLevelItem(1));
  QTest::mouseClick(form.ListView4->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_TRUE(form.Command5->isEnabled());
  // A button that waited for the finished click would do nothing here, as it is already disabled
  // when the mouse button is released.
  QTest::mouseClick(form.Command5, Qt::LeftButton);
  ASSERT_EQ(form.ListView4->topLevelItemCount(), 1);
  EXPECT_EQ(form.ListView4->topLevelItem(0)->text(2).toStdString(), "a");
  EXPECT_FALSE(form.Command5->isEnabled());
  // Greyed now: a second press removes nothing.
  QTest::mouseClick(form.Command5, Qt::LeftButton);
  EXPECT_EQ(form.ListView4->topLevelItemCount(), 1);
  // A click below the rows is a click in the list too; a right click is none.
  const QPoint below(5, form.ListView4->viewport()->height() - 5);
  QTest::mouseClick(form.ListView4->viewport(), Qt::RightButton, {}, below);
  EXPECT_FALSE(form.Command5->isEnabled());
  QTest::mouseClick(form.ListView4->viewport(), Qt::LeftButton, {}, below);
  EXPECT_TRUE(form.Command5->isEnabled());
}

TEST_F(swquery_window, NamelessGroupAddsNoEntryAndTabFollowsTheCriteria) {
  // Added before Fill, which opens the database. The row has no Name, so the column is Null and
  // not an empty text.
  db_.Add("Groups", {{{"gGUID", "{N}"}}});
  Fill();
  frmReport2 form(context_);
  EXPECT_EQ(Entries(form.Combo2), (std::vector<std::string>{"", "O'Hara", "Sales"}));
  const std::vector<QWidget*> order = {
      form.ListView1, form.ListView2, form.Combo[0],   form.txtValue[0], form.Combo[1],
      form.txtValue[1], form.Combo1,  form.Combo2,     form.Combo3,      form.Combo4,
      form.txtValue[2], form.Command4, form.ListView4, form.Command5,    form.Combo5,
      form.Check1,      form.Command3, form.Command2,  form.Command1,    form.ListView3,
      form.zvBmnu[2],   form.zvBmnu[0]};
  // The focus chain holds other widgets too, so the loop walks on to the next one listed in order.
  // It also stops when it is back at its start, which prevents an endless loop and lets the check
  // fail.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    while (next != order[i] && std::find(order.begin(), order.end(), next) == order.end())
      next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << "after " << i;
  }
}

TEST_F(swreports_window, ExportIsInTheSystemCodePage) {
  Fill();
  frmReport2 form(context_);
  Check(form.ListView2, "Acme Zip");
  form.SetComboText("Combo2", "Sales");
  form.Command1_Click();
  ASSERT_GE(form.ListView3->topLevelItemCount(), 1);
  // Given as UTF-8 and expected as Windows-1252 in the file: \xC3\xB8 becomes \xF8, \xC2\xAE
  // becomes \xAE, and the dash \xE2\x80\x93 becomes \x96, a character that Latin-1 does not have.
  form.ListView3->topLevelItem(0)->setText(0, QString::fromUtf8("Kontorst\xC3\xB8tte\xC2\xAE\xE2\x80\x93"));
  testsupport::TempDir out;
  // Answers the save dialog with a path that has no extension and with the number of the filter: 1
  // leads to r.csv, 2 to r.html.
  SetFileDialogRunner([&](QWidget*, const FileDialogRequest&) {
    return std::optional<FileDialogAnswer>(FileDialogAnswer{(out.path() / "r").string(), 1});
  });
  form.Export();
  // The runner refers to out, a local variable, so it has to be removed before the test ends.
  SetFileDialogRunner({});
  const std::string tsv = testsupport::ReadFile(out.path() / "r.csv");
  EXPECT_NE(tsv.find("\r\nKontorst\xF8tte\xAE\x96\t"), std::string::npos) << tsv;
}

TEST_F(swreports_window, ExportTsvHtmlAndNo) {
  Fill();
  frmReport2 form(context_);
  Check(form.ListView2, "Acme Zip");
  Check(form.ListView2, "O'Brien Tools");
  form.SetComboText("Combo2", "Sales");
  form.Command1_Click();
  ASSERT_EQ(form.ListView3->topLevelItemCount(), 2);
  testsupport::TempDir out;
  // Captured by reference, so setting it to 2 further down switches the same runner to the HTML
  // export.
  int filter = 1;
  SetFileDialogRunner([&](QWidget*, const FileDialogRequest&) {
    return std::optional<FileDialogAnswer>(FileDialogAnswer{(out.path() / "r").string(), filter});
  });
  std::string htmlTitle;
  SetListViewHtmlWriter(
      [&](QWidget*, ReportList&, const std::string&, const std::string& t) { htmlTitle = t; });
  form.Export();
  const std::string tsv = testsupport::ReadFile(out.path() / "r.csv");
  // Each cell is followed by a tab, the last one included, and an empty line closes the file.
  EXPECT_EQ(tsv, "Unitname\tAcme Zip\tO'Brien Tools\t\r\nalpha\t\tX\t\r\ndelta\tX\tX\t\r\n\r\n");
  // An empty result: the header line, then the empty line.
  form.ClearList(3);
  form.Command1_Click();
  // r.csv exists since the first export, so the next one asks before it overwrites; Yes lets it go
  // on.
  prompt_ = ui::ScriptedPrompt({ui::kVbYes});
  form.SetComboText("Combo2", "IT");  // no such group: no group term, so run without programs
  form.UncheckAll(2);
  form.Command1_Click();
  form.Export();
  EXPECT_EQ(testsupport::ReadFile(out.path() / "r.csv"), "Unitname\t\r\n\r\n");
  // Puts the first export back, so that a write in spite of No would show as a difference.
  testsupport::WriteFile(out.path() / "r.csv", tsv);
  Check(form.ListView2, "Acme Zip");
  Check(form.ListView2, "O'Brien Tools");
  // An existing file answered No is not touched.
  prompt_ = ui::ScriptedPrompt({ui::kVbNo});
  form.SetComboText("Combo2", "");
  form.Command1_Click();
  form.MenuButton(0);
  EXPECT_EQ(testsupport::ReadFile(out.path() / "r.csv"), tsv);
  filter = 2;
  // With filter 2 the export goes to the HTML writer, which only notes the title it is given.
  form.Export();
  EXPECT_EQ(htmlTitle, form.Title());
  SetFileDialogRunner({});
  SetListViewHtmlWriter({});
}

// The office suite reads the tab-separated export into the same three columns and two rows.
TEST_F(swreports_window, TheOfficeSuiteReadsTheExport) {
  Fill();
  frmReport2 form(context_);
  Check(form.ListView2, "Acme Zip");
  Check(form.ListView2, "O'Brien Tools");
  form.SetComboText("Combo2", "Sales");
  form.Command1_Click();
  testsupport::TempDir out;
  SetFileDialogRunner([&](QWidget*, const FileDialogRequest&) {
    return std::optional<FileDialogAnswer>(FileDialogAnswer{(out.path() / "r").string(), 1});
  });
  form.Export();
  SetFileDialogRunner({});
  const std::string dir = out.path().string();
  int status = 0;
  // HOME points to the temporary folder, so that the office suite keeps its profile there and
  // leaves the user's alone. In the filter options 9 is the tab as separator and 34 the double
  // quote. The result needs a folder of its own because it has the same name as the input. status
  // is not checked but shown when the comparison below fails.
  testsupport::RunCommand("HOME='" + dir +
                              "' soffice --headless --infilter=CSV:9,34,76 "
                              "--convert-to csv --outdir '" +
                              dir + "/converted' '" + dir + "/r.csv' >/dev/null 2>&1",
                          &status);
  EXPECT_EQ(testsupport::ReadFile(out.path() / "converted" / "r.csv"),
            "Unitname\tAcme Zip\tO'Brien Tools\nalpha\t\tX\ndelta\tX\tX\n")
      << status;
}

// The real HTML page of the result, read by Python's parser: title and every cell.
TEST_F(swreports_window, HtmlPageReadsBack) {
  Fill();
  frmReport2 form(context_);
  Check(form.ListView2, "O'Brien Tools");
  form.Command1_Click();
  testsupport::TempDir out;
  SetFileDialogRunner([&](QWidget*, const FileDialogRequest&) {
    return std::optional<FileDialogAnswer>(FileDialogAnswer{(out.path() / "r").string(), 2});
  });
  // The page writer of the lists, with its "view it?" question answered No.
  SetListViewHtmlWriter(
      [&](QWidget*, ReportList& list, const std::string& path, const std::string& title) {
        // Copied cell by cell from the list that the form hands over, empty cells included, so
        // that each row has as many cells as there are captions.
        reports::Table table;
        for (int c = 0; c < list.ColumnCount(); ++c) table.captions.push_back(list.HeaderText(c));
        for (int r = 0; r < list.RowCount(); ++r) {
          table.rows.emplace_back();
          for (int c = 0; c < list.ColumnCount(); ++c)
            table.rows.back().push_back(list.CellText(r, c));
        }
        reports::WriteListHtmlFile(path, table, reports::SplitTitle(title), prompt_,
                                   [](const std::filesystem::path&) {});
      });
  form.Export();
  SetFileDialogRunner({});
  SetListViewHtmlWriter({});
  const std::filesystem::path page = out.path() / "r.html";
  ASSERT_TRUE(std::filesystem::exists(page));
  // The script collects the text between the tags, drops what is blank and joins the rest with
  // '|'. Empty cells therefore leave no trace, and a marked row reads as "alpha|X".
  testsupport::WriteFile(
      out.path() / "read.py",
      "import sys, html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "  cells = []\n"
      "  def handle_data(self, d):\n"
      "    if d.strip(): self.cells.append(d.strip())\n"
      "p = P(); p.feed(open(sys.argv[1], encoding='utf-8', errors='replace').read())\n"
      "print('|'.join(p.cells))\n");
  const std::string cells = testsupport::RunCommand(
      "python3 '" + (out.path() / "read.py").string() + "' '" + page.string() + "'");
  EXPECT_NE(cells.find("Software Report (2)"), std::string::npos) << cells;
  EXPECT_NE(cells.find("Unitname|O'Brien Tools|alpha|X|delta|X"), std::string::npos) << cells;
}

TEST_F(swreports_window, PaneShownAndHiddenInBothLanguages) {
  Fill();
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    const std::string lang = language == strings::Language::kEnglish ? "en" : "no";
    frmReport2 form(context_);
    form.resize(800, 560);
    form.show();
    Check(form.ListView2, "Acme Zip");
    form.Command1_Click();
    QApplication::processEvents();
    Shot(form, "swquery_pane_shown_" + lang);
    const int w = swwin::WidthTwips(form.zvBmnu[2]);
    form.HideProperties(true);
    // Hiding twice must act like hiding once: the bar grows by 90 twips, which is 6 pixels, a
    // single time.
    form.HideProperties(true);
    EXPECT_EQ(swwin::WidthTwips(form.zvBmnu[2]), w + 90);
    EXPECT_TRUE(form.PropertiesHidden());
    EXPECT_FALSE(form.ListView1->isVisible());
    EXPECT_TRUE(form.zvBmnu[0]->isVisible());
    EXPECT_EQ(form.zvBmnu[2]->Caption(), strings::LoadResString("manager", 1701));
    // Again 397 twips rounded to whole pixels, which is 390, the same top as the chart has in its
    // window.
    EXPECT_EQ(swwin::TopTwips(form.ListView3), 397 / 15 * 15 + 15 * ((397 % 15) >= 8));
    QApplication::processEvents();
    Shot(form, "swquery_pane_hidden_" + lang);
    // The button toggles, so pressing it while the pane is hidden brings back both the pane and
    // the old width.
    form.MenuButton(2);
    EXPECT_FALSE(form.PropertiesHidden());
    EXPECT_EQ(swwin::WidthTwips(form.zvBmnu[2]), w);
    EXPECT_TRUE(form.ListView1->isVisible());
  }
}

}  // namespace
}  // namespace manager
