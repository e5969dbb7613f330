/*
 * Checks the grey hint shown in an empty search box. The box is a plain line edit to which the
 * hint code is attached, and focus events are sent straight to it, so no window has to be shown. A
 * marker tells whether the text counts as the hint (-1) or as the user's own (0), and this decides
 * whether entering the box empties it or selects the text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "common/strings/StringTables.h"
#include "manager/shell/m_CueText.h"

namespace {

class cuetext : public testing::Test {
 protected:
  void SetUp() override { manager::AttachCueText(box_); }
  void Focus(bool in) {
    // Sent directly, the event reaches the attached code without the box having to be the real
    // focus widget, which would need an active window.
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&box_, &event);
  }
  QLineEdit box_;
};

TEST_F(cuetext, TheHintIsGreyUntilTheUserWorksInTheBox) {
  manager::ShowCueText(box_, "Search for a unit");
  EXPECT_EQ(box_.text(), "Search for a unit");
  EXPECT_EQ(manager::CueColor(box_), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(manager::CueMarker(box_), -1);

  Focus(true);
  EXPECT_EQ(box_.text(), "");
  EXPECT_EQ(manager::CueColor(box_), QColor(0, 0, 0));
  EXPECT_EQ(manager::CueMarker(box_), 0);

  box_.setText("pc-17");
  Focus(false);
  EXPECT_EQ(box_.text(), "pc-17");
  EXPECT_EQ(manager::CueColor(box_), QColor(0, 0, 0));
  EXPECT_EQ(manager::CueMarker(box_), 0);

  // Entering again selects the user's text instead of emptying it.
  Focus(true);
  EXPECT_EQ(box_.text(), "pc-17");
  EXPECT_EQ(box_.selectedText(), "pc-17");

  // Blanks alone count as an empty box, so leaving it brings back the hint, its grey and marker
  // -1.
  box_.setText("   ");
  Focus(false);
  EXPECT_EQ(box_.text(), "Search for a unit");
  EXPECT_EQ(manager::CueColor(box_), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(manager::CueMarker(box_), -1);
}

TEST_F(cuetext, TypingTheHintEmptiesItAtTheNextFocus) {
  manager::ShowCueText(box_, "Search for a unit");
  Focus(true);
  box_.setText(" Search for a unit ");
  // Blanks around the text are ignored, but case is not: the line with UNIT below counts as the
  // user's text.
  EXPECT_EQ(manager::CueMarker(box_), -1);
  box_.setText("Search for a UNIT");
  EXPECT_EQ(manager::CueMarker(box_), 0);
  box_.setText("Search for a unit");
  Focus(false);
  EXPECT_EQ(box_.text(), "Search for a unit");
  Focus(true);
  EXPECT_EQ(box_.text(), "");
}

TEST_F(cuetext, AHintWithBlanksAtItsEndsCountsOnlyAfterLeavingTheBox) {
  manager::ShowCueText(box_, " Find ");
  // The blanks in the hint itself do matter: the text without its blanks is Find, which does not
  // equal the stored hint, so the marker starts at 0.
  EXPECT_EQ(manager::CueMarker(box_), 0);
  Focus(true);  // marker 0: the hint is selected, not emptied
  EXPECT_EQ(box_.text(), " Find ");
  box_.setText("");
  Focus(false);
  EXPECT_EQ(box_.text(), " Find ");
  // Leaving the empty box shows the hint anew and sets the marker to -1, whatever a comparison of
  // the texts would give.
  EXPECT_EQ(manager::CueMarker(box_), -1);
}

TEST_F(cuetext, TheFastSeekHintInBothLanguages) {
  for (auto [language, hint] : {std::pair{strings::Language::kEnglish, "Search for a unit"},
                                std::pair{strings::Language::kNorwegian, "Søke etter en enhet"}}) {
    strings::SetLanguageOverride(language);
    manager::ShowCueText(box_, strings::LoadResString(strings::kManager, 1430));
    EXPECT_EQ(box_.text().toStdString(), hint);
    EXPECT_EQ(manager::CueMarker(box_), -1);
  }
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
