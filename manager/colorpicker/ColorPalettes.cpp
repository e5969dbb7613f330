// What the three pages hold: the palette grid composed from the defaults and the caller's
// arrays, the web list in one of four orders and the system list in two; cell geometry.

#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

#include "manager/colorpicker/PaletteTables.h"
#include "manager/colorpicker/cColorPicker.h"

namespace colorpicker {

namespace {

// Supplies the contents of the three pages and the arithmetic of the palette grid. ComposePalette
// joins the default colours with the caller's custom and personal arrays, and PadPalette rounds
// the result up to whole rows and sets the scroll range. The list functions build name and value
// pairs in the order the options ask for, and the fill functions copy them into the Qt lists. The
// grid shows 56 colours in seven rows of eight, and an eighth row carries the special cells 61 to
// 63.
constexpr int kMaxPalette = 4000;
constexpr std::int32_t kWhite = 0xFFFFFF;

}  // namespace

// The cast through int16 restores the sign, so 0xFFFF comes back as -1. Mouse positions left of or
// above the client area, and downward wheel turns, depend on this.
std::int32_t cColorPicker::LoWord(std::int32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) & 0xFFFF);
}

std::int32_t cColorPicker::HiWord(std::int32_t v) {
  return static_cast<std::int16_t>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF);
}

std::int32_t cColorPicker::MakeLong(std::int32_t low, std::int32_t high) {
  // Both halves are masked; without that, the sign bits of a negative low word would overwrite the
  // high word.
  return static_cast<std::int32_t>(((static_cast<std::uint32_t>(high) & 0xFFFF) << 16) |
                                   (static_cast<std::uint32_t>(low) & 0xFFFF));
}

void cColorPicker::LoadDefaultPalette() {
  paletteColors.clear();
  for (std::uint32_t c : kDefaultPalette) {
    paletteColors.push_back(static_cast<std::int32_t>(gdi::FromHex(c)));
  }
}

// Takes the index of the last filled entry, -1 for none, and sets it to the last index after
// padding. The basic 48 alone, or nothing at all, get kBasicRow appended. With NoBasicPalette, 48
// colours of the caller's own take the other branch and are padded with white.
void cColorPicker::PadPalette(int& lastIndex) {
  int last = lastIndex;
  if ((last == 47 && !(options & NoBasicPalette)) || last < 0) {
    if (last < 0) LoadDefaultPalette();
    paletteColors.resize(48);
    for (std::uint32_t c : kBasicRow) {
      paletteColors.push_back(static_cast<std::int32_t>(gdi::FromHex(c)));
    }
  } else {
    // Rounds up to full rows of eight, with 56 entries as the minimum. If last is 59, fill is 63:
    // eight rows, scrollMax 7 and a bar range of 0 to 1, since seven rows fit on the page.
    const int fill = std::max((last / 8 + 1) * 8 - 1, 55);
    paletteColors.resize(static_cast<size_t>(fill) + 1, kWhite);
    if (fill > 55) {
      scrollMax = (fill + 1) / 8 - 1;
      scrollVisible = true;
      if (hScrollBar) {
        hScrollBar->setRange(0, scrollMax - 7 + 1);
        hScrollBar->setPageStep(7);
      }
    }
  }
  lastIndex = static_cast<int>(paletteColors.size()) - 1;
}

void cColorPicker::ComposePalette() {
  paletteColors.clear();
  scrollMax = 0;
  scrollPos = 0;
  scrollVisible = false;
  scrollDisabled = false;
  if (!IsTabVisible(0)) {
    // A hidden palette page still gets one entry, so the array is not empty.
    paletteColors.assign(1, 0);
    scrollDisabled = true;
    return;
  }
  int last = -1;
  if (!(options & NoBasicPalette)) {
    LoadDefaultPalette();
    last = 47;
  }
  auto append = [&](const LongArray& from) {
    int m = static_cast<int>(from.values.size());
    // Cuts the array so that the last index stops at 3999. With last at 47, at most 3952 more
    // colours fit.
    if (last + m >= kMaxPalette) m = kMaxPalette - 1 - last;
    paletteColors.insert(paletteColors.end(), from.values.begin(), from.values.begin() + m);
    last += m;
  };
  if (hasCustomPalette) append(customPalette);
  if (last < kMaxPalette - 1 && hasPersonalPalette) append(personalPalette);
  if (last == -1) {
    PadPalette(last);
  } else {
    PadPalette(last);
    // The caller's arrays may hold system colours; they are resolved here, so later comparisons
    // with the grid work on plain RGB.
    for (std::int32_t& c : paletteColors) c = ConvertSysColor(c);
  }
  if (last < 56) scrollDisabled = true;
}

