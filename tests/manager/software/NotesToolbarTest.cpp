/*
 * Drives the formatting of the notes in frmLicense: the style buttons, the font and size lists and
 * the colour picker. A test selects a range in RichTextBox1, triggers a toolbar action and reads
 * the character format back from the document. The settings replace two things of the desktop, the
 * installed font families and the colour dialog, whose answer is pick_. One test also saves the
 * notes and loads them again, so the formatting has to survive as RTF in the MoreInfo column.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmLicense.h"
#include "manager/software/GroupList.h"
#include "tests/manager/software/SoftwareDb.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

class notestoolbar : public testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    software::CurrentGroupName().clear();
    context_.prompt = &prompt_;
    context_.showEditMenu = [this](QWidget* text) { editMenus_.push_back(text); };
    // A fixed set of families, so the fonts installed on the machine do not change the results.
    settings_.families = {"DejaVu Sans", "Verdana", "Liberation Serif"};
    // Stands in for the colour dialog: it records the colour and the palette it was offered and
    // answers with pick_. The member is read at the time of the call, so a test may change the
    // answer after the form is built.
    settings_.pickColor = [this](QWidget*, std::int32_t initial,
                                 const std::vector<std::int32_t>& palette) {
      initials_.push_back(initial);
      palette_ = palette;
      return pick_;
    };
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  // Selects characters [from, to) of the notes.
  static void Select(frmLicense& form, int from, int to) {
    // The cursor is a copy. The first position becomes the anchor, the second extends the
    // selection, and the editor sees neither until setTextCursor. Equal positions give a bare
    // cursor with nothing selected.
    QTextCursor c(form.RichTextBox1->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    form.RichTextBox1->setTextCursor(c);
  }
  // Qt's charFormat describes the character before the cursor, hence the + 1: for character 8 the
  // cursor goes to 9. A cursor of its own leaves the selection in the editor alone.
  static QTextCharFormat FormatAt(frmLicense& form, int position) {
    QTextCursor c(form.RichTextBox1->document());
    c.setPosition(position + 1);
    return c.charFormat();
  }
  void Open() {
    db_.Add("License", {{{"lGUID", "{A}"}, {"DisplayName", "Alpha"}}});
    db_.Open();
  }

  swtest::SoftwareDb db_;
  ui::ScriptedPrompt prompt_;
  SoftwareWindowContext context_;
  NotesToolbarSettings settings_;
  std::vector<QWidget*> editMenus_;
  std::vector<std::int32_t> initials_;
  std::vector<std::int32_t> palette_;
  // -1 is a cancelled dialog. Other values carry red in the lowest byte, so 0x0000FF is red and
  // 0x00FF00 is green.
  std::int32_t pick_ = -1;
};

TEST_F(notestoolbar, SetUpListsTheSizesAndChoosesTheFontWhenListed) {
  frmLicense form(context_, settings_);
  ASSERT_EQ(form.ComboFontSize->count(), 16);
  EXPECT_EQ(form.ComboFontSize->itemText(15).toStdString(), "72");
  EXPECT_EQ(form.ComboFontSize->currentText().toStdString(), "10");
  EXPECT_EQ(form.ComboFont->currentText().toStdString(), "Verdana");
  EXPECT_EQ(form.ComboFont->itemText(0).toStdString(), "DejaVu Sans") << "the list sorts itself";
  EXPECT_EQ(form.Toolbar().BarColor(), QColor(255, 0, 0)) << "red before the first refresh";
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(form.zvButton8[static_cast<std::size_t>(i)]->Checked());
  NotesToolbarSettings without = settings_;
  without.families = {"DejaVu Sans", "Verdana Pro"};  // an alias is not the family
  frmLicense other(context_, without);
  // Without an exact "Verdana" in the list nothing is chosen, instead of the nearest name.
  EXPECT_EQ(other.ComboFont->currentIndex(), -1);
}

TEST_F(notestoolbar, StylesFlipAndTheRefreshFollowsTheSelection) {
  frmLicense form(context_, settings_);
  form.RichTextBox1->setPlainText("plain italic");
  // Characters 6 to 11 are the word "italic". Button 0 sets italic, button 2 bold, and button 3
  // opens the colour picker.
  Select(form, 6, 12);
  form.Toolbar().ButtonClick(0);
  EXPECT_TRUE(FormatAt(form, 8).fontItalic());
  EXPECT_TRUE(form.zvButton8[0]->Checked());
  // Partly italic: the whole selection becomes italic, the button flips again.
  Select(form, 0, 12);
  form.Toolbar().Refresh(false);
  EXPECT_FALSE(form.zvButton8[0]->Checked()) << "mixed: not pressed";
  // A mixed selection shows as not pressed, so the flip means "on" and the plain characters turn
  // italic along with the rest.
  form.Toolbar().ButtonClick(0);
  EXPECT_TRUE(FormatAt(form, 0).fontItalic());
  EXPECT_TRUE(form.zvButton8[0]->Checked());
  form.Toolbar().ButtonClick(2);
  EXPECT_EQ(FormatAt(form, 3).fontWeight(), QFont::Bold);
  form.Toolbar().ButtonClick(2);
  EXPECT_NE(FormatAt(form, 3).fontWeight(), QFont::Bold);

  // 9.75 points: a click shows 9.75, a key 10.
  QTextCharFormat small;
  // Only the size is set in this format, so merging it leaves the bold and italic of the
  // characters as they are.
  small.setFontPointSize(9.75);
  Select(form, 0, 5);
  form.RichTextBox1->mergeCurrentCharFormat(small);
  Select(form, 2, 2);
  form.Toolbar().Refresh(false);
  EXPECT_EQ(form.ComboFontSize->currentText().toStdString(), "9.75");
  // The argument tells a key press (true) from a click (false). The text itself stays at 9.75
  // points; only the size shown is rounded.
  form.Toolbar().Refresh(true);
  EXPECT_EQ(form.ComboFontSize->currentText().toStdString(), "10");
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // The decimal sign follows the language at the time of the refresh, so the same 9.75 now reads
  // with a comma.
  form.Toolbar().Refresh(false);
  EXPECT_EQ(form.ComboFontSize->currentText().toStdString(), "9,75");
}

TEST_F(notestoolbar, SizesOnlyFromTheListAndColoursOnlyPicked) {
  frmLicense form(context_, settings_);
  form.RichTextBox1->setPlainText("sized text");
  Select(form, 0, 5);
  // 13 is not an entry of the list, so Return must leave the text unchanged.
  form.ComboFontSize->lineEdit()->setText("13");
  QTest::keyClick(form.ComboFontSize->lineEdit(), Qt::Key_Return);
  EXPECT_NE(FormatAt(form, 1).fontPointSize(), 13);
  form.ComboFontSize->setCurrentIndex(form.ComboFontSize->findText("14"));
  // In Qt, setCurrentIndex does not emit activated, which stands for a choice by the user. The
  // signal is therefore sent by hand.
  emit form.ComboFontSize->activated(form.ComboFontSize->findText("14"));
  EXPECT_EQ(FormatAt(form, 1).fontPointSize(), 14);

  // A cancel changes nothing; the picker offers 32 greys.
  pick_ = -1;
  form.Toolbar().ButtonClick(3);
  EXPECT_EQ(form.Toolbar().BarColor(), QColor(255, 0, 0));
  // The dialog is offered the colour of the bar as its starting point: QColor(255, 0, 0) becomes
  // 0x0000FF.
  EXPECT_EQ(initials_, (std::vector<std::int32_t>{0x0000FF}));
  ASSERT_EQ(palette_.size(), 32u);
  EXPECT_EQ(palette_[0], 0);
  // The last of 32 greys has the same value in all three bytes: 31 steps of 8 make 248.
  EXPECT_EQ(palette_[31], 248 | 248 << 8 | 248 << 16);
  // NoBrush means that the characters have no colour of their own, so the cancel did not write the
  // starting red into them.
  EXPECT_EQ(FormatAt(form, 1).foreground().style(), Qt::NoBrush);
  pick_ = 0x00FF00;  // green
  form.Toolbar().ButtonClick(3);
  EXPECT_EQ(form.Toolbar().BarColor(), QColor(0, 255, 0));
  EXPECT_EQ(FormatAt(form, 1).foreground().color(), QColor(0, 255, 0));
  EXPECT_FALSE(form.zvButton8[3]->Checked()) << "only 0 to 2 flip";
}

TEST_F(notestoolbar, TheRightButtonOpensTheEditMenu) {
  frmLicense form(context_, settings_);
  QMouseEvent left(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
  // In a Qt text editor the mouse events arrive at the viewport, not at the editor. The menu
  // callback must still be handed the editor itself.
  QApplication::sendEvent(form.RichTextBox1->viewport(), &left);
  EXPECT_TRUE(editMenus_.empty());
  QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form.RichTextBox1->viewport(), &right);
  EXPECT_EQ(editMenus_, (std::vector<QWidget*>{form.RichTextBox1}));
}

TEST_F(notestoolbar, FormattingIsSavedAsRtfAndComesBack) {
  Open();
  frmLicense form(context_, settings_);
  form.LoadAgreement("@guid{A}");
  form.RichTextBox1->setPlainText("bold red big");
  // The plain text is saved and loaded first, so that the bold that follows is the only difference
  // from the stored notes.
  ASSERT_TRUE(form.SaveAgreement());
  form.LoadAgreement("@guid{A}");
  EXPECT_FALSE(form.zvButton1 == nullptr);
  // A bold-only change is a change of the notes, and is saved.
  Select(form, 0, 4);
  form.Toolbar().ButtonClick(2);
  EXPECT_TRUE(form.CheckDataChange());
  Select(form, 5, 8);
  pick_ = 0x0000FF;
  form.Toolbar().ButtonClick(3);
  Select(form, 9, 12);
  emit form.ComboFontSize->activated(form.ComboFontSize->findText("18"));
  ASSERT_TRUE(form.SaveAgreement());
  const std::string stored = db_.Sql("select MoreInfo from License where lGUID='{A}'");
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the RTF mark.
  EXPECT_EQ(stored.rfind("{\\rtf", 0), 0u) << stored;
  // The form is emptied in between, so the formats checked below come from the database and are
  // not left over in the editor.
  form.NewAgreement();
  form.LoadAgreement("@guid{A}");
  EXPECT_EQ(form.RichTextBox1->toPlainText().toStdString(), "bold red big");
  EXPECT_EQ(FormatAt(form, 1).fontWeight(), QFont::Bold);
  // Character 6 lies in "red", outside the bold range 0 to 4, so the bold must not run on into the
  // next word.
  EXPECT_NE(FormatAt(form, 6).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(form, 6).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatAt(form, 10).fontPointSize(), 18);
  EXPECT_FALSE(form.NotesReadOnly());

  // What the office suite reads of it: the typed text.
  const std::string rtfFile = (db_.folder() / "notes.rtf").string();
  testsupport::WriteFile(rtfFile, stored);
  // This part is skipped on machines where the command is not found.
  if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
    // A profile inside the test folder keeps the conversion apart from the user's own settings.
    const std::string profile = "file://" + (db_.folder() / "profile").string();
    testsupport::RunCommand("cd '" + db_.folder().string() +
                            "' && soffice -env:UserInstallation=" + profile +
                            " --headless --convert-to txt:Text notes.rtf >/dev/null 2>&1");
    std::string text = testsupport::ReadFile(db_.folder() / "notes.txt");
    // The converter may put a byte order mark in front and line ends behind. Both are removed
    // before the texts are compared.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(text, "bold red big");
  }
}

TEST_F(notestoolbar, Screens) {
  strings::SetLanguageOverride(std::nullopt);
  Open();
  frmLicense form(context_, settings_);
  form.resize(1000, 700);
  form.show();
  form.LoadAgreement("@guid{A}");
  form.RichTextBox1->setPlainText("Renewal every March. Keys in the safe.");
  // The ranges are "Renewal" (0 to 7), "Keys" (21 to 25) and "in the safe." (26 to 38), so one
  // picture shows bold, a dark red and italic.
  Select(form, 0, 7);
  form.Toolbar().ButtonClick(2);
  Select(form, 21, 25);
  pick_ = 0x0000C0;
  form.Toolbar().ButtonClick(3);
  Select(form, 26, 38);
  form.Toolbar().ButtonClick(0);
  // Brings the toolbar in line with the last selection before the picture is taken.
  form.Toolbar().Refresh(false);
  QApplication::processEvents();
  if (const char* dir = std::getenv("LT_SCREENSHOT_DIR")) {
    const bool no = strings::CurrentLanguage() == strings::Language::kNorwegian;
    form.grab().save(QString::fromStdString(std::string(dir) + "/frmLicense-notes-" +
                                            (no ? "no" : "en") + ".png"));
  }
}

}  // namespace
}  // namespace manager
