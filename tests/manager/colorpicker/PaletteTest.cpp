// What the pages hold: the palette composition, the list orders, cells and the small helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "manager/colorpicker/PaletteTables.h"
#include "manager/colorpicker/cColorPicker.h"
#include "platform/gdi/System.h"

namespace {

using colorpicker::cColorPicker;
using colorpicker::LongArray;
namespace cp = colorpicker;

// Checks the picker's data without opening a popup: the composed swatches, the Web and System
// lists, the mapping between points and cells, and the small value helpers. A typical test sets
// options or palettes on a cColorPicker, calls ComposePalette where swatches matter, then reads
// the public fields. The order counts, because the swatches and scroll fields are read as that
// call leaves them. Colours are in COLORREF order with red in the low byte, so a table value such
// as 0xFF0000 goes through gdi::FromHex and becomes 0x0000FF.
constexpr std::int32_t kWhite = 0xFFFFFF;

// Consecutive values let a swatch tell where it came from. After the 48 defaults, palette entry
// 3999 must be custom colour 3999 - 48 = 3951, which is first + 3951.
std::vector<std::int32_t> Colours(int n, std::int32_t first = 0x010101) {
  std::vector<std::int32_t> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), first);
  return v;
}

TEST(picker_palette, OrdersArePermutations) {
  // Sorting a copy and comparing it with 0 to 139 catches a repeated, absent or out-of-range
  // index, which would double or drop a name in the Web list.
  for (const auto* order : {&cp::kWebByHue, &cp::kWebByLightness, &cp::kWebBySaturation}) {
    std::vector<int> sorted(order->begin(), order->end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(140);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
  }
  std::vector<int> names(cp::kSystemNameOrder.begin(), cp::kSystemNameOrder.end());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](int a, int b) {
    return std::string(cp::kSystemColorNames[a]) < cp::kSystemColorNames[b];
  }));
  std::set<std::uint32_t> distinct;
  for (const auto& w : cp::kWebColors) distinct.insert(w.rrggbb);
  // The 140 names share 138 colours because Aqua equals Cyan and Fuchsia equals Magenta, so going
  // from a colour back to a name is ambiguous for those pairs.
  EXPECT_EQ(distinct.size(), 138u);
}

