// The picker's properties and error codes.

#include "manager/colorpicker/cColorPicker.h"

namespace colorpicker {

namespace {

// The platform's base for an object's own error numbers.
constexpr std::int32_t kObjectErrorBase = static_cast<std::int32_t>(0x80040000u);

// An array that was never set is returned as a single zero at index -1, where lower and upper are
// both -1. The separate flag keeps an array deliberately set to empty distinct from that.
LongArray CopyOrEmpty(const LongArray& array, bool set) {
  if (set) return array;
  return LongArray{-1, {0}};
}

}  // namespace

LongArray cColorPicker::CustomPalette() const {
  return CopyOrEmpty(customPalette, hasCustomPalette);
}

void cColorPicker::SetCustomPalette(const LongArray& v) {
  customPalette = v;
  hasCustomPalette = true;
}

LongArray cColorPicker::PersonalPalette() const {
  return CopyOrEmpty(personalPalette, hasPersonalPalette);
}

void cColorPicker::SetPersonalPalette(const LongArray& v) {
  personalPalette = v;
  hasPersonalPalette = true;
}

std::int32_t cColorPicker::LastErr() const {
  // Zero stays zero so that callers can test for success; 1962 becomes 0x800407AA, a negative
  // number.
  return lastError == 0 ? 0 : kObjectErrorBase + lastError;
}

std::string cColorPicker::LastErrDescription() const {
  switch (lastError) {
    case 0:
      return "";
    case 1962:
      return "User Aborted Function";
    case 1963:
      return "Function Lost Focus";
    case 1964:
      return "Failed to Initialize";
    default:
      return "Unknown {" + std::to_string(lastError) + "}";
  }
}

void cColorPicker::SetScreenCursor(std::shared_ptr<ctlhost::StdPicture> picture) {
  if (picture && picture->type() == ctlhost::StdPicture::kIcon) {
    screenCursor = std::move(picture);
  } else {
    // Anything but an icon clears the cursor set earlier.
    screenCursor.reset();
  }
}

// Leaves only 2, 3, 4, 6 or 8: both 5 and 7 become 6.
void cColorPicker::SetMagFactor(int v) {
  if (v < 2) {
    magFactor = 2;
  } else if (v == 5 || v == 7) {
    magFactor = 6;
  } else if (v > 8) {
    magFactor = 8;
  } else {
    magFactor = v;
  }
}

int cColorPicker::ChooseStartTab(int startTab) const {
  if (startTab < 0 || startTab > 2) startTab = 0;
  // Tabs in order of preference, of which the first visible one wins. Negative colours are system
  // colours and favour tab 2, named ones tab 1. An unnamed plain colour with start tab 0 gives
  // "0012".
  std::string digits;
  if (options & KeepStartTab) digits += static_cast<char>('0' + startTab);
  if (initialColor < 0) digits += '2';
  if (!ReturnNamedColorByValue(initialColor, false, false).empty()) digits += '1';
  digits += static_cast<char>('0' + startTab);
  digits += "012";
  for (char d : digits) {
    if (IsTabVisible(d - '0')) return d - '0';
  }
  return 0;
}

gdi::Rect cColorPicker::PlacePopup(int x, int y, int width, int height,
                                   const gdi::Rect& workArea) const {
  if (options & CenterHorizontal) {
    x -= width / 2;
  } else if (options & AlignRight) {
    x -= width;
  }
  if (options & CenterVertical) {
    y -= height / 2;
  } else if (options & AlignBottom) {
    y -= height;
  }
  // The order decides what an oversized popup loses. Too wide, it keeps its left edge; too tall,
  // its bottom: height 700 in an area from 0 to 600 gives y = -100.
  if (x + width > workArea.right) x = workArea.right - width;
  if (x < workArea.left) x = workArea.left;
  if (y < workArea.top) y = workArea.top;
  if (y + height > workArea.bottom) y = workArea.bottom - height;
  return {x, y, x + width, y + height};
}

}  // namespace colorpicker
