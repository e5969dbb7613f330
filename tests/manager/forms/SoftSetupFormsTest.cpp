/*
 * Runs the software inventory setup window and its program dialog on ini files in a temporary
 * folder. Load() fills the list, the dialog hands a finished program to StoreProgram() through a
 * callback, and Apply() writes the list back in the order shown. The tests compare the resulting
 * file text exactly where order and numbering matter, and check that a refused write changes
 * nothing. Messages and their answers go through the fixture's scripted prompt.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "common/software/SoftInfo.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmAddSW.h"
#include "manager/forms/frmSoftSetup.h"
#include "tests/support/TestSupport.h"

namespace manager {
namespace {

// The entries are deliberately not in alphabetical order, so file order and sorted order can be
// told apart. Word has both versions, Zip neither and Acme only a minimum.
const char kThree[] =
    "[General]\r\nScanInstSW=1\r\nSoftware1=Word\r\nSoftware2=Zip\r\nSoftware3=Acme\r\n"
    "[Word]\r\nProgName=WINWORD.EXE\r\nMinVer=8.0.0\r\nMaxVer=9.0.5\r\n"
    "[Zip]\r\nProgName=ZIP.EXE\r\nMinVer=\r\nMaxVer=\r\n"
    "[Acme]\r\nProgName=ACME.EXE\r\nMinVer=1.0.0\r\nMaxVer=\r\n";

class softsetup : public testing::Test {
 protected:
  void SetUp() override { strings::SetLanguageOverride(strings::Language::kEnglish); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // Saves a grab where LT_SCREENSHOT_DIR asks for it.
  static void Shot(QWidget& w, const std::string& name) {
    // The result of save() is not checked, so a folder that can't be written to does not fail a
    // test.
    if (const char* dir = std::getenv("LT_SCREENSHOT_DIR")) {
      w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
  }
  std::filesystem::path Ini() const { return dir_.path() / software::kSoftInfoFile; }
  testsupport::TempDir dir_;
  ui::ScriptedPrompt prompt_;
};

TEST_F(softsetup, NoDatabaseShowsTheMessage) {
  // The empty path stands for having no database selected; Load() then reports it and returns
  // false.
  frmSoftSetup form("", prompt_);
  EXPECT_FALSE(form.Load());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Select a database file first.");
}

TEST_F(softsetup, ListsTheFileAndWritesItBack) {
  testsupport::WriteFile(Ini(), kThree);
  frmSoftSetup form(dir_.path(), prompt_);
  ASSERT_TRUE(form.Load());
  EXPECT_EQ(form.windowTitle().toStdString(), "Software Inventory Setup");
  EXPECT_TRUE(form.Check1->isChecked()) << "no LUMITAX.INI: on, as the agents read it";
  EXPECT_TRUE(form.Check2->isChecked());
  ASSERT_EQ(form.ListView1->topLevelItemCount(), 3);
  // Row 0 is Word, the first entry of the file, and column 3 holds its maximum version.
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(3).toStdString(), "9.0.5");
  EXPECT_EQ(form.ListView1->headerItem()->text(1).toStdString(), "Program file:");

  // The dialog adds a program with the version 5.0.12 and changes Zip.
  frmAddSW add([&](const software::ProgramDefinition& p) { form.StoreProgram(p); }, prompt_);
  EXPECT_FALSE(add.Text3->isEnabled());
  add.Text1->setText("New");
  add.Text2->setText("NEW.EXE");
  add.Check1->setChecked(true);
  EXPECT_TRUE(add.Text3->isEnabled());
  add.Text3->setText("5");
  // Text4 between these two is left alone and counts as 0, giving 5.0.12. The maximum has only its
  // first part set, so 6 becomes 6.0.0 in the file checked below.
  add.Text5->setText("12");
  add.Text6->setText("6");
  EXPECT_TRUE(add.Ok());
  frmAddSW change([&](const software::ProgramDefinition& p) { form.StoreProgram(p); }, prompt_);
  change.Fill({"Zip", "ZIP.EXE", "", ""});
  // Empty versions leave the box unticked, so Zip is written back without limits.
  EXPECT_FALSE(change.Check1->isChecked());
  change.Text2->setText("ZIP32.EXE");
  EXPECT_TRUE(change.Ok());
  // Three rows plus New make four: Zip keeps its title, so storing it replaces its row instead of
  // adding a fifth.
  ASSERT_EQ(form.ListView1->topLevelItemCount(), 4);

  // Delete asks with the fixed texts; Cancel keeps the row.
  form.ListView1->setCurrentItem(form.ListView1->topLevelItem(2));
  // Replacing the whole prompt sets the two answers in order and starts a new record, so
  // asked()[0] below is the first delete question. The window sees the change because it works on
  // this same object.
  prompt_ = ui::ScriptedPrompt({ui::kVbCancel, ui::kVbOk});
  form.DeleteSelected();
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 4);
  form.DeleteSelected();
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 3);
  EXPECT_EQ(prompt_.asked()[0].text, "Slette Acme");
  EXPECT_EQ(prompt_.asked()[0].title, "Slette Program?");

  // This switch ends up in the agents' ini file, read back at the end; ScanInstSW in the program
  // list stays 1.
  form.Check1->setChecked(false);
  ASSERT_TRUE(form.Apply());
  // With Acme gone its section disappears and New moves up to Software3, leaving no gap in the
  // numbering.
  EXPECT_EQ(testsupport::ReadFile(Ini()),
            "[General]\r\nScanInstSW=1\r\nSoftware1=Word\r\nSoftware2=Zip\r\nSoftware3=New\r\n"
            "[Word]\r\nProgName=WINWORD.EXE\r\nMinVer=8.0.0\r\nMaxVer=9.0.5\r\n"
            "[Zip]\r\nProgName=ZIP32.EXE\r\nMinVer=\r\nMaxVer=\r\n"
            "[New]\r\nProgName=NEW.EXE\r\nMinVer=5.0.12\r\nMaxVer=6.0.0\r\n");
  EXPECT_FALSE(software::ReadSoftInfoSwitch(dir_.path() / software::kAgentIniFile));
}

// A click on a column header sorts by it, each further click the other way; the write numbers
// the programs in the order shown. Every row carries the window's program icon.
TEST_F(softsetup, AHeaderClickSortsAndTheWriteKeepsThatOrder) {
  testsupport::WriteFile(Ini(), kThree);
  frmSoftSetup form(dir_.path(), prompt_);
  ASSERT_TRUE(form.Load());
  form.resize(8100 / 15, 5160 / 15);
  form.show();
  // The clicks below are aimed by header geometry, so the window has to be laid out first.
  QApplication::processEvents();
  const auto titles = [&form] {
    std::string out;
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
      out += form.ListView1->topLevelItem(i)->text(0).toStdString() + " ";
    return out;
  };
  for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
    EXPECT_FALSE(form.ListView1->topLevelItem(i)->icon(0).isNull()) << i;
  QHeaderView* header = form.ListView1->header();
  ASSERT_TRUE(header->sectionsClickable());
  // Aims 10 pixels right of the column's left edge, because a press on the border itself would
  // grab the resize handle.
  const auto click = [header](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
  };
  click(0);
  EXPECT_EQ(titles(), "Zip Word Acme ") << "a new list is ascending, so the first click reverses";
  click(0);
  EXPECT_EQ(titles(), "Acme Word Zip ");
  // The direction carries over between columns: after descending and ascending on column 0, this
  // third click is descending again, so ZIP.EXE comes before WINWORD.EXE and ACME.EXE.
  click(1);  // by file name
  EXPECT_EQ(titles(), "Zip Word Acme ");
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(software::ReadSoftInfo(Ini()).programs.size(), 3u);
  EXPECT_NE(
      testsupport::ReadFile(Ini()).find("Software1=Zip\r\nSoftware2=Word\r\nSoftware3=Acme\r\n"),
      std::string::npos)
      << testsupport::ReadFile(Ini());
}

TEST_F(softsetup, TheDialogRefusesMissingOrBadTitles) {
  std::vector<software::ProgramDefinition> stored;
  frmAddSW add([&](const software::ProgramDefinition& p) { stored.push_back(p); }, prompt_);
  add.Text1->setText("Only title");
  EXPECT_FALSE(add.Ok());
  // The title becomes a section name in the ini file, where a "]" would end the header early.
  add.Text1->setText("Bad]title");
  add.Text2->setText("x.exe");
  EXPECT_FALSE(add.Ok());
  EXPECT_TRUE(stored.empty());
  // One message for each refusal, the missing file name and then the bad title.
  ASSERT_EQ(prompt_.asked().size(), 2u);
  EXPECT_EQ(prompt_.asked()[0].text, "Specify Program Title and og Program file.");
}

TEST_F(softsetup, AFailedWriteKeepsTheWindowAndTheFiles) {
  testsupport::WriteFile(Ini(), kThree);
  frmSoftSetup form(dir_.path(), prompt_);
  ASSERT_TRUE(form.Load());
  // Calling StoreProgram() directly bypasses the dialog's title check, which leaves Apply() to
  // refuse the entry.
  form.StoreProgram({"A]B", "x.exe", "", ""});  // as a hand-edited list could hold
  EXPECT_FALSE(form.Apply());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(testsupport::ReadFile(Ini()), kThree);
  // The agents' ini file must not appear either: a refused program list leaves both files as they
  // were.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / software::kAgentIniFile));
}

TEST_F(softsetup, BothWindowsInBothLanguages) {
  testsupport::WriteFile(Ini(), kThree);
  struct Case {
    strings::Language language;
    const char* suffix;
    std::string caption, check, add;
  };
  const Case cases[] = {
      {strings::Language::kEnglish, "en", "Software Inventory Setup", "Activate Software Inventory",
       "Add program"},
      {strings::Language::kNorwegian, "no", "Oppsett av programvareinventar",
       "Aktiver programvareinventar", "Legg til program"},
  };
  for (const Case& c : cases) {
    strings::SetLanguageOverride(c.language);
    frmSoftSetup form(dir_.path(), prompt_);
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
    EXPECT_EQ(form.Check1->text().toStdString(), c.check);
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    form.show();
    Shot(form, std::string("frmSoftSetup-") + c.suffix);
    // The empty callback is never reached, as Ok() is not called on this dialog.
    frmAddSW add({}, prompt_);
    add.Fill({"Word", "WINWORD.EXE", "8.0.0", "9.0.5"});
    EXPECT_EQ(add.windowTitle().toStdString(), c.add);
    EXPECT_TRUE(add.Text3->isEnabled());
    // Text6 to Text8 hold the parts of the maximum version, so 9.0.5 puts 5 in the last one.
    EXPECT_EQ(add.Text8->text().toStdString(), "5");
    add.show();
    Shot(add, std::string("frmAddSW-") + c.suffix);
  }
}

}  // namespace
}  // namespace manager
