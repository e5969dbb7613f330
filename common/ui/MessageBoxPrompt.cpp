/*
 * Turns a numeric style into a configured QMessageBox, and the button pressed back into the answer
 * number that callers test. Separate bit fields of the style choose the button set, the icon and
 * the default button. MsgBox builds the box, lets ApplyMsgBoxStyle dress it, runs it modally and
 * hands the clicked button to MsgBoxAnswer together with the same style, since a box closed
 * without a button is answered by its button set.
 */
#include "common/ui/MessageBoxPrompt.h"

#include <QAbstractButton>

#include <vector>

#include "common/strings/StringTables.h"

namespace ui {
namespace {

// The low three bits pick the set: style 36 is 32 + 4, so 36 & 7 gives 4, Yes and No. The order
// matters, because the default button is chosen by its index in this list.
std::vector<QMessageBox::StandardButton> Buttons(int style) {
  switch (style & 7) {
    case kVbOkCancel:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case kVbAbortRetryIgnore:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case kVbYesNoCancel:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case kVbYesNo:
      return {QMessageBox::Yes, QMessageBox::No};
    case kVbRetryCancel:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

}  // namespace

QString StandardButtonText(QMessageBox::StandardButton button) {
  // English and Norwegian, as the platform's own boxes label them.
  static const struct {
    QMessageBox::StandardButton button;
    const char* english;
    const char* norwegian;
  } kTexts[] = {
      {QMessageBox::Ok, "OK", "OK"},
      {QMessageBox::Cancel, "Cancel", "Avbryt"},
      {QMessageBox::Abort, "&Abort", "&Avbryt"},
      {QMessageBox::Retry, "&Retry", "&Prøv igjen"},
      {QMessageBox::Ignore, "&Ignore", "&Ignorer"},
      {QMessageBox::Yes, "&Yes", "&Ja"},
      {QMessageBox::No, "&No", "&Nei"},
  };
  const bool norwegian = strings::CurrentLanguage() == strings::Language::kNorwegian;
  for (const auto& t : kTexts)
    if (t.button == button) return QString::fromUtf8(norwegian ? t.norwegian : t.english);
  return {};
}

void ApplyMsgBoxStyle(QMessageBox& box, int style) {
  const std::vector<QMessageBox::StandardButton> buttons = Buttons(style);
  QMessageBox::StandardButtons set;
  for (QMessageBox::StandardButton b : buttons) set |= b;
  box.setStandardButtons(set);
  // button(b) finds a button once setStandardButtons has created it, so the texts must come
  // second.
  for (QMessageBox::StandardButton b : buttons) box.button(b)->setText(StandardButtonText(b));
  box.setTextFormat(Qt::PlainText);
  if (style & kVbSystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // The icon is compared as a whole field, not bit by bit: 48 (exclamation) contains the bits of
  // both 16 and 32.
  switch (style & 0x70) {
    case kVbCritical:
      box.setIcon(QMessageBox::Critical);
      break;
    case kVbQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case kVbExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case kVbInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::NoIcon);
  }
  // Bits 8 and 9 hold a zero-based index: 256 >> 8 is 1, the second button. An index past the set,
  // such as 2 with Yes and No, falls back to the first.
  const std::size_t first = static_cast<std::size_t>((style >> 8) & 3);
  box.setDefaultButton(buttons[first < buttons.size() ? first : 0]);
  // Escape then gives the same answer as MsgBoxAnswer does for a closed box of these sets.
  if (set & QMessageBox::Cancel) {
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (set & QMessageBox::No) {
    box.setEscapeButton(QMessageBox::No);
  }
}

int MsgBoxAnswer(QMessageBox::StandardButton pressed, int style) {
  switch (pressed) {
    case QMessageBox::Ok:
      return kVbOk;
    case QMessageBox::Cancel:
      return kVbCancel;
    case QMessageBox::Abort:
      return kVbAbort;
    case QMessageBox::Retry:
      return kVbRetry;
    case QMessageBox::Ignore:
      return kVbIgnore;
    case QMessageBox::Yes:
      return kVbYes;
    case QMessageBox::No:
      return kVbNo;
    default:
      break;
  }
  // Closed without a button.
  switch (style & 7) {
    case kVbOkCancel:
    case kVbYesNoCancel:
    case kVbRetryCancel:
      return kVbCancel;
    case kVbYesNo:
      return kVbNo;
    case kVbAbortRetryIgnore:
      return kVbAbort;
    default:
      return kVbOk;
  }
}

int MessageBoxPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
  QMessageBox box(parent_);
  box.setWindowTitle(QString::fromStdString(title.empty() ? defaultTitle_ : title));
  box.setText(QString::fromStdString(text));
  ApplyMsgBoxStyle(box, style);
  box.exec();
  return MsgBoxAnswer(box.standardButton(box.clickedButton()), style);
}

}  // namespace ui
