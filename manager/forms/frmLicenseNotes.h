#pragma once
// The formatting toolbar of a notes box: font and size lists, italic, underline and bold
// buttons that flip, and the text colour with its bar; it follows the selection after each key
// or mouse release in the box. What differs between the windows that have one is a setting.

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QTextEdit>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zv {
class zvButton;
}

namespace manager {

struct NotesToolbarSettings {
  // The elements from 0 that flip their pressed state on a click.
  int flipElements = 3;
  // Chosen at set-up when the font list holds it.
  QString preferredFont = "Verdana";
  // The colour bar until the first refresh.
  QColor initialBar = QColor(0xFF, 0, 0);
  // A size chosen applies the box's text, typed or picked; off: only an entry of the list.
  bool typedSize = false;
  // The fonts offered; QFontDatabase::families() when empty.
  QStringList families;
  // The colour picker: the chosen colour (0x00BBGGRR), or -1 when cancelled. Empty: the
  // manager's picker.
  std::function<std::int32_t(QWidget* owner, std::int32_t initial,
                             const std::vector<std::int32_t>& palette)>
      pickColor;
};

class NotesToolbar {
 public:
  NotesToolbar(QTextEdit* notes, QComboBox* font, QComboBox* size,
               std::span<zv::zvButton* const> buttons, QLabel* colorBar,
               NotesToolbarSettings settings);

  // Buttons: italic, underline, bold, colour, then any that only flip.
  // The 16 sizes and "10", the fonts, the preferred one chosen, then the selection's.
  void SetUp();
  void FontChosen();
  void SizeChosen(int index);
  void ButtonClick(int index);
  // After a key release (sizes rounded to whole points) or a mouse release.
  void Refresh(bool afterKey);
  QColor BarColor() const;

  // Told after every formatting action: formatting is a change of the notes.
  std::function<void()> formatted;

 private:
  void SetBar(const QColor& color);
  QTextEdit* notes_;
  QComboBox* font_;
  QComboBox* size_;
  std::vector<zv::zvButton*> buttons_;
  QLabel* bar_;
  NotesToolbarSettings settings_;
};

// The 32 greys of the picker's custom palette: red, green and blue all 8 × k.
std::vector<std::int32_t> GreyPalette();

}  // namespace manager
