// The controls' message box: the style's buttons, icon and default button, and the answer of
// the button pressed.
#include "common/ui/MessageBoxPrompt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <tuple>

#include "common/strings/StringTables.h"

namespace {

using Box = QMessageBox;

// A style combines a button set, an icon and a default button in one number. The default is
// counted in the order of the set, so the second of Yes and No is No; when none is given, the
// first button is the default.
TEST(MessageBoxPrompt, TheStyleGivesButtonsIconAndDefault) {
  const struct {
    int style;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton byDefault;
  } kCases[] = {
      {ui::kVbOkOnly, Box::Ok, Box::NoIcon, Box::Ok},
      {ui::kVbOkCancel | ui::kVbExclamation, Box::Ok | Box::Cancel, Box::Warning, Box::Ok},
      {ui::kVbYesNo | ui::kVbQuestion | ui::kVbDefaultButton2, Box::Yes | Box::No, Box::Question,
       Box::No},
      {ui::kVbYesNoCancel | ui::kVbCritical, Box::Yes | Box::No | Box::Cancel, Box::Critical,
       Box::Yes},
      {ui::kVbAbortRetryIgnore | ui::kVbInformation, Box::Abort | Box::Retry | Box::Ignore,
       Box::Information, Box::Abort},
      {ui::kVbRetryCancel, Box::Retry | Box::Cancel, Box::NoIcon, Box::Retry},
      {7 | ui::kVbDefaultButton2, Box::Ok, Box::NoIcon, Box::Ok},  // no such set: OK alone
  };
  // In the last row the unknown set falls back to OK alone. There is then no second button to
  // choose, so OK must remain the default.
  for (const auto& c : kCases) {
    QMessageBox box;
    ui::ApplyMsgBoxStyle(box, c.style);
    EXPECT_EQ(box.standardButtons(), c.buttons) << c.style;
    EXPECT_EQ(box.icon(), c.icon) << c.style;
    // The box returns its default button as a pointer, which is turned back into the button's
    // identifier to be compared.
    EXPECT_EQ(box.standardButton(box.defaultButton()), c.byDefault) << c.style;
  }
}

// A button that was pressed maps straight to its answer. NoButton depends on the style: Cancel
// where the set has one, else No for a yes-or-no question, and OK where that is the only choice.
TEST(MessageBoxPrompt, ClosingWithoutAButtonTakesTheSafeAnswer) {
  EXPECT_EQ(ui::MsgBoxAnswer(Box::No, ui::kVbYesNo), ui::kVbNo);
  EXPECT_EQ(ui::MsgBoxAnswer(Box::Retry, ui::kVbRetryCancel), ui::kVbRetry);
  EXPECT_EQ(ui::MsgBoxAnswer(Box::NoButton, ui::kVbYesNoCancel), ui::kVbCancel);
  EXPECT_EQ(ui::MsgBoxAnswer(Box::NoButton, ui::kVbYesNo), ui::kVbNo);
  EXPECT_EQ(ui::MsgBoxAnswer(Box::NoButton, ui::kVbOkOnly), ui::kVbOk);
}

// The box shown answers with the button pressed, not always OK.
TEST(MessageBoxPrompt, TheAnswerIsTheButtonPressed) {
  for (const auto& [style, press, answer] :
       {std::tuple{ui::kVbYesNo, Box::No, ui::kVbNo},
        std::tuple{ui::kVbYesNo, Box::Yes, ui::kVbYes},
        std::tuple{ui::kVbOkCancel, Box::Cancel, ui::kVbCancel}}) {
    // The click must be queued before MsgBox is called, because that call returns only once the
    // box is answered; the timer fires in the event loop that runs meanwhile. The capture makes a
    // copy under the same name, as a structured binding cannot be captured directly before C++20.
    QTimer::singleShot(0, [press = press] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        // The cast gives null for windows of other kinds, and the visibility test passes over
        // message boxes that are not on screen.
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          box->button(press)->click();
        }
      }
    });
    ui::MessageBoxPrompt prompt;
    EXPECT_EQ(prompt.MsgBox("Start the services?", style, "Title"), answer) << style;
  }
}

