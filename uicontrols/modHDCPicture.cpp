/*
 * Copies part of a device context into a new bitmap and wraps it, with a palette where the display
 * needs one, as a picture object.
 */
#include "uicontrols/modHDCPicture.h"

namespace zv {

ctlhost::Picture PictureFromDC(gdi::HDC source, int left, int top, int width, int height) {
  const gdi::HDC memory = gdi::CreateCompatibleDC(source);
  // Made from the source, since a new memory context holds a monochrome bitmap and would yield
  // another one.
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(source, width, height);
  const gdi::HGDIOBJ oldBitmap = gdi::SelectObject(memory, bitmap);
  const bool paletteDevice = (gdi::GetDeviceCaps(source, gdi::kRasterCaps) & gdi::kRcPalette) != 0;
  const bool palette256 = paletteDevice && gdi::GetDeviceCaps(source, gdi::kSizePalette) == 256;
  gdi::HPALETTE palette = 0, oldPalette = 0;
  if (palette256) {
    palette = gdi::CreateHalftonePalette256();
    oldPalette = gdi::SelectPalette(memory, palette, false);
    gdi::RealizePalette(memory);
  }
  gdi::BitBlt(memory, 0, 0, width, height, source, left, top, gdi::kSrcCopy);
  // The bitmap must leave the memory context before the picture takes it over.
  gdi::SelectObject(memory, oldBitmap);
  if (palette256) gdi::SelectPalette(memory, oldPalette, false);
  gdi::DeleteDC(memory);
  return PictureFromBitmap(bitmap, palette);
}

ctlhost::Picture PictureFromBitmap(gdi::HBITMAP bitmap, gdi::HPALETTE palette) {
  return ctlhost::StdPicture::FromBitmap(bitmap, palette);
}

}  // namespace zv