// Overwrites x and y with the column and row, even when the result is -1, so callers pass copies
// if they still need the point. The explicit tests against gridLeft and gridTop matter because
// integer division truncates towards zero: a point 5 pixels left of the grid would otherwise count
// as column 0.
int cColorPicker::CellFromPoint(int& x, int& y, bool allowEyedropper) const {
  const int column = x >= gridLeft ? (x - gridLeft) / 18 : -1;
  const int row = y >= gridTop ? (y - gridTop) / 18 : -1;
  x = column;
  y = row;
  if (row >= 0 && row <= 6 && column >= 0 && column <= 7) return row * 8 + column;
  if (row == 7) {
    if (column == 5) return allowEyedropper ? 61 : -1;
    if (column == 6) return 62;
    if (column == 7) return 63;
  }
  return -1;
}

// The reverse of CellFromPoint. Cell 61 is column 5 of row 7, so its corner is gridLeft + 90,
// gridTop + 126.
gdi::Rect cColorPicker::CellRect(int cell, bool inset) const {
  const int left = gridLeft + 18 * (cell % 8);
  const int top = gridTop + 18 * (cell / 8);
  gdi::Rect r{left, top, left + 18, top + 18};
  if (inset) r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  return r;
}

int cColorPicker::GetPaletteScrollPos() const {
  return hScrollBar ? hScrollBar->value() : scrollPos;
}

void cColorPicker::SetPaletteScrollPos(int pos) {
  // The scroll bar keeps its position in range; so does the stored one.
  scrollPos = std::clamp(pos, 0, std::max(0, scrollMax - 6));
  if (hScrollBar) hScrollBar->setValue(scrollPos);
}

bool cColorPicker::IsTabVisible(int tab) const {
  switch (tab) {
    case 0:
      return !(options & NoPaletteTab);
    case 1:
      return !(options & NoWebTab);
    case 2:
      return !(options & NoSystemTab);
    default:
      return false;
  }
}

std::vector<cColorPicker::ListItem> cColorPicker::WebListItems() const {
  const std::array<int, 140>* order = nullptr;
  // If several order options are set, hue wins over saturation and saturation over lightness; with
  // none, the table's own order is used.
  if (options & WebByHue) {
    order = &kWebByHue;
  } else if (options & WebBySaturation) {
    order = &kWebBySaturation;
  } else if (options & WebByLightness) {
    order = &kWebByLightness;
  }
  std::vector<ListItem> items;
  bool aquaSeen = false;
  bool fuchsiaSeen = false;
  for (int k = 0; k < 140; ++k) {
    const WebColor& w = kWebColors[static_cast<size_t>(order ? (*order)[k] : k)];
    const auto value = static_cast<std::int32_t>(gdi::FromHex(w.rrggbb));
    // The first of each pair of equal colours takes the first name.
    const bool aqua = value == 0xFFFF00 && !aquaSeen;
    const bool fuchsia = value == 0xFF00FF && !fuchsiaSeen;
    if (value == 0xFFFF00) aquaSeen = true;
    if (value == 0xFF00FF) fuchsiaSeen = true;
    items.push_back({ReturnNamedColorByValue(value, aqua, fuchsia), value});
  }
  return items;
}

std::vector<cColorPicker::ListItem> cColorPicker::SystemListItems() const {
  const int count = (options & ExtendedSystemColors) ? 31 : 25;
  std::vector<ListItem> items;
  // The loop runs over all 31 places even when 25 colours are wanted, because the name order may
  // put a high index anywhere; unwanted ones are skipped one by one.
  for (int k = 0; k < 31; ++k) {
    const int i = (options & SystemByIndex) ? k : kSystemNameOrder[static_cast<size_t>(k)];
    if (i >= count) continue;
    const auto value = static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(i));
    items.push_back({ReturnNamedColorByValue(value, false, false), value});
  }
  return items;
}

namespace {

void FillList(QListWidget* list, const std::vector<cColorPicker::ListItem>& items) {
  list->clear();
  for (const auto& item : items) {
    auto* row = new QListWidgetItem(QString::fromStdString(item.text), list);
    // SwatchDelegate reads the swatch colour back from this role.
    row->setData(Qt::UserRole, item.data);
  }
}

}  // namespace

void cColorPicker::FillWebList() {
  // The list pointer is null while its tab is hidden by the options.
  if (hWebList) FillList(hWebList, WebListItems());
}

void cColorPicker::FillSystemList() {
  if (hSystemList) FillList(hSystemList, SystemListItems());
}

}  // namespace colorpicker
