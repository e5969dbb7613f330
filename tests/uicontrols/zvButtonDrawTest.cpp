/*
 * Checks the button's colours and drawing without reading the screen. The scheme table is parsed
 * row by row and compared with the slots of a button set to each theme, then single tests look at
 * pixels of the button's back image, its window mask and the faded picture. Table cells hold blue
 * in the highest byte, while image pixels are RRGGBB, so the same colour appears reversed in the
 * pixel tests. Display depth is shared by the process, so each test that lowers it to 8 bits sets
 * it back to 32.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <set>
#include <sstream>

#include "base/text/VbStrings.h"
#include "platform/gdi/System.h"
#include "uicontrols/modButton.h"
#include "uicontrols/zvButton.h"

namespace {

using zv::zvButton;

// The documented colour schemes, one line a slot: start / stop, or one value; "kept" leaves
// the slot as it was.
const char* const kSchemes =
    "| MenuBack | FEECDD / E2A981 | DEF7F4 / 91C6B7 | FAF4F3 / B59799 | FFEFE3 / FFD3B1 | 000000 / C0C0C0 | F2F4F5 / CAD2D5 | D8E9EC / D8E9EC |\n"
    "| MenuHover | CEF7FF / 94D3FF | CEF7FF / 94D3FF | CEF7FF / 94D3FF | CCF5FF / 75DBFF | CCF5FF / 75DBFF | D2BDB6 / D2BDB6 | FFFFFF / FFFFFF |\n"
    "| MenuPressed | 87CBFE / 4C8FFE | 87CBFE / 4C8FFE | 87CBFE / 4C8FFE | 3D97FC / 5EB8FF | 3D97FC / 5EB8FF | B59285 / B59285 | 808000 / 808000 |\n"
    "| MenuChecked | 8CD5FF / 55ADFF | 8CD5FF / 55ADFF | 8CD5FF / 55ADFF | 92CFFF / 49AFFF | 92CFFF / 49AFFF | D8D5D4 / D8D5D4 | FFFFFF / FFFFFF |\n"
    "| MenuBorder | 800000 | 385D3F | 6F4B4B | 69BDFF | 000000 | 6A240A | 808000 |\n"
    "| MenuSeparator | 9C613B | 588060 | 947C7C | D99D6F | 000000 | D1D8DB | D8E9EC |\n"
    "| NavBack | FCE1CB / E0A47D | CFF0EA / 8CC0B1 | ECE2E1 / B19395 | FFEFE3 / FFD1AD | 000000 / C0C0C0 | FFFFFF / C9D1D5 | D8E9EC / D8E9EC |\n"
    "| NavHover | DCFFFF / 5BC0F7 | DCFFFF / 5BC0F7 | DCFFFF / 5BC0F7 | E4FEFF / 67D7FF | E4FEFF / 67D7FF | D2BDB6 / D2BDB6 | FFFFFF / FFFFFF |\n"
    "| NavPressed | 94EEFB / 1595EE | 94EEFB / 1595EE | 94EEFB / 1595EE | 64D3FF / 3C8CFF | 64D3FF / 3C8CFF | B59285 / B59285 | 808000 / 808000 |\n"
    "| NavChecked | 94EEFB / 1595EE | 94EEFB / 1595EE | 94EEFB / 1595EE | 96E1FF / 3FABFF | 96E1FF / 3FABFF | D8D5D4 / D8D5D4 | FFFFFF / FFFFFF |\n"
    "| NavBorder | 962D00 | 588060 | 947C7C | CF9365 | 000000 | 808080 | 99A8AC |\n"
    "| NoteShade | A7938A / 82726B | A7938A / 82726B | A7938A / 82726B | A7938A / 82726B | A7938A / 82726B | A7938A / 82726B | 808080 / 808080 |\n"
    "| FrameTitle | D68759 / 933803 | 82C0AF / 447A63 | BFA7A8 / 916F70 | FFEFE3 / FFD2AF | 000000 / C0C0C0 | 808080 / 808080 | 99A8AC / 99A8AC |\n"
    "| LabelBack | FADAC4 / F5BFA0 | E4F1F2 / AADADA | F7F3F3 / E6D8D8 | FFE8D6 / FFE8D6 | 000000 / C0C0C0 | F4F5F6 / CAD2D6 | D8E9EC / D8E9EC |\n"
    "| LabelTopLine | F5BE9E | A7D9D9 | E5D7D7 | FFFFFF | 000000 | C8D0D4 | 99A8AC |\n"
    "| NoteInner | 000000 | 000000 | 000000 | 000000 | 000000 | 000000 | kept |\n"
    "| ToolBarBack | F7CEB4 / F7CEB4 | CBE7E7 / CBE7E7 | EFE7E7 / EFE7E7 | FFDBBF / FFDBBF | 000000 / C0C0C0 | E1E5E7 / E1E5E7 | C8D0D4 / C8D0D4 |\n"
    "| ExplorerBack | FEECDD / C97A4A | DEF7F4 / DEF7F4 | FAF4F3 / B5A2A2 | FFEFE3 / FFEFE3 | FFEFE3 / FFEFE3 | F2F4F5 / C8D0D4 | FFFFFF / FFFFFF |\n"
    "| Label2003Back | FEECDD / E2A981 | DEF7F4 / 91C6B7 | FAF4F3 / B59799 | FFEFE3 / FFD3B1 | 000000 / C0C0C0 | F2F4F5 / CAD2D5 | D8E9EC / D8E9EC |\n"
    "| CommandStrip | D68759 / 933803 | 82C0AF / 447A63 | BFA7A8 / 916F70 | FFE8D7 / D99D6F | FFE8D7 / D99D6F | 808080 / 808080 | 99A8AC / 99A8AC |\n"
    "| DisabledText | 8D8D8D | 8D8D8D | 8D8D8D | 8D8D8D | 8D8D8D | 8D8D8D | 8D8D8D |\n"
    "| SelectedText | 80000012 | 80000012 | 80000012 | 80000012 | 80000012 | FFFFFF | FFFFFF |\n"
    "| ThemeBack | FADAC4 | E4F1F2 | F7F3F3 | FFDBBF | FFDBBF | F4F5F6 | FFFFFF |\n";

// Parsed as unsigned because cells such as 80000012 do not fit a signed 32-bit number.
std::uint32_t Hex(const std::string& s) { return static_cast<std::uint32_t>(std::stoul(s, nullptr, 16)); }

// Reads the button's own back image and drops the alpha byte.
std::uint32_t At(zvButton& b, int x, int y) { return b.BackImage().pixel(x, y) & 0xFFFFFF; }

TEST(zvbutton_draw, EveryCellOfTheSchemeTable) {
  // The theme of each column; -1: a display of 256 colours.
  const long themes[7] = {1, 2, 3, 5, 6, 4, -1};
  std::istringstream lines(kSchemes);
  std::string line;
  int slot = 0;
  std::vector<std::vector<std::string>> table;
  while (std::getline(lines, line)) {
    auto cells = text::Split(line, "|");
    std::vector<std::string> row;
    for (auto& c : cells) {
      const std::string t = text::Trim(c);
      // The bars at both ends of a line give empty pieces, which are dropped here. What remains is
      // the slot name and seven theme cells.
      if (!t.empty()) row.push_back(t);
    }
    ASSERT_EQ(row.size(), 8u) << line;
    // Rows are matched to slots by position, so the table must keep the order of the slot numbers.
    EXPECT_STREQ(zv::SlotName(slot), row[0].c_str());
    table.push_back(row);
    ++slot;
  }
  // Must stop the test on a mismatch: the loops below index the table up to the slot count.
  ASSERT_EQ(slot, zv::kSlotCount);
  for (int col = 0; col < 7; ++col) {
    // A fresh button for each column, so a slot that a scheme leaves alone still has its initial 0
    // and not a colour from the column before.
    zvButton b;
    if (themes[col] < 0) {
      gdi::SetDisplayBitsPerPixel(8);
      // Makes the existing button choose its colours again while the display reports 8 bits. The
      // depth can go back at once, since the chosen colours stay in the button.
      b.WindowProc();
      gdi::SetDisplayBitsPerPixel(32);
    } else {
      b.SetForceTheme(themes[col]);
    }
    for (int s = 0; s < zv::kSlotCount; ++s) {
      // Cell 0 is the slot name, so theme column 0 is cell 1.
      const std::string& cell = table[s][col + 1];
      const zv::SchemeCell got = zv::SlotOf(b.colors(), s);
      if (cell == "kept") {
        EXPECT_EQ(got.start, 0u) << table[s][0];  // black for a new control
        continue;
      }
      const auto parts = text::Split(cell, " / ");
      // Label2003Back is a copy of MenuBack, whatever its row says.
      EXPECT_EQ(got.start, Hex(parts[0])) << table[s][0] << " column " << col;
      // A cell with a single value checks only the start colour; the slot's stop colour is not
      // looked at.
      if (parts.size() == 2) {
        EXPECT_EQ(got.stop, Hex(parts[1])) << table[s][0] << " column " << col;
      }
    }
  }
}

TEST(zvbutton_draw, TheBlueColourRecord) {
  zvButton b;
  b.SetForceTheme(zvButton::Blue);
  const zv::tMenuColorType r = b.GetButtonColor();
  EXPECT_EQ(r.MenuButton.Back.StartColor, 0xFEECDD);
  EXPECT_EQ(r.MenuButton.Back.StopColor, 0xE2A981);
  EXPECT_EQ(r.MenuButton.Move.StartColor, 0xCEF7FF);
  // The menu frame carries the start colour of MenuHover, not the 800000 of MenuBorder. The
  // navigation frame does match its border row.
  EXPECT_EQ(r.MenuButton.Frame.StartColor, 0xCEF7FF);
  EXPECT_EQ(r.NavigationButton.Frame.StartColor, 0x962D00);
  EXPECT_EQ(r.ToolBar.Back.StartColor, 0xF7CEB4);
  EXPECT_EQ(r.DefaultBackColor, 0xFADAC4);
  // These fields of the record are not filled in and stay 0, although the matching slots of the
  // scheme have colours.
  EXPECT_EQ(r.MenuButton.Move.StopColor + r.MenuButton.Press.StartColor + r.MenuButton.Press.StopColor +
                r.MenuButton.Frame.StopColor + r.NavigationButton.Back.StartColor +
                r.NavigationButton.Back.StopColor + r.NavigationButton.Move.StartColor +
                r.NavigationButton.Press.StartColor + r.NavigationButton.Frame.StopColor +
                r.ToolBar.Back.StopColor + r.ToolBar.Move.StartColor + r.ToolBar.Frame.StartColor,
            0);
  EXPECT_EQ(b.CurrentTheme, 1);
  EXPECT_EQ(b.BackColor(), 0xFADAC4u);
}

// Puts a button in a shown window of its own. The window is the button's parent and deletes it, so
// the raw pointer is valid for as long as this object lives. InitProperties runs before the button
// gets its size and is shown.
struct Shown {
  Shown(int w, int h) {
    window.resize(w + 20, h + 20);
    button = new zvButton(&window);
    button->InitProperties();
    button->setGeometry(0, 0, w, h);
    window.show();
  }
  QWidget window;
  zvButton* button;
};

TEST(zvbutton_draw, ALightBlueNavigationButton) {
  Shown s(100, 24);
  zvButton& b = *s.button;
  b.Refresh();
  EXPECT_EQ(b.CurrentTheme, 5);
  // The column for theme 5 gives NavBack as FFEFE3 / FFD1AD, which reads E3EFFF and ADD1FF in the
  // image. The start colour is at the top, the stop colour is reached at row 8, a third of the way
  // down, and the shade then lightens again towards the bottom.
  EXPECT_EQ(At(b, 50, 0), 0xE3EFFFu);
  EXPECT_EQ(At(b, 50, 8), 0xADD1FFu);
  EXPECT_EQ(At(b, 50, 22), 0xCDE3FFu);
  // The border colour CF9365, reversed, fills the last row. The top right pixel checked next still
  // has the gradient colour, so no border is drawn there.
  EXPECT_EQ(At(b, 50, 23), 0x6593CFu);
  EXPECT_EQ(At(b, 99, 0), 0xE3EFFFu);
}

TEST(zvbutton_draw, DisabledCaptionsAreGrey) {
  Shown s(120, 24);
  zvButton& b = *s.button;
  b.SetCaption("Disabled");
  b.SetEnabled(false);
  int grey = 0;
  const gdi::Rect r = b.captionRect();
  EXPECT_EQ(r.left, 10);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 120; ++x) grey += At(b, x, y) == 0x8D8D8Du;
  // Only pixels of exactly the DisabledText colour count. Smoothed edges of the letters have other
  // shades, so the limit is a low one that proves the text was drawn, not how many pixels it
  // covers.
  EXPECT_GT(grey, 20);
}

TEST(zvbutton_draw, APressedNavigationButtonChoosesTheSelectedTextColour) {
  Shown s(100, 24);
  zvButton& b = *s.button;
  // This theme gives white as its selected text, where the first five columns of the table hold
  // 80000012, so the result shows that the theme's own value was taken.
  b.SetForceTheme(zvButton::NonXP);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Delivered before the call returns, so the colour can be read at once. No release follows,
  // which leaves the button pressed.
  QCoreApplication::sendEvent(&b, &press);
  EXPECT_EQ(b.ForeColor(), 0xFFFFFFu);
}

TEST(zvbutton_draw, RoundCornersCutTwelvePixelsOfASquare) {
  Shown s(24, 24);
  zvButton& b = *s.button;
  b.SetRoundCorner(zvButton::Both);
  // Qt sends no resize event when the size is unchanged. Going to 25 and back makes the button
  // handle a real change that ends at the 24 x 24 the test needs.
  b.resize(25, 24);
  b.resize(24, 24);
  const QRegion mask = b.mask();
  // Three pixels at each corner: the corner itself and its neighbour along either edge.
  const std::set<std::pair<int, int>> cut = {{0, 0},   {1, 0},   {0, 1},   {0, 23},
                                             {1, 23},  {0, 22},  {22, 0},  {23, 0},
                                             {23, 1},  {22, 23}, {23, 23}, {23, 22}};
  int missing = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool inside = mask.contains(QPoint(x, y));
      // Compares every pixel, so a hole elsewhere in the mask fails just as a corner left uncut
      // does.
      EXPECT_EQ(inside, !cut.count({x, y})) << x << "," << y;
      missing += !inside;
    }
  }
  EXPECT_EQ(missing, 12);
}

TEST(gdi_Fade, FadeToAlphaMakesBlackTransparentAndTheRestAQuarter) {
  QImage img(3, 1, QImage::Format_RGB32);
  img.setPixel(0, 0, 0xFF000000u);
  img.setPixel(1, 0, 0xFFFFFFFFu);
  img.setPixel(2, 0, 0xFF0180FFu);  // red 1, green 128, blue 255
  auto dib = zv::FadeToAlpha(ctlhost::StdPicture::FromImage(img));
  const std::uint8_t* p = dib->DIBSectionBitsPtr();
  // Four bytes a pixel: blue, green, red, alpha. The colours are scaled along with the alpha of
  // 64, so the third pixel's 255, 128 and 1 become 64, 32 and 0. Black gets alpha 0 as well.
  const std::uint8_t want[12] = {0, 0, 0, 0, 64, 64, 64, 64, 64, 32, 0, 64};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], want[i]) << i;
  // Blended over mid grey, white gives #A0A0A0.
  QImage grey(3, 1, QImage::Format_RGB32);
  grey.fill(0xFF808080u);
  gdi::HDC dc = gdi::CreateImageDC(&grey);
  // The colours already include their alpha, so white adds 64 to what is left of the grey: 128 *
  // 191 / 255 is about 96, and 64 + 96 = 160, or 0xA0. The constant 255 fades nothing further.
  dib->AlphaPaintPicture(dc, 0, 0, -1, -1, 0, 0, 255);
  gdi::DeleteDC(dc);
  EXPECT_EQ(grey.pixel(1, 0) & 0xFFFFFF, 0xA0A0A0u);
  // Where the source was black the grey shows through unchanged.
  EXPECT_EQ(grey.pixel(0, 0) & 0xFFFFFF, 0x808080u);
}

TEST(gdi_Fade, AtEightBitsTheThemeStaysAndTheLowColourSchemeIsUsed) {
  gdi::SetDisplayBitsPerPixel(8);
  // The constructor picks the scheme from the depth it finds, so only this line has to run at 8
  // bits.
  zvButton b;
  gdi::SetDisplayBitsPerPixel(32);
  EXPECT_EQ(b.CurrentTheme, 0);
  // White is the ThemeBack cell of the table's last column, and slot 0 below matches that column's
  // MenuBack.
  EXPECT_EQ(b.BackColor(), 0xFFFFFFu);
  EXPECT_EQ(zv::SlotOf(b.colors(), 0).start, 0xD8E9ECu);
}

}  // namespace
