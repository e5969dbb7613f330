#pragma once
// A rectangle of a device context captured as a picture object.

#include "platform/ctlhost/StdPicture.h"
#include "platform/gdi/Gdi.h"

namespace zv {

// A copy of (left, top, width, height) of the source; on a 256-colour palette display the
// picture carries the system palette, otherwise no palette.
ctlhost::Picture PictureFromDC(gdi::HDC source, int left, int top, int width, int height);

// A picture that owns the bitmap and palette from then on; null when the handle is no bitmap.
ctlhost::Picture PictureFromBitmap(gdi::HBITMAP bitmap, gdi::HPALETTE palette);

}  // namespace zv
