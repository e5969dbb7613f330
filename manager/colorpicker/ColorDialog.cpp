// The colour dialog: chosen from the palette page (the popup is hidden meanwhile), or standing
// in for the whole picker when the popup cannot be built.

#include <QColorDialog>
#include <QScrollBar>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"

namespace colorpicker {

namespace {

// Red sits in the low byte: 0xFF8040 becomes red 64, green 128, blue 255.
QColor ToQColor(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::int32_t FromQColor(const QColor& c) {
  return static_cast<std::int32_t>(gdi::Rgb(c.red(), c.green(), c.blue()));
}

}  // namespace

// Returns whether a colour was accepted; it is then in both previewColor and resultColor, and a
// hidden popup stays hidden. On cancel the popup comes back with resultColor untouched, while in
// fallback, with no popup to return to, resultColor becomes -1.
bool cColorPicker::ShowColorDialog(int x, int y, bool fallback, QWidget* hide) {
  ShowTip(false, false);
  uiState = 2;
  std::vector<std::int32_t> custom(16);
  int n = 0;
  if (hasPersonalPalette) {
    n = std::min(16, personalPalette.upper() + 1);
    for (int k = 0; k < n && k < static_cast<int>(personalPalette.values.size()); ++k) {
      custom[static_cast<size_t>(k)] = personalPalette.values[static_cast<size_t>(k)];
    }
  }
  // Slots the personal palette leaves free get a grey ramp, from 15 in slot 0 up to 240 in slot
  // 15. The max guards against a negative n.
  for (int k = std::max(n, 0); k < 16; ++k) {
    const int g = (k + 1) * 15;
    custom[static_cast<size_t>(k)] = static_cast<std::int32_t>(gdi::Rgb(g, g, g));
  }
  std::int32_t start = ConvertSysColor(initialColor);
  if (!fallback) {
    int cx = x, cy = y;
    // CellFromPoint turns cx and cy from a point into a column and a row, which the index below
    // relies on: scrolled by 2 rows, row 1 and column 3 give (2 + 1) * 8 + 3 = 27. A cell past the
    // palette's end keeps initialColor as the start.
    const int cell = CellFromPoint(cx, cy, false);
    if (cell == 62) {
      start = previewColor;
    } else if (cell >= 0 && cell <= 55) {
      const size_t i = static_cast<size_t>((GetPaletteScrollPos() + cy) * 8 + cx);
      if (i < paletteColors.size()) start = paletteColors[i];
    }
  }
  // The last slot is given to the start colour, so a sixteenth personal colour is not offered.
  custom[15] = start;
  dialogCustomColors = custom;
  dialogStartColor = start;
  if (!fallback && hide) {
    hide->hide();
    hide->setEnabled(false);
  }
  std::int32_t chosen = start;
  bool accepted = false;
  // A set hook answers in place of the dialog, and Qt's custom colours are then left alone.
  if (dialogHook) {
    accepted = dialogHook(chosen);
  } else {
    // The dialog's custom colours are the process's; they are put back after the call.
    QColor previous[16];
    for (int k = 0; k < 16; ++k) {
      previous[k] = QColorDialog::customColor(k);
      QColorDialog::setCustomColor(k, ToQColor(custom[static_cast<size_t>(k)]));
    }
    QColorDialog dialog(ToQColor(start), hOwner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) chosen = FromQColor(dialog.selectedColor());
    for (int k = 0; k < 16; ++k) QColorDialog::setCustomColor(k, previous[k]);
  }
  if (accepted) {
    previewColor = chosen;
    resultColor = previewColor;
  } else if (!fallback) {
    if (hide) {
      hide->setEnabled(true);
      hide->show();
      hide->activateWindow();
    }
    // Reset before the hit test, so that it runs with the popup back in its normal state rather
    // than the dialog's.
    uiState = 0;
    TabHitTest(0, 0, true, false);
  } else {
    resultColor = -1;
  }
  uiState = 0;
  return accepted;
}

}  // namespace colorpicker
