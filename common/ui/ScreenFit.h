#pragma once
// A top-level window placed by its outer frame, as the platform's windows are: with a window
// manager the frame (title bar and borders) is only known once the window is shown, so the
// placement is made again when it is.

#include <QRect>

class QLabel;
class QWidget;

namespace ui {

// The area a window that takes "the whole screen" gets: the available area of its screen (the
// screen less the desktop's panels), else the primary screen's.
QRect ScreenArea(const QWidget& window);

// Gives the window's frame the area: at once by the frame known now, and again, once, when the
// window manager has put its frame on.
void FitFrameTo(QWidget& window, const QRect& area);

// The client rectangle whose frame, with the margins given, is area.
QRect ClientForFrame(const QRect& area, int left, int top, int right, int bottom);

// Fits a label to its text as this screen's fonts draw it: a label placed past its container's
// right edge ends at that edge (the container would hide the rest), and a word-wrapped label
// grows downwards, never shrinking, until every line of its text shows. The label's bottom
// afterwards, in its container.
int FitLabelToText(QLabel& label);

}  // namespace ui
