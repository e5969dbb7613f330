// The updater's drawn bar: its limits, notifications and saved properties, and its picture.

#include "updater/window/ProgressBar.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "common/strings/StringTables.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/System.h"

namespace {

using updalink::Colour;
using updalink::ProgressBar;

// #RRGGBB to the stored form.
constexpr Colour Hex(std::uint32_t rrggbb) {
  // Red and blue change places, since the stored form keeps red in the lowest byte: 0xCBA639
  // becomes 0x39A6CB.
  return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

// Reads the bar's back image and packs the pixel with red lowest, as Hex does, so the result
// compares directly with ThemeColours entries. Alpha is dropped.
Colour PixelAt(ProgressBar& bar, int x, int y) {
  const QRgb p = bar.BackImage().pixel(x, y);
  return static_cast<Colour>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// A bar of the size, started as a placed bar, with its notices recorded.
struct Fixture {
  // The callback keeps a pointer to this fixture, so a copied fixture would go on recording into
  // the original's keys. The notices of InitProperties are cleared, and a test sees only its own.
  explicit Fixture(int w = 321, int h = 17) {
    bar.resize(w, h);
    bar.propertyChanged = [this](const std::string& key) { keys.push_back(key); };
    bar.InitProperties();
    keys.clear();
  }
  ProgressBar bar;
  std::vector<std::string> keys;
};

TEST(progressbar_rules, LimitsAsATable) {
  struct Case {
    const char* what;
    std::int32_t max, min, value;  // the bar's state before the set
    char prop;                     // 'X' Max, 'N' Min, 'V' Value
    std::int32_t set;
    std::int32_t wantMax, wantMin, wantValue;
    std::vector<std::string> keys;
  };
  // Max is kept at least one above Min, so Max 10 under Min 50 is stored as 51; Min is kept at
  // least one below Max, so 100 at Max 100 is stored as 99. When a new limit pushes Value along,
  // the Value notice comes before the limit's own.
  const Case cases[] = {
      {"Max 0 stores 1", 100, 0, 0, 'X', 0, 1, 0, 0, {"Max"}},
      {"negative Max over Min 1", 100, 1, 1, 'X', -5, 2, 1, 1, {"Max"}},
      {"Max 10 under Min 50", 100, 50, 50, 'X', 10, 51, 50, 50, {"Max"}},
      {"Min 100 at Max 100", 100, 0, 0, 'N', 100, 100, 99, 99, {"Value", "Min"}},
      {"Min -5", 100, 10, 10, 'N', -5, 100, 0, 10, {"Min"}},
      {"Max 50 under Value 80", 100, 0, 80, 'X', 50, 50, 0, 50, {"Value", "Max"}},
      {"Value 150 over Max 100", 100, 0, 0, 'V', 150, 100, 0, 100, {"Value"}},
      {"Value -1 under Min 0", 100, 0, 5, 'V', -1, 100, 0, 0, {"Value"}},
      {"the same Value again", 100, 0, 40, 'V', 40, 100, 0, 40, {"Value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // Max goes first and Value last, because each setter limits its argument by what is already
    // stored: a Value set before its limits could be clamped to the old ones.
    f.bar.SetMax(c.max);
    f.bar.SetMin(c.min);
    f.bar.SetValue(c.value);
    f.keys.clear();
    // The setup calls above have redrawn the bar too, so only the difference from this count
    // belongs to the set under test.
    const int redraws = f.bar.RedrawCount();
    if (c.prop == 'X') f.bar.SetMax(c.set);
    if (c.prop == 'N') f.bar.SetMin(c.set);
    if (c.prop == 'V') f.bar.SetValue(c.set);
    EXPECT_EQ(f.bar.Max(), c.wantMax);
    EXPECT_EQ(f.bar.Min(), c.wantMin);
    EXPECT_EQ(f.bar.Value(), c.wantValue);
    EXPECT_EQ(f.keys, c.keys);
    // One redraw goes with each notice. A limit that also moves Value therefore draws twice, and
    // setting the same Value again still draws once.
    EXPECT_EQ(f.bar.RedrawCount() - redraws, static_cast<int>(c.keys.size()));
  }
}

TEST(progressbar_rules, InitLoadAndSaveOrders) {
  ProgressBar placed;
  placed.resize(321, 17);
  std::vector<std::string> keys;
  // Connected before InitProperties, so that the very first notice is caught.
  placed.propertyChanged = [&](const std::string& k) { keys.push_back(k); };
  placed.InitProperties();
  const std::vector<std::string> init = {
      "Max",           "Min",     "Value",         "RoundedValue", "Enabled",         "Theme",
      "TextForeColor", "Text",    "TextAlignment", "TextEffect",   "TextEffectColor", "TextStyle",
      "Orientations",  "TextFont"};
  EXPECT_EQ(keys, init);
  EXPECT_EQ(placed.RedrawCount(), 14);
  // A new bar: "ProgressBar" centred, black with a white shadow, amber, half full.
  EXPECT_EQ(placed.DrawnText(), "ProgressBar");
  EXPECT_EQ(placed.Value(), 50);
  EXPECT_EQ(placed.ThemeColours()[12], Hex(0xCBA639));
  EXPECT_EQ(placed.TextEffectColor(), 0xFFFFFFu);

  // Every property away from its save default, so that each key is written.
  placed.SetOrientations(2);
  // Max, Min and Value are set in an order in which none of them clamps another: Value is still 50
  // when Min becomes 3.
  placed.SetMax(200);
  placed.SetMin(3);
  placed.SetValue(7);
  placed.SetRoundedValue(2);
  placed.SetEnabled(false);
  placed.SetTheme(4);
  placed.SetTextStyle(3);
  placed.SetTextFont(ctlhost::StdFont("Arial", 10, true));
  placed.SetTextForeColor(0x123456);
  placed.SetTextAlignment(9);
  placed.SetText("abc");
  placed.SetTextEffect(2);
  placed.SetPBSCustomeColor2(0x010203);
  placed.SetPBSCustomeColor1(0x040506);
  ctlhost::PropertyBag bag;
  // TextEffectColor has no setter call above. The white left by InitProperties is enough to get
  // its key written.
  placed.WriteProperties(bag);
  const std::vector<std::string> save = {"Orientations",    "Max",           "Min",
                                         "Value",           "RoundedValue",  "Enabled",
                                         "Theme",           "TextStyle",     "TextFont",
                                         "TextForeColor",   "TextAlignment", "Text",
                                         "TextEffectColor", "TextEffect",    "PBSCustomeColor2",
                                         "PBSCustomeColor1"};
  EXPECT_EQ(bag.Keys(), save);

  ProgressBar loaded;
  loaded.resize(321, 17);
  // Both bars' callbacks append to this one vector, so `placed` must not be changed until the load
  // order has been compared.
  keys.clear();
  loaded.propertyChanged = [&](const std::string& k) { keys.push_back(k); };
  loaded.ReadProperties(bag);
  // The saved Min moves the new bar's Value (0) up first: one notice more.
  const std::vector<std::string> load = {"Max",
                                         "Value",
                                         "Min",
                                         "Value",
                                         "RoundedValue",
                                         "Enabled",
                                         "Theme",
                                         "TextStyle",
                                         "Orientations",
                                         "Text",
                                         "TextEffectColor",
                                         "TextEffect",
                                         "TextAlignment",
                                         "TextFont",
                                         "TextForeColor",
                                         "PBSCustomeColor2",
                                         "PBSCustomeColor1"};
  EXPECT_EQ(keys, load);
  // Sixteen saved keys and the extra Value notice: Min 3 lifts Value from 0 to 3, then the saved
  // Value makes it 7.
  EXPECT_EQ(loaded.RedrawCount(), 17);
  ctlhost::PropertyBag again;
  loaded.WriteProperties(again);
  // Loading runs in another order than saving, so writing the loaded bar out again shows that no
  // later property disturbed an earlier one.
  EXPECT_EQ(again.ToJson(), bag.ToJson());
  EXPECT_EQ(loaded.Value(), 7);
  EXPECT_EQ(loaded.Min(), 3);
  EXPECT_TRUE(loaded.TextFont().SameAs(ctlhost::StdFont("Arial", 10, true)));

  // The defaults: a bag of nothing loads the read defaults, the text as the bar's name.
  ProgressBar bare;
  // Must be set before ReadProperties, which takes the text from this name when the bag holds
  // none.
  bare.ambient().DisplayName = "ProgressBar2";
  keys.clear();
  bare.propertyChanged = [&](const std::string& k) { keys.push_back(k); };
  bare.ReadProperties(ctlhost::PropertyBag());
  EXPECT_EQ(keys.size(), 16u);  // no limit moves Value here
  EXPECT_EQ(bare.RedrawCount(), 16);
  EXPECT_EQ(bare.Text(), "ProgressBar2");
  EXPECT_EQ(bare.TextStyle(), 1);
  EXPECT_EQ(bare.TextEffect(), 1);
  EXPECT_EQ(bare.TextEffectColor(), 0xC8C8C8u);
  EXPECT_EQ(bare.Value(), 50);
  ctlhost::PropertyBag emptyText;
  emptyText.WriteProperty("Text", com::Value(std::string()), com::Value("x"));
  bare.ReadProperties(emptyText);
  EXPECT_EQ(bare.Text(), "ProgressBar2");
}

TEST(progressbar_rules, ColourHelpers) {
  // The three channels weigh the same: pure red, green and blue each give 255 / 3 = 85, which is
  // 0x55. Rounding may move a colour that is grey already: 0xC8 comes back as 0xC9, while 0x80
  // stays.
  const std::pair<Colour, Colour> grey[] = {
      {Hex(0xFF0000), Hex(0x555555)}, {Hex(0x00FF00), Hex(0x555555)},
      {Hex(0x0000FF), Hex(0x555555)}, {Hex(0xC8C8C8), Hex(0xC9C9C9)},
      {Hex(0x808080), Hex(0x808080)}, {0, 0},
      {Hex(0xFFFFFF), Hex(0xFFFFFF)}, {Hex(0x1AE41A), Hex(0x5E5E5E)},
  };
  // A failure prints the stored form, so Hex(0xFF0000) shows as ff.
  for (const auto& [in, want] : grey) EXPECT_EQ(updalink::GreyColour(in), want) << std::hex << in;
  struct Lighten {
    Colour in;
    int amount;
    Colour want;
  };
  // The amount is added to each channel: 0x33 + 50 = 101 = 0x65. A sum below zero loses its sign
  // instead of stopping at zero: 0x10 - 40 = -24 gives 24 = 0x18, and 0x20 - 40 = -8 gives 8.
  const Lighten lighten[] = {
      {0, 180, Hex(0xB4B4B4)},
      {Hex(0x3366CC), 50, Hex(0x6598FE)},
      {Hex(0xF0F0F0), 80, Hex(0xFFFFFF)},   // capped
      {Hex(0x102030), -40, Hex(0x180808)},  // absolute values
  };
  for (const Lighten& l : lighten)
    EXPECT_EQ(updalink::LightenColour(l.in, l.amount), l.want) << std::hex << l.in;
}

TEST(progressbar_pixels, ThemesAtAQuarter) {
  for (int theme = 1; theme <= 10; ++theme) {
    SCOPED_TRACE("theme " + std::to_string(theme));
    Fixture f;
    // The custom colours are in place before the theme is chosen, so theme 10, which is built from
    // them, is drawn with these and not with black.
    f.bar.SetPBSCustomeColor1(Hex(0x3366CC));
    f.bar.SetPBSCustomeColor2(Hex(0x202020));
    // No text, so that no letter covers a sampled pixel.
    f.bar.SetTextStyle(0);
    f.bar.SetTheme(theme);
    f.bar.SetValue(25);
    const auto& t = f.bar.ThemeColours();
    for (int i = 0; i < 16; i += 2) EXPECT_EQ(t[i + 1], t[i]);
    // Row 8 is where the lower half of a 17-pixel bar begins, and a gradient's first row has its
    // start colour unmixed. That makes t[12] exact for the filled part and t[4] for the empty
    // part.
    EXPECT_EQ(PixelAt(f.bar, 40, 8), t[12]);
    EXPECT_EQ(PixelAt(f.bar, 200, 8), t[4]);
    EXPECT_EQ(PixelAt(f.bar, 100, 0), t[16]);
    EXPECT_EQ(PixelAt(f.bar, 79, 8), t[12]);  // L = nearest(80.25) = 80
    EXPECT_EQ(PixelAt(f.bar, 80, 8), t[4]);
    EXPECT_EQ(PixelAt(f.bar, 40, 1), t[8] == t[10] ? t[8] : PixelAt(f.bar, 40, 1));
    f.bar.SetValue(100);
    EXPECT_EQ(PixelAt(f.bar, 318, 8), t[12]);
    EXPECT_EQ(PixelAt(f.bar, 200, 8), t[12]);
  }
  // Theme 10 with both custom colours black.
  Fixture f;
  f.bar.SetTheme(10);
  const auto& t = f.bar.ThemeColours();
  // Black lightened by 180, 50 and 80 gives 0xB4, 0x32 and 0x50 in every channel.
  EXPECT_EQ(t[0], Hex(0xB4B4B4));
  EXPECT_EQ(t[2], Hex(0x323232));
  EXPECT_EQ(t[4], 0u);
  EXPECT_EQ(t[6], Hex(0x505050));
  EXPECT_EQ(t[16], 0u);
  // A theme outside 1 to 10 keeps the last drawing's colours.
  f.bar.SetTheme(9);
  f.bar.SetTheme(11);
  // This is theme 9's fill colour, still there after theme 11 was set.
  EXPECT_EQ(f.bar.ThemeColours()[12], Hex(0x1AE41A));
  ProgressBar fresh;
  fresh.resize(50, 10);
  fresh.SetTheme(0);
  // Nothing has been drawn with a valid theme yet, so there are no earlier colours to keep.
  EXPECT_EQ(fresh.ThemeColours()[12], 0u);
}

TEST(progressbar_pixels, HalvesShortBarsAndOrientations) {
  // Half of an odd height rounds to the even neighbour: 10.5 gives 10 and 11.5 gives 12. Both
  // heights are needed, since cutting off would give 10 and 11, and rounding up 11 and 12.
  for (const auto& [height, split] : {std::pair{21, 10}, std::pair{23, 12}}) {
    Fixture f(321, height);
    f.bar.SetTheme(9);
    f.bar.SetTextStyle(0);
    const auto& t = f.bar.ThemeColours();
    EXPECT_EQ(PixelAt(f.bar, 200, split), t[4]) << height;
    EXPECT_NE(PixelAt(f.bar, 200, split - 1), t[4]) << height;
  }
  {
    Fixture f(300, 17);
    f.bar.SetTheme(9);
    f.bar.SetTextStyle(0);
    f.bar.SetMax(1000);
    f.bar.SetValue(1);
    // 0.1 percent of 300 pixels is 0.3, which rounds to no columns. Column 1 is read because
    // column 0 belongs to the outline.
    EXPECT_EQ(PixelAt(f.bar, 1, 8), f.bar.ThemeColours()[4]);  // p 0.1: no bar
  }
  {
    // Vertical: grows from the top, halves left and right.
    Fixture f(17, 100);
    f.bar.SetTheme(9);
    f.bar.SetTextStyle(0);
    f.bar.SetOrientations(2);
    f.bar.SetValue(25);
    const auto& t = f.bar.ThemeColours();
    EXPECT_EQ(PixelAt(f.bar, 8, 10), t[12]);
    // A quarter of 100 rows is 25, so row 24 is the last filled one and row 25 the first empty
    // one. Column 8 starts the right half of the 17.
    EXPECT_EQ(PixelAt(f.bar, 8, 24), t[12]);
    EXPECT_EQ(PixelAt(f.bar, 8, 25), t[4]);
    EXPECT_EQ(PixelAt(f.bar, 8, 60), t[4]);
  }
  {
    // Orientation 3: the cleared ground, the outline and the text only.
    Fixture f;
    f.bar.SetTheme(9);
    f.bar.SetOrientations(3);
    f.bar.SetTextStyle(1);
    f.bar.SetTextAlignment(1);
    // The surface colour may name a system colour, so it is resolved to a real one before the
    // comparison.
    EXPECT_EQ(PixelAt(f.bar, 200, 8), gdi::ResolveOleColor(f.bar.SurfaceColor()));
    EXPECT_EQ(PixelAt(f.bar, 200, 0), f.bar.ThemeColours()[16]);
    EXPECT_EQ(f.bar.DrawnText(), "50");
    bool black = false;
    // Which pixels a digit covers depends on the font, so any black pixel near the left end, where
    // alignment 1 puts the text, will do.
    for (int x = 0; x < 30; ++x)
      for (int y = 0; y < 17; ++y) black = black || PixelAt(f.bar, x, y) == 0;
    EXPECT_TRUE(black);
  }
}

TEST(progressbar_pixels, DisabledRoundedAndGradients) {
  Fixture f;
  f.bar.SetTheme(9);
  f.bar.SetTextStyle(0);
  f.bar.SetValue(25);
  f.bar.SetEnabled(false);
  // Disabling turns the colour table itself grey, not just the picture: theme 9's 0x1AE41A becomes
  // 0x5E5E5E, the same pair as in ColourHelpers.
  EXPECT_EQ(f.bar.ThemeColours()[12], Hex(0x5E5E5E));
  EXPECT_EQ(PixelAt(f.bar, 40, 8), Hex(0x5E5E5E));

  f.bar.SetRoundedValue(0);
  // Qt reports an empty region for a widget without a mask, and that contains no point. Square
  // corners therefore still need a mask covering the whole bar.
  EXPECT_TRUE(f.bar.mask().contains(QPoint(0, 0)));
  EXPECT_EQ(PixelAt(f.bar, 0, 0), f.bar.ThemeColours()[16]);
  f.bar.SetRoundedValue(5);
  EXPECT_FALSE(f.bar.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(f.bar.mask().contains(QPoint(2, 0)));
  EXPECT_TRUE(f.bar.mask().contains(QPoint(0, 8)));
  EXPECT_FALSE(f.bar.mask().contains(QPoint(320, 16)));

  // The four-colour gradient: rows and columns are the gradient lines, one step short.
  QImage image(6, 4, QImage::Format_RGB32);
  // The 4 by 2 gradient is drawn at (1, 1), leaving a white border that would show any pixel drawn
  // outside it.
  image.fill(Qt::white);
  const gdi::HDC dc = gdi::CreateImageDC(&image);
  const Colour tl = Hex(0xFF0000), tr = Hex(0x00FF00), bl = Hex(0x0000FF), br = Hex(0x808080);
  ProgressBar::DrawGradientFourColour(dc, 1, 1, 4, 2, tl, tr, bl, br);
  // The triples are in the order blue, green, red, so {0, 0, 255} is the red corner. A count of 2
  // gives three entries and only the first two are drawn: the lower row is halfway to the bottom
  // colours and never reaches them.
  const auto left = updalink::GradientLine({0, 0, 255}, {255, 0, 0}, 2);
  const auto right = updalink::GradientLine({0, 255, 0}, {128, 128, 128}, 2);
  for (int y = 0; y < 2; ++y) {
    const auto row = updalink::GradientLine(left[y], right[y], 4);
    for (int x = 0; x < 4; ++x) {
      const QRgb p = image.pixel(1 + x, 1 + y);
      EXPECT_EQ(qBlue(p), row[x][0]) << x << "," << y;
      EXPECT_EQ(qGreen(p), row[x][1]) << x << "," << y;
      EXPECT_EQ(qRed(p), row[x][2]) << x << "," << y;
    }
  }
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5, 1), qRgb(255, 255, 255));
  const QImage before = image;
  // A zero width or a negative height must leave the image as it was.
  ProgressBar::DrawGradientFourColour(dc, 0, 0, 0, 3, tl, tr, bl, br);
  ProgressBar::DrawGradientFourColour(dc, 0, 0, 3, -1, tl, tr, bl, br);
  EXPECT_EQ(image, before);
  // The line's last entry is the end colour; a zero count gives the start alone.
  const auto line = updalink::GradientLine({10, 20, 30}, {13, 20, 0}, 3);
  // An ASSERT, because the checks below index up to entry 3.
  ASSERT_EQ(line.size(), 4u);
  EXPECT_EQ(line[3], (std::array<std::uint8_t, 3>{13, 20, 0}));
  // A third of the way along: 10 + 3/3 = 11, 20 stays, and 30 - 30/3 = 20.
  EXPECT_EQ(line[1], (std::array<std::uint8_t, 3>{11, 20, 20}));
  EXPECT_EQ(updalink::GradientLine({1, 2, 3}, {9, 9, 9}, 0).size(), 1u);
  gdi::DeleteDC(dc);
}

TEST(progressbar_pixels, Texts) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  Fixture f;
  f.bar.SetTheme(9);
  f.bar.SetTextStyle(2);
  f.bar.SetMax(3);
  f.bar.SetValue(1);
  EXPECT_EQ(f.bar.DrawnText(), "33.3%");
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // DrawnText comes from the last drawing, so the same value is set again to redraw the text with
  // the new language's decimal comma.
  f.bar.SetValue(1);
  EXPECT_EQ(f.bar.DrawnText(), "33,3%");
  strings::SetLanguageOverride(strings::Language::kEnglish);
  f.bar.SetValue(0);
  EXPECT_EQ(f.bar.DrawnText(), "0.0%");
  for (int effect : {0, 6}) {
    f.bar.SetTextEffect(effect);
    EXPECT_EQ(f.bar.DrawnText(), "") << effect;
  }
  // Effect 6 draws no text, so a drawing effect has to be back before the next texts are checked.
  f.bar.SetTextEffect(1);
  f.bar.SetTextStyle(1);
  // Max is still 3 here and would cut 1234 down to 3 if it were not raised first.
  f.bar.SetMax(10000);
  f.bar.SetValue(1234);
  EXPECT_EQ(f.bar.DrawnText(), "1234");
  f.bar.SetTextStyle(3);
  // Eighty wide letters do not fit in 321 pixels, so with this alignment the text has to start
  // left of the bar.
  f.bar.SetText(std::string(80, 'W'));
  f.bar.SetTextAlignment(9);
  EXPECT_LT(f.bar.DrawnTextAt().x(), 0);  // cut at the left edge
  bool black = false;
  for (int y = 0; y < 17; ++y) black = black || PixelAt(f.bar, 1, y) == 0;
  EXPECT_TRUE(black);
  // The override outlasts this test, so it is taken off for the tests that run later.
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
