// The controls' message box: the style's buttons, icon and default button, and the answer of
// the button pressed.
#include "common/ui/MessageBoxPrompt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QTimer>

#include <tuple>

namespace {

using Box = QMessageBox;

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
  for (const auto& c : kCases) {
    QMessageBox box;
    ui::ApplyMsgBoxStyle(box, c.style);
    EXPECT_EQ(box.standardButtons(), c.buttons) << c.style;
    EXPECT_EQ(box.icon(), c.icon) << c.style;
    EXPECT_EQ(box.standardButton(box.defaultButton()), c.byDefault) << c.style;
  }
}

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
       {std::tuple{ui::kVbYesNo, Box::No, ui::kVbNo}, std::tuple{ui::kVbYesNo, Box::Yes, ui::kVbYes},
        std::tuple{ui::kVbOkCancel, Box::Cancel, ui::kVbCancel}}) {
    QTimer::singleShot(0, [press = press] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          box->button(press)->click();
        }
      }
    });
    ui::MessageBoxPrompt prompt;
    EXPECT_EQ(prompt.MsgBox("Start the services?", style, "Title"), answer) << style;
  }
}

}  // namespace
