#pragma once
// The button's colour schemes and the drawing helpers its faces use.

#include <cstdint>
#include <memory>

#include "platform/ctlhost/StdPicture.h"
#include "platform/gdi/Gdi.h"
#include "uicontrols/cAlphaBitmap.h"
#include "uicontrols/modCommon.h"

namespace zv {

// The colour slots of a button. The first twenty are gradients (some drawn with their start
// colour alone); the last three single colour values.
struct ButtonColors {
  tColor MenuBack, MenuHover, MenuPressed, MenuChecked, MenuBorder, MenuSeparator;
  tColor NavBack, NavHover, NavPressed, NavChecked, NavBorder;
  tColor NoteShade, FrameTitle, LabelBack, LabelTopLine, NoteInner;
  tColor ToolBarBack, ExplorerBack, Label2003Back, CommandStrip;
  std::int32_t DisabledText = 0;
  std::int32_t SelectedText = 0;
  std::int32_t ThemeBack = 0;
};

// The columns of the scheme table.
enum class Scheme { kBlue, kOliven, kSilver, kLightBlue, kBlack, kNonXP, kLowColour };
constexpr int kSlotCount = 23;

// Fills the slots from a column; slots the column leaves ("kept") stay as they are.
void ApplyScheme(Scheme scheme, ButtonColors* colors);
// The column's cell of slot i (0..22, in the order of ButtonColors): start and stop, whether
// the slot is a gradient, whether the column sets it at all.
struct SchemeCell {
  std::uint32_t start;
  std::uint32_t stop;
  bool gradient;
  bool set;
};
SchemeCell SchemeTable(int slot, Scheme scheme);
const char* SlotName(int slot);
// Reads slot i of a set of colours back as a cell (for tests and the theme event).
SchemeCell SlotOf(const ButtonColors& colors, int slot);

// The record GetButtonColor hands out.
struct tColorLong {
  std::int32_t StartColor = 0;
  std::int32_t StopColor = 0;
};
struct tColorType {
  tColorLong Back, Move, Press, Frame;
};
struct tMenuColorType {
  tColorType MenuButton, NavigationButton, ToolBar;
  std::int32_t DefaultBackColor = 0;
};
tMenuColorType ButtonColorRecord(const ButtonColors& colors);

// The stop colour when which is -1, else the start colour; 0 when a channel is no byte.
std::int32_t GradientEnd(const tColor& colors, int which);
// Fills (fill 1) or frames the half-open rectangle with a solid brush.
void DrawRect(gdi::HDC dc, int left, int top, int right, int bottom, std::uint32_t color,
              int fill);
// Copies width x height of the source to the target, leaving out pixels of the mask colour.
void MaskedCopy(gdi::HDC target, gdi::HDC targetAgain, gdi::HDC source, int sourceX,
                int sourceY, int width, int height, int targetX, int targetY,
                std::uint32_t maskColor);
// The picture as an alpha section: black transparent, every other pixel at a quarter.
std::unique_ptr<cAlphaBitmap> FadeToAlpha(const ctlhost::Picture& picture);
// The window region with three pixels cut at each rounded corner (RoundCornerType).
gdi::HRGN CornerRegion(int width, int height, int roundCorner);

}  // namespace zv
