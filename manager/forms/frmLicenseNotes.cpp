/*
 * Keeps a rich-text notes box and its formatting controls in step, in both directions. A choice of
 * font, size, style or colour is merged into the box's current character format and then reported
 * through formatted; Refresh goes the other way and reads the selection back into the controls.
 * Two templates do that reading by walking the text fragments under the selection. SetUp has to
 * fill the lists before a choice or a refresh can find an entry in them. The toolbar holds its
 * current colour only in the bar label's palette, where the picker's starting colour comes from.
 */
#include "manager/forms/frmLicenseNotes.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

#include "common/text/VbFormat.h"
#include "manager/colorpicker/cColorPicker.h"
#include "manager/shell/m_Common.h"
#include "uicontrols/zvButton.h"

namespace manager {

namespace {

enum class Extent { kNone, kPart, kAll };

// How much of the selection (or the caret's format) has the style.
template <class Has>
Extent SelectionExtent(const QTextCursor& cursor, Has has) {
  // Without a selection the caret's format decides alone, so kPart cannot come out of this branch.
  if (!cursor.hasSelection()) return has(cursor.charFormat()) ? Extent::kAll : Extent::kNone;
  const int from = cursor.selectionStart();
  const int to = cursor.selectionEnd();
  bool all = true, any = false;
  for (QTextBlock b = cursor.document()->findBlock(from); b.isValid() && b.position() < to;
       b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Only fragments that overlap [from, to) count. With from 3 and to 8, a fragment at 0 of
      // length 3 ends at 3 and is skipped, as is one starting at 8; one at 2 of length 2 covers
      // position 3 and is tested.
      if (f.position() + f.length() <= from || f.position() >= to) continue;
      if (has(f.charFormat())) {
        any = true;
      } else {
        all = false;
      }
    }
  }
  // When the selection holds no fragment, as with empty paragraphs only, all is still true and the
  // result is kAll.
  return all ? Extent::kAll : any ? Extent::kPart : Extent::kNone;
}

// One value of the selection, or none when it mixes values.
template <class Get>
auto SelectionValue(const QTextCursor& cursor, Get get)
    -> std::optional<decltype(get(QTextCharFormat()))> {
  using V = decltype(get(QTextCharFormat()));
  if (!cursor.hasSelection()) return get(cursor.charFormat());
  const int from = cursor.selectionStart();
  const int to = cursor.selectionEnd();
  std::optional<V> value;
  for (QTextBlock b = cursor.document()->findBlock(from); b.isValid() && b.position() < to;
       b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.position() + f.length() <= from || f.position() >= to) continue;
      const V v = get(f.charFormat());
      if (value && !(*value == v)) return std::nullopt;
      value = v;
    }
  }
  // Still empty when the selection held no fragment; Refresh then leaves the control alone, just
  // as for mixed values.
  return value;
}

// Red goes into the lowest byte, the 0x00BBGGRR order the picker works in: red 255, green 128,
// blue 0 gives 0x0080FF, or 33023.
std::int32_t ToOle(const QColor& c) {
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Reverses ToOle; bits above the lowest 24 are masked away.
QColor FromOle(std::int32_t v) {
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

bool Italic(const QTextCharFormat& f) {
  return f.fontItalic();
}
bool Underline(const QTextCharFormat& f) {
  return f.fontUnderline();
}
// Weights heavier than bold count as bold too, so the button takes them back to normal.
bool Bold(const QTextCharFormat& f) {
  return f.fontWeight() >= QFont::Bold;
}

}  // namespace

std::vector<std::int32_t> GreyPalette() {
  std::vector<std::int32_t> greys;
  // Shifts bind tighter than |, so each term fills one channel. k = 1 gives 0x080808 and k = 31
  // gives 0xF8F8F8, so pure white is not among them.
  for (int k = 0; k < 32; ++k) greys.push_back(8 * k | (8 * k) << 8 | (8 * k) << 16);
  return greys;
}

// The widgets are not owned and must outlive the toolbar. The button pointers are copied out of
// the span, whose storage may go after the call.
NotesToolbar::NotesToolbar(QTextEdit* notes, QComboBox* font, QComboBox* size,
                           std::span<zv::zvButton* const> buttons, QLabel* colorBar,
                           NotesToolbarSettings settings)
    : notes_(notes),
      font_(font),
      size_(size),
      buttons_(buttons.begin(), buttons.end()),
      bar_(colorBar),
      settings_(std::move(settings)) {
  SetBar(settings_.initialBar);
}

void NotesToolbar::SetUp() {
  size_->clear();
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
    size_->addItem(QString::number(s));
  }
  size_->setCurrentIndex(-1);
  size_->setEditText("10");
  font_->clear();
  QStringList families =
      settings_.families.isEmpty() ? QFontDatabase::families() : settings_.families;
  families.sort(Qt::CaseInsensitive);  // the list sorts itself
  font_->addItems(families);
  font_->setCurrentIndex(-1);
  if (const int at = font_->findText(settings_.preferredFont, Qt::MatchExactly); at >= 0) {
    font_->setCurrentIndex(at);
    // Selecting the entry does not format anything by itself; FontChosen merges the family into
    // the box, and calls formatted if a handler is already attached.
    FontChosen();
  }
  // Text typed into the empty box takes the chosen font at 10 points.
  QTextCharFormat f;
  f.setFontPointSize(10);
  notes_->mergeCurrentCharFormat(f);
  // Read back after the merges, so the list shows the family the box really holds, even when the
  // preferred font was not found.
  const QTextCharFormat now = notes_->currentCharFormat();
  const QStringList current = now.fontFamilies().toStringList();
  if (!current.isEmpty()) {
    if (const int at = font_->findText(current.first()); at >= 0) font_->setCurrentIndex(at);
  }
  size_->setEditText(QString::fromStdString(text::NumberText(10, ManagerLocale())));
}

