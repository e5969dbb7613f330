/*
 * Exercises frmLicense against a scratch database: the form lists the License table, loads one row
 * into its boxes by an "@guid" key, and writes the boxes back with SaveAgreement. Most tests call
 * Fill to seed two agreements and one group, and only then construct the form. Results are read
 * both from the widgets and by SQL, so a save is checked on either side. Messages and menu
 * requests land in fixture members instead of on the screen. The group name and the language
 * override outlive a test, so SetUp and TearDown reset them.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmLicense.h"
#include "manager/software/GroupList.h"
#include "tests/manager/software/SoftwareDb.h"
#include "tests/support/ChildProcess.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

// Gives the texts in display order, so comparing the result covers the sorting as well as the
// contents.
std::vector<std::string> Column(const QTreeWidget* view, int column) {
  std::vector<std::string> out;
  for (int i = 0; i < view->topLevelItemCount(); ++i) {
    out.push_back(view->topLevelItem(i)->text(column).toStdString());
  }
  return out;
}

class license : public testing::Test {
 protected:
  void SetUp() override {
    // Captions are compared with English texts, so the language of the machine must not decide
    // them.
    strings::SetLanguageOverride(strings::Language::kEnglish);
    software::CurrentGroupName().clear();
    context_.prompt = &prompt_;
    context_.showLicenseMenu = [this] { ++menus_; };
  }
  void TearDown() override {
    software::CurrentGroupName().clear();
    strings::SetLanguageOverride(std::nullopt);
  }
  // Runs before the form is built, because the form fills its list in the constructor. Beta Tools
  // leaves out the number, the vendor and the notes, which gives the tests a row with missing
  // columns.
  void Fill() {
    db_.Add("Groups", {{{"gGUID", "{S}"}, {"Name", "Sales"}}});
    db_.Add("License", {{{"lGUID", "{A}"},
                         {"DisplayName", "Alpha Office"},
                         {"Number", "A-1"},
                         {"Vendor", "Acme\r\nMain Street 1\r\nTown"},
                         {"ExpirationDate", "2030-01-01"},
                         {"MoreInfo", "Alpha notes"}},
                        {{"lGUID", "{B}"}, {"DisplayName", "Beta Tools"}}});
    db_.Open();
  }
  // Finds a row by the key kept in its item data, for example "@guid{B}" for the id {B}. The
  // visible name would not do, since a saved agreement may have an empty one. The result is null
  // when no row has the key, so a caller checks it first.
  QTreeWidgetItem* Row(frmLicense& form, const std::string& guid) {
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = form.ListView1->topLevelItem(i);
      if (item->data(0, Qt::UserRole + 1).toString().toStdString() == "@guid" + guid) return item;
    }
    return nullptr;
  }
  // The enabled state of this button is what the tests read as "there is something to save".
  bool SaveEnabled(const frmLicense& form) const { return form.zvButtonMenu[1]->isEnabled(); }

  swtest::SoftwareDb db_;
  ui::ScriptedPrompt prompt_;
  // Points at prompt_ and holds a lambda over the fixture. The forms are locals of the test
  // bodies, so they are gone before these members are.
  SoftwareWindowContext context_;
  int menus_ = 0;
};

TEST_F(license, TheWindowsAreRegisteredByName) {
  ctlhost::FormRegistry forms;
  RegisterSoftTotalForms(forms, [this] { return context_; });
  RegisterLicenseForm(forms, [this] { return context_; });
  EXPECT_NE(dynamic_cast<frmLicense*>(forms.Get("frmLicense")), nullptr);
  for (const char* name : {"frmSoftTotal", "frmSoftTotalInst"}) {
    EXPECT_NE(dynamic_cast<print::Printable*>(forms.Get(name)), nullptr) << name;
    EXPECT_TRUE(forms.IsFormLoaded(name));
  }
}

TEST_F(license, WithoutADatabaseTheListsAreEmpty) {
  frmLicense form(context_);
  EXPECT_EQ(form.cboGroups->count(), 1);
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
  form.ListMouseUp(Qt::RightButton, {5, 5});
  EXPECT_EQ(menus_, 0) << "no menu on an empty list";
}

TEST_F(license, ListsAndLoadsTheAgreements) {
  Fill();
  frmLicense form(context_);
  EXPECT_EQ(form.zvButton1->Caption(), "License Agreements");
  EXPECT_EQ(form.ListView1->headerItem()->text(1).toStdString(), "Agreement No.");
  EXPECT_EQ(Column(form.ListView1, 0), (std::vector<std::string>{"Alpha Office", "Beta Tools"}));
  // The list stops at the first line break of a vendor, and the vendor missing from Beta Tools
  // becomes an empty text.
  EXPECT_EQ(Column(form.ListView1, 2), (std::vector<std::string>{"Acme", ""})) << "first line";
  EXPECT_EQ(form.ListView1->currentItem(), nullptr);
  EXPECT_FALSE(SaveEnabled(form));
  form.LoadAgreement("@guid{A}");
  EXPECT_EQ(form.Text(5), "Acme\r\nMain Street 1\r\nTown");
  EXPECT_EQ(form.RichTextBox1->toPlainText().toStdString(), "Alpha notes");
  EXPECT_FALSE(SaveEnabled(form));
  EXPECT_FALSE(form.CheckDataChange());
  // The text is set on the widget itself, so the form learns of it through the widget's signal and
  // not through a call such as SetText.
  qobject_cast<QLineEdit*>(form.Box(1))->setText("A-2");
  EXPECT_TRUE(SaveEnabled(form));
  ASSERT_TRUE(form.SaveAgreement());
  // Here the two signs part: the button goes off with the save while CheckDataChange still answers
  // true. A true answer is therefore no proof of unsaved text.
  EXPECT_FALSE(SaveEnabled(form));
  EXPECT_TRUE(form.CheckDataChange()) << "the marks stay until the next load";
  EXPECT_EQ(db_.Sql("select Number || '|' || Vendor from License where lGUID='{A}'"),
            "A-2|Acme\r\nMain Street 1\r\nTown");
  EXPECT_EQ(Column(form.ListView1, 1)[0], "A-2");
  form.NewAgreement();
  EXPECT_FALSE(form.ExistingRecord());
  EXPECT_EQ(form.Text(0), "");

  // The group list carries the group only.
  form.GroupChoice(form.cboGroups->findText("Sales"));
  EXPECT_EQ(software::CurrentGroupName(), "Sales");
  // Neither agreement has a group, yet both stay listed: the choice is stored for other windows
  // and does not filter this one.
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 2);
}

TEST_F(license, ANewAgreementIsOneRowAndOnlyTheTypedColumns) {
  Fill();
  frmLicense form(context_);
  form.NewAgreement();
  form.SetText(5, "Only Vendor");
  ASSERT_TRUE(form.SaveAgreement());
  ASSERT_EQ(form.ListView1->topLevelItemCount(), 3);
  EXPECT_EQ(form.ListView1->currentItem()->text(2).toStdString(), "Only Vendor");
  EXPECT_EQ(form.ListView1->currentItem()->text(0).toStdString(), "");
  // The first save inserted the row and made it current. This second one has to update that same
  // row, so the list and the table stay at three instead of growing to four.
  form.SetText(0, "Gamma");
  ASSERT_TRUE(form.SaveAgreement());
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 3);
  EXPECT_EQ(db_.Sql("select count(*) from License"), "3");
  // Columns nobody typed in stay NULL instead of becoming empty texts. Each "is null" yields 1 and
  // the columns are joined with "|", hence "Gamma|1|1|1".
  EXPECT_EQ(
      db_.Sql("select DisplayName, Number is null, LicenseKeys is null, MoreInfo is null from "
              "License where Vendor='Only Vendor'"),
      "Gamma|1|1|1");
}

TEST_F(license, TheRightClickDeletesTheRowClicked) {
  Fill();
  frmLicense form(context_);
  // The click position comes from visualItemRect, which needs a view that has been laid out. So
  // the form is sized and shown, and the pending events are processed first.
  form.resize(1000, 700);
  form.show();
  QApplication::processEvents();
  // {A} is loaded on purpose while the click will land on {B}. The right click must move the
  // current record to the clicked row, or DeleteRecord would remove the agreement that happened to
  // be loaded.
  form.LoadAgreement("@guid{A}");
  QTreeWidgetItem* beta = Row(form, "{B}");
  ASSERT_NE(beta, nullptr);
  const QPoint at = form.ListView1->visualItemRect(beta).center();
  form.ListMouseUp(Qt::LeftButton, at);
  EXPECT_EQ(menus_, 0);
  form.ListMouseUp(Qt::RightButton, at);
  EXPECT_EQ(menus_, 1);
  EXPECT_EQ(form.CurrentGUID(), "{B}");
  ASSERT_TRUE(form.DeleteRecord());
  EXPECT_EQ(db_.Sql("select lGUID from License"), "{A}");
  EXPECT_EQ(Column(form.ListView1, 0), (std::vector<std::string>{"Alpha Office"}));
  EXPECT_FALSE(form.ExistingRecord());
  EXPECT_EQ(form.Text(0), "");
  // After the delete the form stands at a new, empty record, so this save inserts a row: Alpha
  // Office and After make two. Had the form kept {B}, the save would aim at a row that is gone.
  form.SetText(0, "After");
  ASSERT_TRUE(form.SaveAgreement());
  EXPECT_EQ(db_.Sql("select count(*) from License"), "2");
}

TEST_F(license, AFailedSaveShowsTheEngineAndKeepsTheRow) {
  Fill();
  frmLicense form(context_);
  form.LoadAgreement("@guid{A}");
  // One character more than the column takes. The box of several lines lets it through, so the
  // refusal comes from the database and reaches the user as a critical message.
  form.SetText(5, std::string(256, 'v'));
  EXPECT_FALSE(form.SaveAgreement());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbCritical);
  // The text is still unsaved after the failure, so the button stays on for another try.
  EXPECT_TRUE(SaveEnabled(form));
  EXPECT_TRUE(form.CheckDataChange());
  EXPECT_EQ(db_.Sql("select Vendor from License where lGUID='{A}'"),
            "Acme\r\nMain Street 1\r\nTown");
  // A one-line box takes no more than the column.
  qobject_cast<QLineEdit*>(form.Box(0))->setText(QString(300, u'n'));
  EXPECT_EQ(form.Text(0).size(), 255u);

  // Another writer holds the file.
  form.SetText(5, "Locked out");
  sqlite3* h = nullptr;
  // The first function opens its own connection and takes the write lock at once with BEGIN
  // IMMEDIATE; the UPDATE with WHERE 0 changes no row. The second function rolls back, which frees
  // the lock again.
  testsupport::Child other(
      [this, &h] {
        if (sqlite3_open(db_.path().c_str(), &h) != SQLITE_OK) return false;
        return sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE Groups SET Name='x' WHERE 0", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
      },
      [&h] { sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr); });
  // Without the lock in place the next save would go through, so the test stops here if it was not
  // obtained.
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(form.SaveAgreement());
  EXPECT_EQ(prompt_.asked().size(), 2u);
  EXPECT_TRUE(SaveEnabled(form));
  other.Release();
  EXPECT_EQ(db_.Sql("select Vendor from License where lGUID='{A}'"),
            "Acme\r\nMain Street 1\r\nTown");
}

// The Tab key walks the fields as they are read, the boxes of several lines included, then
// the font and size lists, the notes, the list and the group list.
TEST_F(license, TabWalksTheFieldsThenTheNotesTheListAndTheGroups) {
  Fill();
  frmLicense form(context_);
  // The layout counts 15 units to a pixel, so this is 800 by 600 pixels.
  form.resize(12000 / 15, 9000 / 15);
  form.show();
  form.activateWindow();
  // Qt gives the keyboard focus only to widgets of the active window, so the walk cannot start
  // earlier.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const std::vector<QWidget*> order = {form.txtCustom[0], form.txtCustom[1],  form.txtCustom[2],
                                       form.txtCustom[5], form.txtCustom[6],  form.txtCustom[7],
                                       form.ComboFont,    form.ComboFontSize, form.RichTextBox1,
                                       form.ListView1,    form.cboGroups};
  form.txtCustom[0]->setFocus();
  QApplication::processEvents();
  // An editable list's own line takes the focus for it.
  const auto owner = [&order](QWidget* w) {
    for (QWidget* o : order)
      if (w == o || (w != nullptr && o->isAncestorOf(w))) return o;
    return w;
  };
  ASSERT_EQ(owner(QApplication::focusWidget()), order[0]);
  for (std::size_t i = 1; i < order.size(); ++i) {
    // The key goes to whatever holds the focus, not to order[i - 1]. A field that keeps the Tab
    // therefore shows in the later steps too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(owner(QApplication::focusWidget()), order[i]) << "Tab " << i;
  }
  EXPECT_EQ(form.txtCustom[2]->property("plainText").toString(), "") << "no tab typed";
}

TEST_F(license, LayoutAndScreens) {
  strings::SetLanguageOverride(std::nullopt);
  Fill();
  frmLicense form(context_);
  form.resize(1000, 700);
  form.show();
  QApplication::processEvents();
  // In layout units: w is 15000 - 200 = 14800 and h is 10500 - 100 = 10400. The list height is
  // then 10400 / 3 / 15 = 231 pixels, and picValues starts at (3466 + 420) / 15 = 259.
  // Whole-number division drops fractions, so the checks allow a pixel or two.
  const int w = 1000 * 15 - 200;
  const int h = 700 * 15 - 100;
  EXPECT_NEAR(form.ListView1->height(), h / 3 / 15, 1);
  EXPECT_NEAR(form.picValues->y(), (h / 3 + 420) / 15, 1);
  EXPECT_NEAR(form.picValues->width(), (w - 20) / 15, 1);
  EXPECT_NEAR(form.Box(0)->width(), (w - 20) / 4 / 15, 1);
  EXPECT_NEAR(form.Box(5)->x() + form.Box(5)->width(), (w - 20 - 500) / 15, 2);
  form.LoadAgreement("@guid{A}");
  if (const char* dir = std::getenv("LT_SCREENSHOT_DIR")) {
    const bool no = strings::CurrentLanguage() == strings::Language::kNorwegian;
    form.grab().save(
        QString::fromStdString(std::string(dir) + "/frmLicense-" + (no ? "no" : "en") + ".png"));
  }
  const QRect list = form.ListView1->geometry();
  // Far too small for the whole layout. The width is 600 units, and less 200 that leaves 400, or
  // 26 pixels for zvButton1.
  form.resize(40, 30);
  QApplication::processEvents();
  EXPECT_NEAR(form.zvButton1->width(), (600 - 200) / 15, 1) << "the steps that fit still run";
  EXPECT_NE(form.ListView1->geometry(), list);
}

}  // namespace
}  // namespace manager
