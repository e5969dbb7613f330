/*
 * Tests two software windows against a seeded database and a SoftInfo file: frmSoftTotalInst
 * counts the programs registered on the units, and frmSoftTotal looks for defined program files
 * within version bounds. Moving the selection in ListView1 is not enough to list units;
 * ProgramChoice or ProgramClick fills ListView2, and the printout then names the program of that
 * last fill. A group choice narrows the units and is kept in a shared name that the next window
 * starts with. The fixture records menus, opened units and prints, while exports and PDF files go
 * to temporary folders.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/software/SoftInfo.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/forms/frmSoftTotalInst.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_ListView.h"
#include "manager/software/GroupList.h"
#include "tests/common/printer/PdfText.h"
#include "tests/manager/software/SoftwareDb.h"
#include "tests/support/RegistryEnvironment.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

// Builds one entry of the Software column: a path, the file name, a date and the version, each
// after a semicolon. Because an entry begins with the semicolon, several can simply be joined, as
// PC3 does with two versions of one file.
std::string Entry(const std::string& name, const std::string& version) {
  return ";C:\\Program Files\\App\\" + name + ";" + name + ";2006-01-02;" + version;
}

// Saves a grab where LT_SCREENSHOT_DIR asks for it.
void Shot(QWidget& w, const std::string& name) {
  if (const char* dir = std::getenv("LT_SCREENSHOT_DIR")) {
    w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  }
}

std::vector<std::string> Column(const QTreeWidget* view, int column) {
  std::vector<std::string> out;
  for (int i = 0; i < view->topLevelItemCount(); ++i) {
    out.push_back(view->topLevelItem(i)->text(column).toStdString());
  }
  return out;
}

// Moves the current row without calling ProgramChoice or ProgramClick, as the arrow keys would.
// The match is exact, case included. A missing row is a failure that does not stop the test, and
// the current row then stays where it was.
void Select(QTreeWidget* view, const std::string& text) {
  for (int i = 0; i < view->topLevelItemCount(); ++i) {
    if (view->topLevelItem(i)->text(0).toStdString() == text) {
      view->setCurrentItem(view->topLevelItem(i));
      return;
    }
  }
  ADD_FAILURE() << "no row " << text;
}

class SoftwareWindows : public testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    // A group left over from another test would become the starting group of the next window, so
    // the name is cleared before and after each test.
    software::CurrentGroupName().clear();
    context_.prompt = &prompt_;
    // The callbacks only note what was asked for, so a test can compare the keys and ids without a
    // menu or another window opening.
    context_.showUnitMenu = [this](const std::string& key) { menus_.push_back(key); };
    context_.selectUnit = [this](std::int32_t id) { opened_.push_back(id); };
    context_.printWithDialog = [this](print::Printable&) { ++prints_; };
    catalogue_.reloadFilter = [](software::SoftwareFilterState&) {};
    context_.catalogue = &catalogue_;
    context_.filter = &filter_;
  }
  void TearDown() override {
    software::CurrentGroupName().clear();
    strings::SetLanguageOverride(std::nullopt);
  }
  // Builds a row of Tabell1. The reg text is what frmSoftTotalInst counts, and the software text
  // is what frmSoftTotal searches. User, address and MAC are derived from the id: id 1 gives "u1"
  // and "00:01". The remainders keep the last part of the address below 250 for large ids such as
  // 40000.
  static dbtest::Row Unit(int id, const char* name, const char* group, std::string reg,
                          std::string software = "") {
    dbtest::Row row{{"ID", id},
                    {"Datamaskinnavn", name},
                    {"User", "u" + std::to_string(id)},
                    {"IPAdr", "10.0.0." + std::to_string(id % 250)},
                    {"MAC", "00:0" + std::to_string(id % 10)},
                    {"RegSoftware", std::move(reg)},
                    {"Software", std::move(software)},
                    {"UnitType", "PC"},
                    {"SystemStatus", 1},
                    {"ActiveState", 1}};
    // An empty group leaves the column out altogether, so the unit belongs to no group.
    if (group[0] != '\0') row["gGUID"] = group;
    return row;
  }
  // 10 units in three groups and one without.
  void Fill() {
    db_.Add("Groups", {{{"gGUID", "{S}"}, {"Name", "Sales"}},
                       {{"gGUID", "{I}"}, {"Name", "IT"}},
                       {{"gGUID", "{L}"}, {"Name", "Lab"}}});
    // A RegSoftware entry begins with ";" and its fields are split by "|", the name first. The
    // names are chosen to catch a loose search: "Acme Zip" also stands inside "Super Acme Zip" and
    // "Acme Zips" and in a later field of PC6. The signs * # [ ] mean something in some pattern
    // languages, and "OXBrien" would match if the apostrophe were replaced by a one-letter
    // wildcard.
    db_.Add("Tabell1",
            {Unit(1, "PC1", "{S}", ";Acme Zip|1.0|C:\\|Acme;O'Brien Tools|2",
                  Entry("WINWORD.EXE", "5.1.2600.0")),
             Unit(2, "PC2", "{S}", ";Acme*|1;C#", Entry("WINWORD.EXE", "5.3.0.0")),
             Unit(3, "PC3", "{I}", ";Acme Zip",
                  Entry("WINWORD.EXE", "4.0") + Entry("WINWORD.EXE", "5.2")),
             Unit(4, "PC4", "{I}", ";[x];Acme Zips"), Unit(5, "PC5", "{L}", ";Super Acme Zip"),
             Unit(6, "PC6", "{L}", ";Other|1|C:\\|Acme Zip"),
             Unit(7, "PC7", "{S}", ";OXBrien Tools;Acme Zip2"), Unit(8, "PC8", "", ";C#x;Acme"),
             Unit(9, "PC9", "{S}", ";Acme Zip;Acme Zi"),
             Unit(40000, "PC10", "{I}", ";Acme Zip|2", Entry("WINWORD.EXE", "5.0.0"))});
    db_.Add("Tabell1", {});
    // Word has both version bounds and Zip has none. The empty Software3 ends the list, so
    // Software4 is never reached.
    testsupport::WriteFile(db_.folder() / software::kSoftInfoFile,
                           "[General]\r\nSoftware1=Word\r\nSoftware2=Zip\r\nSoftware3=\r\n"
                           "Software4=Hidden\r\n[Word]\r\nProgName=WINWORD.EXE\r\nMinVer=5.0.0\r\n"
                           "MaxVer=5.2.9999\r\n[Zip]\r\nProgName=ZIP.EXE\r\n[Hidden]\r\n"
                           "ProgName=H.EXE\r\n");
    db_.Open();
  }

  swtest::SoftwareDb db_;
  ui::ScriptedPrompt prompt_;
  software::Catalogue catalogue_;
  software::SoftwareFilterState filter_;
  SoftwareWindowContext context_;
  std::vector<std::string> menus_;
  std::vector<std::int32_t> opened_;
  int prints_ = 0;
};

using softtotalinst = SoftwareWindows;

TEST_F(softtotalinst, ProgramsWithCountsAndTheirUnitsExactly) {
  Fill();
  frmSoftTotalInst form(context_);
  // With English set the window title is still Norwegian, while the caption of zvButton1 follows
  // the language.
  EXPECT_EQ(form.windowTitle().toStdString(), "Totaloversikt over registrert installert Software");
  EXPECT_EQ(form.zvButton1->Caption(), "Installed software report");
  const std::vector<std::string> programs = Column(form.ListView1, 0);
  // Sorted by SortListView's text order (letters without case, signs before letters), the
  // first row selected.
  EXPECT_EQ(programs, (std::vector<std::string>{"[x]", "Acme", "Acme Zi", "Acme Zip", "Acme Zip2",
                                                "Acme Zips", "Acme*", "C#", "C#x", "O'Brien Tools",
                                                "Other", "OXBrien Tools", "Super Acme Zip"}));
  EXPECT_EQ(form.ListView1->currentItem(), form.ListView1->topLevelItem(0)) << "first row selected";
  Select(form.ListView1, "Acme Zip");
  // PC1, PC3, PC9 and PC10. The versions and publishers behind the name play no part, so "Acme
  // Zip|2" counts with the rest.
  EXPECT_EQ(form.ListView1->currentItem()->text(1).toStdString(), "4");
  EXPECT_TRUE(form.Command4->isEnabled());
  // A selected program is not enough for these two buttons; they wait until ProgramChoice has
  // listed units.
  EXPECT_FALSE(form.Command1->isEnabled());
  EXPECT_FALSE(form.Command3->isEnabled());

  struct Case {
    std::string program;
    std::vector<std::string> units;
  };
  const Case cases[] = {
      {"Acme Zip", {"PC1", "PC3", "PC9", "PC10"}},  // not Super Acme Zip, not the publisher
      {"O'Brien Tools", {"PC1"}},
      {"Acme*", {"PC2"}},
      {"C#", {"PC2"}},
      {"[x]", {"PC4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Select(form.ListView1, c.program);
    form.ProgramChoice();
    std::vector<std::string> names = Column(form.ListView2, 0);
    // PC10, whose id is 40000, comes last here. frmSoftTotal sorts its units by text instead and
    // puts PC10 right after PC1.
    EXPECT_EQ(names, c.units);
    // The count in the program list has to agree with the units listed, so neither may match more
    // loosely than the other.
    EXPECT_EQ(form.ListView1->currentItem()->text(1).toStdString(), std::to_string(c.units.size()));
    EXPECT_TRUE(form.Command1->isEnabled());
    EXPECT_TRUE(form.Command3->isEnabled());
  }
  Select(form.ListView1, "Acme Zip");
  form.ProgramChoice();
  EXPECT_EQ(Column(form.ListView2, 1)[0], "u1");
  EXPECT_EQ(Column(form.ListView2, 2)[0], "10.0.0.1");
  // Row keys are the id followed by "@dbID". An id above 32767 shows that ids are not cut to 16
  // bits on the way.
  EXPECT_TRUE(form.UnitList().HasRow("40000@dbID"));
  EXPECT_EQ(form.UnitList().SmallIcon("1@dbID"), "workstation-ok");

  // The pop-up only for the right button; the double click opens unit 40000.
  form.ListView2->setCurrentItem(form.ListView2->topLevelItem(3));
  form.UnitListMouseUp(Qt::LeftButton);
  form.UnitListMouseUp(Qt::RightButton);
  EXPECT_EQ(menus_, (std::vector<std::string>{"40000@dbID"}));
  // The key "40000@dbID" has to be turned back into the number 40000 for the callback.
  form.OpenUnit();
  EXPECT_EQ(opened_, (std::vector<std::int32_t>{40000}));
  form.Command1->click();
  EXPECT_EQ(prints_, 1);
}

TEST_F(softtotalinst, AGroupListsOnlyItsUnitsAndIsRemembered) {
  Fill();
  frmSoftTotalInst form(context_);
  // The three groups and an empty entry in front, which stands for no group.
  ASSERT_EQ(form.cboGroups->count(), 4);
  EXPECT_EQ(form.cboGroups->itemText(0).toStdString(), "");
  Select(form.ListView1, "Acme Zip");
  form.ProgramChoice();
  form.GroupChoice(form.cboGroups->findText("Sales"));
  EXPECT_EQ(form.SelectedGroupGUID(), "{S}");
  EXPECT_EQ(software::CurrentGroupName(), "Sales");
  EXPECT_EQ(form.ListView2->topLevelItemCount(), 0) << "the choice empties the unit list";
  EXPECT_FALSE(form.Command1->isEnabled());
  EXPECT_FALSE(form.Command3->isEnabled());
  // The choice has filled the program list anew with the counts of the group, so the program is
  // selected again before it is read.
  Select(form.ListView1, "Acme Zip");
  // Only PC1 and PC9 of Sales have the program. PC7 has "Acme Zip2", which is another name.
  EXPECT_EQ(form.ListView1->currentItem()->text(1).toStdString(), "2");
  form.ProgramChoice();
  EXPECT_EQ(Column(form.ListView2, 0), (std::vector<std::string>{"PC1", "PC9"}));

  // The next window starts with the group; the empty entry clears it.
  frmSoftTotalInst second(context_);
  EXPECT_EQ(second.cboGroups->currentText().toStdString(), "Sales");
  EXPECT_EQ(second.SelectedGroupGUID(), "{S}");
  second.GroupChoice(0);
  EXPECT_EQ(software::CurrentGroupName(), "");
}

TEST_F(softtotalinst, WithoutADatabaseBothListsStayEmpty) {
  frmSoftTotalInst form(context_);
  EXPECT_EQ(form.cboGroups->count(), 1);
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(form.Command4->isEnabled());
  // There is no row to choose here; the call must do nothing, and the buttons stay off.
  form.ProgramChoice();
  EXPECT_FALSE(form.Command1->isEnabled());
}

TEST_F(softtotalinst, TheReportNamesTheListedProgram) {
  Fill();
  testsupport::TempDir pdfs;
  // Sends the printouts to a folder of this test as PDF files, for as long as env lives.
  testsupport::ScopedEnv env("ZENVOLTA_PRINTER_PDF_DIR", pdfs.path().c_str());
  frmSoftTotalInst form(context_);
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{});
  print::PrintEnv printEnv{dialog, prompt_, {}, {}};
  // The main window's Print before any program was clicked: the fill selected the first
  // program, which is printed with its count and the headings, and no unit.
  EXPECT_EQ(print::PrintWithDialog(printEnv, form), print::PrintResult::kPrinted);
  EXPECT_TRUE(prompt_.asked().empty());
  auto pages = pdftext::ReadPages(pdfs.path() / "default.1.pdf");
  ASSERT_EQ(pages.size(), 1u);
  std::string text = pdftext::PageText(pages[0]);
  EXPECT_NE(text.find("Program Title: [x] Number of registrated: 1 Computername Bruker"),
            std::string::npos)
      << text;
  // PC4 is the unit that has "[x]". Its absence shows that selecting a program does not list units
  // for the printout.
  EXPECT_EQ(text.find("PC4"), std::string::npos) << text;
  // The next checks look at the whole folder and at the same file name, so the first printout must
  // not be left behind.
  std::filesystem::remove(pdfs.path() / "default.1.pdf");

  // No program selected: the message, and nothing printed.
  form.ListView1->clearSelection();
  // The result is kPrinted although no file appears, so it does not tell whether a page came out.
  EXPECT_EQ(print::PrintWithDialog(printEnv, form), print::PrintResult::kPrinted);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Velg et program først.");
  EXPECT_TRUE(std::filesystem::is_empty(pdfs.path()));

  Select(form.ListView1, "Acme Zip");
  form.ProgramChoice();
  Select(form.ListView1, "C#");  // a keyboard move afterwards
  EXPECT_EQ(print::PrintWithDialog(printEnv, form), print::PrintResult::kPrinted);
  pages = pdftext::ReadPages(pdfs.path() / "default.1.pdf");
  ASSERT_EQ(pages.size(), 1u);
  text = pdftext::PageText(pages[0]);
  // Name and count come from the last ProgramChoice, not from the row "C#" that is selected now.
  EXPECT_NE(text.find("Program Title: Acme Zip Number of registrated: 4"), std::string::npos)
      << text;
}

TEST_F(softtotalinst, ExportsTheListsAsTheyStand) {
  Fill();
  frmSoftTotalInst form(context_);
  testsupport::TempDir out;
  int filter = 1;
  // Replaces the file dialog with a fixed answer. The name has no extension: filter 1 makes it
  // "units.csv", and filter 2 leads to the HTML writer. The variable is captured by reference, so
  // changing it below changes the next answer.
  SetFileDialogRunner([&](QWidget*, const FileDialogRequest&) {
    return std::optional<FileDialogAnswer>(
        FileDialogAnswer{(out.path() / "units").string(), filter});
  });
  std::string htmlTitle;
  // Takes the place of the HTML writer and keeps only the title it is given.
  SetListViewHtmlWriter([&](QWidget*, ReportList&, const std::string&, const std::string& title) {
    htmlTitle = title;
  });
  Select(form.ListView1, "O'Brien Tools");
  form.ProgramChoice();
  Select(form.ListView1, "C#");  // moved since: the export names the listed program
  form.ExportUnits();
  // Each field is followed by a semicolon, the last one included, lines end in CR LF, and an empty
  // line closes the file.
  EXPECT_EQ(testsupport::ReadFile(out.path() / "units.csv"),
            "Computername;User;TCP/IP Address;\r\nPC1;u1;10.0.0.1;\r\n\r\n");
  filter = 2;
  form.ExportUnits();
  EXPECT_EQ(htmlTitle, "Installed software report<br>O'Brien Tools<br>Count: 1");
  // The filter is still 2. The program list has no chosen program to name, so its title is the
  // caption alone.
  form.ExportPrograms();
  EXPECT_EQ(htmlTitle, "Installed software report");
  // Both hooks stay set beyond this test and their lambdas refer to its local variables, so they
  // are taken out before it ends.
  SetFileDialogRunner({});
  SetListViewHtmlWriter({});
}

// The ";" file is 8-bit text in the code page: a spreadsheet reads the letters of a name as
// they were, with no UTF-8 pairs in their place.
TEST_F(softtotalinst, ExportsAreWrittenInTheCodePage) {
  dbtest::Row unit = Unit(1, "PC-\u00d8st", "", ";\u00c6r\u00f8 Office\u00ae \u2013 Suite|1");
  unit["User"] = "Bj\u00f8rn";
  db_.Add("Tabell1", {unit});
  db_.Open();
  frmSoftTotalInst form(context_);
  testsupport::TempDir out;
  // Captured by reference, so the second export can be sent to another file by changing this
  // variable.
  std::string name = "programs";
  SetFileDialogRunner([&](QWidget*, const FileDialogRequest&) {
    return std::optional<FileDialogAnswer>(FileDialogAnswer{(out.path() / name).string(), 1});
  });
  form.ExportPrograms();
  // The letters keep their Unicode number as one byte, such as C6, but the dash does not: U+2013
  // is 96 in Windows code page 1252. Merely keeping the low byte would give 13, so the dash proves
  // a real conversion.
  EXPECT_EQ(testsupport::ReadFile(out.path() / "programs.csv"),
            "Program Title:;Count;\r\n\xC6r\xF8 Office\xAE \x96 Suite;1;\r\n\r\n");
  // No Select is needed before this call, since the fill has already made the first row current.
  form.ProgramChoice();
  name = "units";
  form.ExportUnits();
  EXPECT_EQ(testsupport::ReadFile(out.path() / "units.csv"),
            "Computername;User;TCP/IP Address;\r\nPC-\xD8st;Bj\xF8rn;10.0.0.1;\r\n\r\n");
  SetFileDialogRunner({});
}

// The fill ends with SortListView on the names, which sizes the columns to them: a name
// wider than the designed column is shown whole.
TEST_F(softtotalinst, AFillSizesTheColumnsToTheNames) {
  const std::string name(90, 'W');
  db_.Add("Tabell1", {Unit(1, "PC1", "", ";" + name + ";Acme")});
  db_.Open();
  frmSoftTotalInst form(context_);
  ASSERT_EQ(form.ListView1->topLevelItemCount(), 2);
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0).toStdString(), "Acme");
  EXPECT_EQ(form.ListView1->currentItem(), form.ListView1->topLevelItem(0));
  // The width is kept before resizeColumnToContents changes it below.
  const int sized = form.ListView1->columnWidth(0);
  // 6000 units at 15 to the pixel make a designed width of 400 pixels.
  EXPECT_GT(sized, 6000 / 15) << "wider than designed";
  form.ListView1->resizeColumnToContents(0);  // as the view itself measures it
  EXPECT_GE(sized, form.ListView1->columnWidth(0));
  // The next header click turns the order over, as after any SortListView.
  if (ReportList* list = forms::ListViewOf(form, "ListView1")) SortListView(*list, 0, "");
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0).toStdString(), name);
}

TEST_F(softtotalinst, LayoutFollowsTheWindow) {
  Fill();
  frmSoftTotalInst form(context_);
  form.resize(900, 600);
  // The window is never shown, and Qt holds back resize events from hidden widgets, so the layout
  // is called directly.
  form.Layout();
  // In layout units: w is 13500 - 200 = 13300 and h is 9000 - 100 = 8900. The upper list is then
  // (4450 - 300) / 15 = 276 pixels high, zvButton3 starts at 4570 / 15 = 304, and the group list
  // at 10375 / 15 = 691.
  const int w = 900 * 15 - 200;
  const int h = 600 * 15 - 100;
  EXPECT_NEAR(form.zvButton1->width(), w / 15, 1);
  EXPECT_NEAR(form.zvButton1->height(), h / 15, 1);
  EXPECT_NEAR(form.ListView1->width(), (w - 40) / 15, 1);
  EXPECT_NEAR(form.ListView1->height(), (h / 2 - 300) / 15, 1);
  EXPECT_NEAR(form.zvButton3->y(), (h / 2 - 300 + 420) / 15, 1);
  // The lower parts are stacked without gaps, so these two checks are exact and need no tolerance.
  EXPECT_EQ(form.ListView2->y(), form.zvButton3->y() + form.zvButton3->height());
  EXPECT_EQ(form.zvButton2->y(), form.ListView2->y() + form.ListView2->height());
  EXPECT_NEAR(form.cboGroups->x(), (w - 2895 - 30) / 15, 1);
  // 20 pixels are 300 units, which leaves h = 200 and a list height of 100 - 300 = -200. That step
  // is skipped, while the width of 100 units still gives zvButton1 its 6 pixels.
  form.resize(20, 20);
  form.Layout();  // negative sizes are skipped
  EXPECT_NEAR(form.zvButton1->width(), (300 - 200) / 15, 1);
}

using softtotal = SoftwareWindows;

TEST_F(softtotal, ProgramsAndTheUnitsInRange) {
  Fill();
  frmSoftTotal form(context_);
  EXPECT_EQ(Column(form.ListView1, 0), (std::vector<std::string>{"Word", "Zip"}))
      << "an empty Software3 hides the rest";
  EXPECT_EQ(Column(form.ListView1, 1), (std::vector<std::string>{"WINWORD.EXE", "ZIP.EXE"}));
  // The counts stay empty until a program is clicked, unlike in frmSoftTotalInst, where the fill
  // writes them.
  EXPECT_EQ(Column(form.ListView1, 2), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(form.ListView1->currentItem()->text(0).toStdString(), "Word");
  form.ProgramClick();
  EXPECT_EQ(Column(form.ListView2, 0), (std::vector<std::string>{"PC1", "PC10", "PC3"}));
  EXPECT_EQ(Column(form.ListView2, 2)[0], "00:01");
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(2).toStdString(), "3");
  form.ListView2->setCurrentItem(form.ListView2->topLevelItem(1));
  form.UnitListMouseUp(Qt::RightButton);
  EXPECT_EQ(menus_, (std::vector<std::string>{"40000@dbID"}));

  form.GroupChoice(form.cboGroups->findText("IT"));
  EXPECT_EQ(form.ListView2->topLevelItemCount(), 3) << "the choice waits for the next click";
  form.ProgramClick();
  // Of the IT units PC4 has no Software text, so PC3 and PC10 remain.
  EXPECT_EQ(Column(form.ListView2, 0), (std::vector<std::string>{"PC10", "PC3"}));
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(2).toStdString(), "2");
  // The shared recordset still spans the whole table: group and version bounds narrow the list,
  // not the recordset.
  EXPECT_TRUE(db::Db().rsUnits2->MoveLast().ok());
  EXPECT_EQ(std::to_string(db::Db().rsUnits2->RecordCount()),
            db_.Sql("select count(*) from Tabell1"));

  // A title gone from General: no bounds, every unit the query finds.
  testsupport::WriteFile(db_.folder() / software::kSoftInfoFile, "[General]\r\nSoftware1=Zip\r\n");
  form.HentData("WINWORD.EXE", "Word");
  EXPECT_EQ(form.ListView2->topLevelItemCount(), 2) << "IT's units with the file";
  // Both start with some text, to show that HentFileVer empties them when the title is not found.
  std::string minVer = "x", maxVer = "y";
  // Word had bounds in the former file, so the empty result also shows that the file is read again
  // at the call.
  form.HentFileVer("Word", minVer, maxVer);
  EXPECT_EQ(minVer + maxVer, "");
}

TEST_F(softtotal, AtMostAHundredProgramsSorted) {
  db_.Open();
  std::string general = "[General]\r\n", sections;
  // Counts down so that the file is in reverse order: P101 becomes Software1 and P001 becomes
  // Software101. The zeros in front make the order of the texts the same as that of the numbers.
  for (int i = 101; i >= 1; --i) {
    const std::string n = std::to_string(i);
    general +=
        "Software" + std::to_string(102 - i) + "=P" + std::string(3 - n.size(), '0') + n + "\r\n";
    sections += "[P" + std::string(3 - n.size(), '0') + n + "]\r\nProgName=P" + n + ".EXE\r\n";
  }
  testsupport::WriteFile(db_.folder() / software::kSoftInfoFile, general + sections);
  frmSoftTotal form(context_);
  const std::vector<std::string> titles = Column(form.ListView1, 0);
  // The limit cuts by the place in the file before the sorting. Sorting first would have dropped
  // P101 instead.
  ASSERT_EQ(titles.size(), 100u);
  EXPECT_EQ(titles.front(), "P002") << "P001 was the 101st";
  EXPECT_EQ(titles.back(), "P101");
  EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end()));
}

TEST_F(softtotal, LayoutFollowsTheWindow) {
  // Built without a database or a SoftInfo file: the layout does not depend on any rows.
  frmSoftTotal form(context_);
  form.resize(900, 600);
  form.Layout();
  // The same sums as in the other window: w is 13300 and h is 8900. The lower list gets 8900 -
  // 4150 - 397 - 50 = 4303 units, or 286 pixels.
  const int w = 900 * 15 - 200;
  const int h = 600 * 15 - 100;
  EXPECT_NEAR(form.zvButton1->width(), w / 15, 1);
  EXPECT_NEAR(form.ListView1->width(), (w - 20) / 15, 1);
  EXPECT_NEAR(form.ListView1->height(), (h / 2 - 300) / 15, 1);
  EXPECT_NEAR(form.ListView2->y(), (h / 2 - 300 + 420) / 15, 1);
  EXPECT_NEAR(form.ListView2->height(), (h - (h / 2 - 300) - 397 - 50) / 15, 2);
  EXPECT_NEAR(form.cboGroups->x(), (w - 2895 - 30) / 15, 1);
}

TEST_F(softtotal, PrintoutNamesTheListedProgram) {
  Fill();
  testsupport::TempDir pdfs;
  testsupport::ScopedEnv env("ZENVOLTA_PRINTER_PDF_DIR", pdfs.path().c_str());
  frmSoftTotal form(context_);
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{});
  print::PrintEnv printEnv{dialog, prompt_, {}, {}};
  // Never clicked: the selected program with an empty count.
  EXPECT_EQ(print::PrintWithDialog(printEnv, form), print::PrintResult::kPrinted);
  std::string text = pdftext::PageText(pdftext::ReadPages(pdfs.path() / "default.1.pdf")[0]);
  EXPECT_NE(text.find("Program Title: Word Number of registrated: Computername"), std::string::npos)
      << text;
  form.ProgramClick();
  // Moves the selection after the click. The printout must keep Word with its count of 3 and its
  // units, so heading and list belong together.
  Select(form.ListView1, "Zip");
  // The second printout is looked for under the same name, so the first one is removed to be sure
  // that the text read is new.
  std::filesystem::remove(pdfs.path() / "default.1.pdf");
  EXPECT_EQ(print::PrintWithDialog(printEnv, form), print::PrintResult::kPrinted);
  text = pdftext::PageText(pdftext::ReadPages(pdfs.path() / "default.1.pdf")[0]);
  EXPECT_NE(text.find("Program Title: Word Number of registrated: 3 Computername Bruker PC1 u1"),
            std::string::npos)
      << text;
}

TEST_F(softtotal, NoProgramAsksOnceACopyAndPrintsNothing) {
  frmSoftTotal form(context_);
  testsupport::TempDir pdfs;
  testsupport::ScopedEnv env("ZENVOLTA_PRINTER_PDF_DIR", pdfs.path().c_str());
  // Asks for three copies. With no program to print, the message comes once for each of them.
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{"", 3});
  print::PrintEnv printEnv{dialog, prompt_, {}, {}};
  print::PrintWithDialog(printEnv, form);
  ASSERT_EQ(prompt_.asked().size(), 3u);
  EXPECT_EQ(prompt_.asked()[0].text, "You must select a program.");
  EXPECT_TRUE(std::filesystem::is_empty(pdfs.path()));
}

// In the language of LANG: run once with LANG=nb_NO.UTF-8.
TEST_F(softtotal, BothWindowsInTheUserLanguage) {
  // SetUp forced English; dropping the override lets the language of the environment decide.
  strings::SetLanguageOverride(std::nullopt);
  const std::string lang =
      strings::CurrentLanguage() == strings::Language::kNorwegian ? "no" : "en";
  Fill();
  frmSoftTotal totals(context_);
  totals.resize(900, 560);
  totals.show();
  totals.ProgramClick();
  // The expected texts are looked up by number in the string tables, so the check holds in either
  // language.
  EXPECT_EQ(totals.zvButton1->Caption(), strings::LoadResString(strings::kManager, 1414));
  EXPECT_EQ(totals.ListView1->headerItem()->text(2).toStdString(),
            strings::LoadResString(strings::kManager, 1300));
  // Lets the pending layout and paint events run before the picture is taken.
  QApplication::processEvents();
  Shot(totals, "frmSoftTotal-" + lang);
  frmSoftTotalInst installed(context_);
  installed.resize(900, 560);
  installed.show();
  Select(installed.ListView1, "Acme Zip");
  installed.ProgramChoice();
  EXPECT_EQ(installed.Command4->text().toStdString(),
            strings::LoadResString(strings::kManager, 1459));
  QApplication::processEvents();
  Shot(installed, "frmSoftTotalInst-" + lang);
}

}  // namespace
}  // namespace manager