void NotesToolbar::FontChosen() {
  if (font_->currentIndex() < 0) return;
  QTextCharFormat f;
  f.setFontFamilies({font_->currentText()});
  notes_->mergeCurrentCharFormat(f);
  if (formatted) formatted();
}

void NotesToolbar::SizeChosen(int index) {
  bool ok = false;
  double size = 0;
  if (settings_.typedSize) {
    // A decimal comma is accepted: "10,5" is read as 10.5. Text that is no number leaves ok false
    // and changes nothing.
    size = size_->currentText().replace(',', '.').toDouble(&ok);
  } else {
    // Only an entry of the list: a typed size is not applied.
    if (index < 0 || index >= size_->count()) return;
    size = size_->itemText(index).toDouble(&ok);
  }
  if (!ok || size <= 0) return;
  QTextCharFormat f;
  f.setFontPointSize(size);
  notes_->mergeCurrentCharFormat(f);
  if (formatted) formatted();
}

// A style is cleared only when the whole selection has it. A half-bold selection gives kPart, so
// the first click makes all of it bold; the next finds kAll and returns it to normal.
void NotesToolbar::ButtonClick(int index) {
  const QTextCursor cursor = notes_->textCursor();
  if (index >= 0 && index <= 2) {
    QTextCharFormat f;
    if (index == 0) {
      f.setFontItalic(SelectionExtent(cursor, Italic) != Extent::kAll);
    } else if (index == 1) {
      f.setFontUnderline(SelectionExtent(cursor, Underline) != Extent::kAll);
    } else {
      f.setFontWeight(SelectionExtent(cursor, Bold) != Extent::kAll ? QFont::Bold : QFont::Normal);
    }
    notes_->mergeCurrentCharFormat(f);
    if (formatted) formatted();
  } else if (index == 3) {
    std::int32_t picked = -1;
    const std::vector<std::int32_t> palette = GreyPalette();
    if (settings_.pickColor) {
      picked = settings_.pickColor(notes_->window(), ToOle(BarColor()), palette);
    } else {
      colorpicker::cColorPicker picker;
      picker.SetInitialColor(ToOle(BarColor()));
      picker.SetCustomPalette({0, palette});
      picked = picker.ShowPicker(notes_->window(), 0, 16, -1, -1);
      // Only a pick counts, not an error that also returns a number.
      if (picker.LastErr() != 0) picked = -1;
    }
    // Black is 0 and a valid pick, so the test is against -1 and not for a positive number.
    if (picked != -1) {
      SetBar(FromOle(picked));
      QTextCharFormat f;
      f.setForeground(FromOle(picked));
      notes_->mergeCurrentCharFormat(f);
      if (formatted) formatted();
    }
  }
  // With the default of 3 the colour button, index 3, does not stay pressed. Higher indexes format
  // nothing and flip only when flipElements reaches them.
  if (index >= 0 && index < settings_.flipElements &&
      static_cast<std::size_t>(index) < buttons_.size()) {
    buttons_[static_cast<std::size_t>(index)]->SetChecked(
        !buttons_[static_cast<std::size_t>(index)]->Checked());
  }
}

void NotesToolbar::Refresh(bool afterKey) {
  const QTextCursor cursor = notes_->textCursor();
  const QFont base = notes_->document()->defaultFont();
  if (auto size = SelectionValue(cursor, [&base](const QTextCharFormat& f) {
        return f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
      })) {
    const text::Locale locale = ManagerLocale();
    size_->setEditText(QString::fromStdString(afterKey ? text::Format(*size, "0", locale)
                                                       : text::NumberText(*size, locale)));
  }
  if (auto family = SelectionValue(cursor, [&base](const QTextCharFormat& f) {
        const QStringList families = f.fontFamilies().toStringList();
        return families.isEmpty() ? base.family() : families.first();
      })) {
    if (const int at = font_->findText(*family); at >= 0) font_->setCurrentIndex(at);
  }
  if (auto color = SelectionValue(cursor, [](const QTextCharFormat& f) {
        return f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
      })) {
    SetBar(*color);
  }
  // Pressed means the whole selection has the style, the same test ButtonClick makes, so an
  // unpressed button tells that a click will apply it. At least three buttons must have been
  // passed in.
  buttons_[0]->SetChecked(SelectionExtent(cursor, Italic) == Extent::kAll);
  buttons_[1]->SetChecked(SelectionExtent(cursor, Underline) == Extent::kAll);
  buttons_[2]->SetChecked(SelectionExtent(cursor, Bold) == Extent::kAll);
}

QColor NotesToolbar::BarColor() const {
  return bar_->palette().color(QPalette::Window);
}

void NotesToolbar::SetBar(const QColor& color) {
  QPalette palette = bar_->palette();
  palette.setColor(QPalette::Window, color);
  bar_->setPalette(palette);
  // A label does not paint its Window colour unless auto-fill is on.
  bar_->setAutoFillBackground(true);
}

}  // namespace manager
