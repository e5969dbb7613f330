#pragma once
// Text boxes whose right click opens the program's own menu. On X11 a text box opens Qt's
// standard menu on the right press and that menu takes the release, so a handler that waits
// for the release never runs; the box must give up its own menu.

class QWidget;

namespace ui {

// The box (and its viewport, for a scrolling box) gets no menu of its own: its right press and
// release reach it and its event filters as plain mouse events.
void KeepRightClick(QWidget& box);

}  // namespace ui