// Every button set labelled in the program's language, access keys kept.
TEST(MessageBoxPrompt, ButtonsSpeakTheProgramsLanguage) {
  using L = strings::Language;
  const struct {
    L language;
    int style;
    QStringList texts;
  } kCases[] = {
      {L::kEnglish, ui::kVbYesNo, {"&Yes", "&No"}},
      {L::kNorwegian, ui::kVbYesNo, {"&Ja", "&Nei"}},
      {L::kEnglish, ui::kVbOkCancel, {"OK", "Cancel"}},
      {L::kNorwegian, ui::kVbOkCancel, {"OK", "Avbryt"}},
      {L::kNorwegian, ui::kVbYesNoCancel, {"&Ja", "&Nei", "Avbryt"}},
      {L::kEnglish, ui::kVbAbortRetryIgnore, {"&Abort", "&Retry", "&Ignore"}},
      {L::kNorwegian, ui::kVbAbortRetryIgnore, {"&Avbryt", "&Prøv igjen", "&Ignorer"}},
      {L::kNorwegian, ui::kVbRetryCancel, {"&Prøv igjen", "Avbryt"}},
      {L::kNorwegian, ui::kVbOkOnly, {"OK"}},
  };
  for (const auto& c : kCases) {
    // The language has to be set before the style is applied, as that is the step under test that
    // labels the buttons.
    strings::SetLanguageOverride(c.language);
    QMessageBox box;
    ui::ApplyMsgBoxStyle(box, c.style);
    QStringList texts;
    // Buttons the box lacks come back null and are skipped, so the list also shows that no extra
    // button is there. The fixed order makes the result independent of how the platform arranges
    // them.
    for (Box::StandardButton b :
         {Box::Yes, Box::No, Box::Ok, Box::Abort, Box::Retry, Box::Ignore, Box::Cancel})
      if (QAbstractButton* button = box.button(b)) texts << button->text();
    // Read Yes, No, OK, Abort, Retry, Ignore, then Cancel.
    EXPECT_EQ(texts, c.texts) << c.style;
  }
  // There is no fixture here to clear the override. The line is reached even after a failed
  // EXPECT, which does not leave the test.
  strings::SetLanguageOverride(std::nullopt);
}

// A question shown in Norwegian says Ja and Nei, in English Yes and No; Nei answers No.
TEST(MessageBoxPrompt, AShownQuestionInEachLanguage) {
  for (const auto& [language, yes, no] :
       {std::tuple{strings::Language::kEnglish, "&Yes", "&No"},
        std::tuple{strings::Language::kNorwegian, "&Ja", "&Nei"}}) {
    strings::SetLanguageOverride(language);
    QString shownYes, shownNo;
    // The labels are read while the box is open, since the test has no access to it after MsgBox
    // returns. Capturing by reference works because the strings outlive that call.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          shownYes = box->button(Box::Yes)->text();
          shownNo = box->button(Box::No)->text();
          box->button(Box::No)->click();
        }
      }
    });
    ui::MessageBoxPrompt prompt;
    EXPECT_EQ(prompt.MsgBox("Start now?", ui::kVbYesNo | ui::kVbQuestion, "Title"), ui::kVbNo);
    // The expected labels include the & that marks the access key, so losing it would fail here.
    EXPECT_EQ(shownYes, yes);
    EXPECT_EQ(shownNo, no);
  }
  strings::SetLanguageOverride(std::nullopt);
}

// A system-modal box stays above the other windows; its text is plain, never markup.
TEST(MessageBoxPrompt, SystemModalOnTopAndPlainText) {
  QMessageBox box;
  ui::ApplyMsgBoxStyle(box, ui::kVbYesNo | ui::kVbSystemModal);
  EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt's default text format guesses whether a text is markup, so a message containing tags could
  // otherwise be shown altered.
  EXPECT_EQ(box.textFormat(), Qt::PlainText);
  QMessageBox plain;
  ui::ApplyMsgBoxStyle(plain, ui::kVbOkOnly);
  EXPECT_FALSE(plain.windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
