#pragma once
// Text turned about its centre, in the font selected in a device context.

#include <string>

#include "platform/gdi/Gdi.h"

namespace zv {

// Draws text centred on (x, y) turned by angle degrees (anticlockwise); false when the context
// has no font or the turned font cannot be selected.
bool DrawRotatedText(gdi::HDC hdc, const std::string& text, int x, int y, float angle);

// Turns p about c by angle degrees (anticlockwise on the screen).
void RotatePoint(const gdi::Point& c, gdi::Point* p, float angle);

}  // namespace zv
