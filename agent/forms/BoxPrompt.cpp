/*
 * Translates a Visual Basic style number into a QMessageBox and the pressed button back into its
 * Visual Basic answer. The same table row serves both ways, so buttons and answers cannot drift
 * apart.
 */
#include "agent/forms/BoxPrompt.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace agentforms {

int BoxPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
  using B = QMessageBox::StandardButton;
  static const std::vector<std::pair<B, int>> kSets[] = {
      {{B::Ok, ui::kVbOk}},
      {{B::Ok, ui::kVbOk}, {B::Cancel, ui::kVbCancel}},
      {{B::Abort, ui::kVbAbort}, {B::Retry, ui::kVbRetry}, {B::Ignore, ui::kVbIgnore}},
      {{B::Yes, ui::kVbYes}, {B::No, ui::kVbNo}, {B::Cancel, ui::kVbCancel}},
      {{B::Yes, ui::kVbYes}, {B::No, ui::kVbNo}},
      {{B::Retry, ui::kVbRetry}, {B::Cancel, ui::kVbCancel}},
  };
  // The low three bits pick the row, so the order of the rows matters: 4 gives Yes and No. The
  // values 6 and 7 have no row and fall back to a single OK.
  const int set = style & 7;
  const auto& buttons = kSets[set < 6 ? set : 0];
  QMessageBox box(owner_);
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(text));
  switch (style & 0x70) {
    case ui::kVbCritical:
      box.setIcon(QMessageBox::Critical);
      break;
    case ui::kVbQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case ui::kVbExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case ui::kVbInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  for (const auto& [button, answer] : buttons) box.addButton(button);
  // Only the second button can be asked for as default; otherwise it is the first. A request for
  // the second in a box with OK alone is ignored.
  const std::size_t defaultIndex = (style & ui::kVbDefaultButton2) ? 1 : 0;
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].first);
  const auto pressed = static_cast<B>(box.exec());
  for (const auto& [button, answer] : buttons)
    if (button == pressed) return answer;
  return buttons.back().second;  // closed without a button: the last, the safe one
}

}  // namespace agentforms
