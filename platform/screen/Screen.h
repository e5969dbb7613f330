#pragma once
// The X screen as the colour picker reads it: single pixels and small squares, the pointer and
// the work area. Only an X11 display can be read; elsewhere (offscreen, Wayland) a grab says it
// failed. Tests may stand in an image for the screen.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

#include "platform/gdi/Gdi.h"

namespace screen {

// Whether the screen's pixels can be read here.
bool CanGrab();
// A copy of the screen square (clipped to the screen, black beyond); none without a grab.
std::optional<QImage> Grab(const QRect& area);
std::optional<gdi::ColorRef> Pixel(QPoint at);
// The pointer's position and the work area of the screen it is on.
QPoint CursorPos();
QRect WorkArea(QPoint at);
// An image that stands for the screen from now on; null gives the real screen back.
void SetTestScreen(const QImage* image);

}  // namespace screen