TEST(picker_palette, Composition) {
  struct Case {
    const char* what;
    std::int32_t options;
    // In this count and the next, -1 leaves the palette unset, while 0 sets an empty one.
    int custom;
    int personal;
    size_t size;
    bool scroll;
  };
  // The total is padded to full rows of eight, with at least the 56 swatches of seven visible
  // rows, and capped at 4000. So 48 + 9 = 57 becomes 64 and needs the scroll bar, 48 + 3000 + 952
  // is exactly 4000, and 48 + 3990 = 4038 is cut.
  const Case cases[] = {
      {"defaults and basic row", 0, -1, -1, 56, false},
      {"one custom colour padded", 0, 1, -1, 56, false},
      {"three custom without basic palette", cp::NoBasicPalette, 3, -1, 56, false},
      {"57 entries in 8 rows", 0, 9, -1, 64, true},
      {"60 custom without basic palette", cp::NoBasicPalette, 60, -1, 64, true},
      {"4000 unpadded", 0, 3000, 952, 4000, true},
      {"beyond 4000 dropped", 0, 3990, 100, 4000, true},
      {"nothing composed", cp::NoBasicPalette, 0, 0, 56, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cColorPicker p;
    p.options = c.options;
    if (c.custom >= 0) p.SetCustomPalette({5, Colours(c.custom)});
    if (c.personal >= 0) p.SetPersonalPalette({0, Colours(c.personal, 0x100000)});
    p.ComposePalette();
    EXPECT_EQ(p.paletteColors.size(), c.size);
    EXPECT_EQ(p.scrollVisible, c.scroll);
    EXPECT_EQ(p.scrollDisabled, !c.scroll);
  }
}

TEST(picker_palette, CompositionContents) {
  cColorPicker p;
  p.ComposePalette();
  EXPECT_EQ(p.paletteColors[0], kWhite);
  EXPECT_EQ(p.paletteColors[1], static_cast<std::int32_t>(gdi::FromHex(0xFFC0C0)));
  // Entries 48 to 55 are a basic row that appears when no palette is set. A custom palette takes
  // its place, as the next picker shows with one colour and seven white fillers.
  EXPECT_EQ(p.paletteColors[48], 0);
  EXPECT_EQ(p.paletteColors[49], static_cast<std::int32_t>(gdi::FromHex(0x0000FF)));
  EXPECT_EQ(p.paletteColors[55], kWhite);

  cColorPicker one;
  one.SetCustomPalette({0, {0x123456}});
  one.ComposePalette();
  EXPECT_EQ(one.paletteColors[48], 0x123456);
  for (int i = 49; i < 56; ++i) EXPECT_EQ(one.paletteColors[i], kWhite) << i;

  cColorPicker three;
  three.options = cp::NoBasicPalette;
  // A system colour shows its RGB value; other high bytes are cut.
  three.SetCustomPalette({0, {static_cast<std::int32_t>(0x8000000F), 0x01000001, 7}});
  three.ComposePalette();
  EXPECT_EQ(three.paletteColors[0],
            static_cast<std::int32_t>(gdi::GetSysColor(gdi::kColorBtnFace)));
  EXPECT_EQ(three.paletteColors[1], 1);
  EXPECT_EQ(three.paletteColors[2], 7);
  EXPECT_EQ(std::count(three.paletteColors.begin(), three.paletteColors.end(), kWhite), 53);

  // Defaults first, then the custom colours, then the personal ones up to 4000.
  cColorPicker full;
  full.SetCustomPalette({0, Colours(3990)});
  full.SetPersonalPalette({0, Colours(100, 0x200000)});
  full.ComposePalette();
  EXPECT_EQ(full.paletteColors[48], 0x010101);
  // 48 + 3990 passes 4000: the custom array is cut and the personal one never read.
  EXPECT_EQ(full.paletteColors[3999], 0x010101 + 3951);
}

TEST(picker_palette, ScrollRange) {
  cColorPicker p;
  p.SetCustomPalette({0, Colours(9)});
  p.ComposePalette();
  // 57 colours are padded to 64, which is eight rows. scrollMax is the last row's index, 7, but
  // with seven rows visible the position stops at 8 - 7 = 1, so the two must not be mixed up.
  EXPECT_EQ(p.scrollMax, 7);
  p.SetPaletteScrollPos(5);
  EXPECT_EQ(p.GetPaletteScrollPos(), 1);
  p.SetPaletteScrollPos(-3);
  EXPECT_EQ(p.GetPaletteScrollPos(), 0);
}

TEST(picker_palette, WebList) {
  for (std::int32_t order : {0, int{cp::WebByLightness}, int{cp::WebByHue},
                             int{cp::WebBySaturation}, cp::WebByHue | cp::WebBySaturation}) {
    cColorPicker p;
    p.options = order;
    const auto items = p.WebListItems();
    ASSERT_EQ(items.size(), 140u);
    // A name that is not found gives the list size, 140, so a lost Aqua or Fuchsia fails the
    // comparisons below.
    auto at = [&](const char* name) {
      return std::find_if(items.begin(), items.end(), [&](auto& i) { return i.text == name; }) -
             items.begin();
    };
    // Names with the same colour tie on hue, lightness and saturation, so their alphabetical order
    // has to hold in each ordering.
    EXPECT_LT(at("Aqua"), at("Cyan"));
    EXPECT_LT(at("Fuchsia"), at("Magenta"));
    EXPECT_EQ(items[static_cast<size_t>(at("Cyan"))].data, 0xFFFF00);
    EXPECT_EQ(items[static_cast<size_t>(at("Magenta"))].data, 0xFF00FF);
    std::set<std::string> names;
    for (const auto& i : items) names.insert(i.text);
    EXPECT_EQ(names.size(), 140u);
  }
  cColorPicker hue;
  hue.options = cp::WebByHue | cp::WebBySaturation;  // hue wins
  const auto items = hue.WebListItems();
  EXPECT_EQ(items[12].text, "Fuchsia");
  EXPECT_EQ(items[13].text, "Magenta");
  EXPECT_EQ(items[0].text, "Light Pink");
  cColorPicker byName;
  EXPECT_EQ(byName.WebListItems()[0].text, "Alice Blue");
  EXPECT_EQ(byName.WebListItems()[139].text, "Yellow Green");
}

TEST(picker_palette, SystemList) {
  cColorPicker ext;
  ext.options = cp::ExtendedSystemColors;
  auto items = ext.SystemListItems();
  ASSERT_EQ(items.size(), 31u);
  // The order is by name, not index: item 14 carries index 0x1E = 30 and item 15 carries 0x1D =
  // 29.
  EXPECT_EQ(items[0].text, "Active Border");
  EXPECT_EQ(items[14].text, "Flat Menu Bar");
  EXPECT_EQ(items[14].data, static_cast<std::int32_t>(0x8000001E));
  EXPECT_EQ(items[15].text, "Flat Menu Highlight");
  EXPECT_EQ(items[15].data, static_cast<std::int32_t>(0x8000001D));
  cColorPicker standard;
  items = standard.SystemListItems();
  ASSERT_EQ(items.size(), 25u);
  // The low byte of the data is the system colour index. Without ExtendedSystemColors the list
  // stops at index 24, which makes 25 entries.
  for (const auto& i : items) EXPECT_LT(i.data & 0xFF, 25) << i.text;
  EXPECT_EQ(items[10].text, "Desktop");
  standard.options = cp::SystemByIndex;
  items = standard.SystemListItems();
  EXPECT_EQ(items[0].text, "Scroll Bars");
  EXPECT_EQ(items[24].text, "ToolTip");
}

TEST(picker_palette, CellFromPointAndRect) {
  cColorPicker p;
  p.gridLeft = 30;
  p.gridTop = 50;
  struct Case {
    int x, y;
    bool eyedropper;
    int cell, column, row;
  };
  // CellFromPoint overwrites x and y with the column and row, even when it returns -1. Division by
  // 18 has to round down: x = 29 lies one pixel left of the grid and gives column -1, where
  // truncation would give 0. In row 7, columns 5 to 7 are cells 61 to 63 (7 * 8 + 5 = 61), and 61
  // is reported only if the eyedropper is allowed.
  const Case cases[] = {
      {29, 50, true, -1, -1, 0},
      {30, 50, true, 0, 0, 0},
      {30 + 18 * 7 + 17, 50 + 18 * 6 + 17, true, 55, 7, 6},
      {30 + 18 * 8, 50, true, -1, 8, 0},
      {30 + 18 * 5, 50 + 18 * 7, true, 61, 5, 7},
      {30 + 18 * 5, 50 + 18 * 7, false, -1, 5, 7},
      {30 + 18 * 6, 50 + 18 * 7, false, 62, 6, 7},
      {30 + 18 * 7, 50 + 18 * 7, false, 63, 7, 7},
      {30 + 18 * 4, 50 + 18 * 7, true, -1, 4, 7},
      {30, 50 + 18 * 8, true, -1, 0, 8},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    EXPECT_EQ(p.CellFromPoint(x, y, c.eyedropper), c.cell) << c.x << "," << c.y;
    EXPECT_EQ(x, c.column);
    EXPECT_EQ(y, c.row);
  }
  // Cell 9 is column 1, row 1, so it starts at 30 + 18 = 48 and 50 + 18 = 68. Passing true trims
  // two pixels from each side.
  EXPECT_EQ(p.CellRect(9, false), (gdi::Rect{48, 68, 66, 86}));
  EXPECT_EQ(p.CellRect(63, true),
            (gdi::Rect{30 + 126 + 2, 50 + 126 + 2, 30 + 144 - 2, 50 + 144 - 2}));
}

TEST(picker_palette, Helpers) {
  // The words are signed 16-bit values, so 0xFFFF reads as -1, as negative mouse coordinates need.
  EXPECT_EQ(cColorPicker::LoWord(0x0000FFFF), -1);
  EXPECT_EQ(cColorPicker::LoWord(0x12347FFF), 0x7FFF);
  EXPECT_EQ(cColorPicker::HiWord(static_cast<std::int32_t>(0xFFFF0000)), -1);
  EXPECT_EQ(cColorPicker::HiWord(0x00050000), 5);
  EXPECT_EQ(cColorPicker::MakeLong(0xFFFF, 1), 0x1FFFF);
  EXPECT_EQ(cColorPicker::MakeLong(-2, -1), static_cast<std::int32_t>(0xFFFFFFFE));
}

TEST(picker_palette, Properties) {
  cColorPicker p;
  EXPECT_EQ(p.MagFactor(), 4);
  // Factors are held between 2 and 8 and moved to a supported step: 5 goes up to 6 and 7 goes down
  // to 6. The results listed here all divide 96, the side of the magnifier image.
  const std::pair<int, int> mags[] = {{7, 6}, {1, 2}, {100, 8}, {5, 6}, {3, 3}, {-4, 2}};
  for (auto [in, out] : mags) {
    p.SetMagFactor(in);
    EXPECT_EQ(p.MagFactor(), out) << in;
  }
  const LongArray none = p.CustomPalette();
  // An unset palette reads as lower bound -1 with a single zero, so test the bound, not the number
  // of values, to see whether one was set.
  EXPECT_EQ(none.lower, -1);
  EXPECT_EQ(none.values, std::vector<std::int32_t>{0});
  EXPECT_EQ(p.PersonalPalette().lower, -1);
  p.SetCustomPalette({3, {1, 2}});
  EXPECT_EQ(p.CustomPalette().lower, 3);
  EXPECT_EQ(p.CustomPalette().upper(), 4);
  EXPECT_EQ(p.LastErr(), 0);
  EXPECT_EQ(p.LastErrDescription(), "");
  p.lastError = 1962;
  // LastErr adds 0x80040000 to a nonzero internal number, while 0 stays 0.
  EXPECT_EQ(p.LastErr(), static_cast<std::int32_t>(0x80040000u + 1962));
  EXPECT_EQ(p.LastErrDescription(), "User Aborted Function");
  p.lastError = 1963;
  EXPECT_EQ(p.LastErrDescription(), "Function Lost Focus");
  p.lastError = 1964;
  EXPECT_EQ(p.LastErrDescription(), "Failed to Initialize");
  p.SetScreenCursor(ctlhost::StdPicture::FromImage(QImage(32, 32, QImage::Format_ARGB32),
                                                   ctlhost::StdPicture::kIcon));
  EXPECT_TRUE(p.ScreenCursor());
  // A picture that is not an icon also clears the icon set just before.
  p.SetScreenCursor(ctlhost::StdPicture::FromImage(QImage(32, 32, QImage::Format_ARGB32)));
  EXPECT_FALSE(p.ScreenCursor());
}

TEST(picker_palette, StartTabAndPlacement) {
  struct Case {
    std::int32_t options;
    int start;
    std::int32_t initial;
    int tab;
  };
  // Without KeepStartTab the initial colour chooses the page: system colours 2, named colours 1,
  // others 0. A hidden or out-of-range start page falls back to a visible one.
  const Case cases[] = {
      {cp::KeepStartTab | cp::NoWebTab, 1, 0x123457, 0},  // "11012" without the 1s
      {0, 0, static_cast<std::int32_t>(0x8000000F), 2},
      {0, 0, 0x0000FF, 1},  // a named colour opens the Web list
      {0, 0, 0x123457, 0},
      {cp::KeepStartTab, 2, 0x0000FF, 2},
      {cp::NoPaletteTab, 7, 0x123457, 1},
  };
  for (const Case& c : cases) {
    cColorPicker p;
    p.options = c.options;
    p.initialColor = c.initial;
    EXPECT_EQ(p.ChooseStartTab(c.start), c.tab) << c.options << " " << c.start;
  }
  cColorPicker p;
  const gdi::Rect work{0, 0, 1024, 738};
  // The popup is pushed back inside the work area: 1000 + 200 passes 1024, so left becomes 824.
  // Further down, centring wins over edge alignment: 500 - 200 / 2 = 400.
  EXPECT_EQ(p.PlacePopup(1000, 100, 200, 300, work), (gdi::Rect{824, 100, 1024, 400}));
  EXPECT_EQ(p.PlacePopup(-5, 700, 200, 300, work), (gdi::Rect{0, 438, 200, 738}));
  p.options = cp::AlignRight;
  EXPECT_EQ(p.PlacePopup(500, 100, 200, 300, work), (gdi::Rect{300, 100, 500, 400}));
  p.options = cp::AlignRight | cp::CenterHorizontal | cp::AlignBottom;
  EXPECT_EQ(p.PlacePopup(500, 400, 200, 300, work), (gdi::Rect{400, 100, 600, 400}));
  p.options = cp::AlignBottom | cp::CenterVertical;
  EXPECT_EQ(p.PlacePopup(500, 400, 200, 300, work), (gdi::Rect{500, 250, 700, 550}));
}

}  // namespace
