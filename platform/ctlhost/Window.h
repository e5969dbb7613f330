#pragma once
// Window handles: every widget that a program asks about gets a number of its own, as the
// platform's handles, and the number leads back to the widget while it lives. Which window
// lies under the cursor can be replaced by tests.

#include <functional>

class QWidget;

namespace ctlhost {

long WindowHandle(QWidget* widget);
// Null when the handle is unknown or its widget is gone.
QWidget* WidgetOfHandle(long handle);
// A number from the same series for a window that has no widget.
long ReserveWindowHandle();

// The handle of the window under the mouse cursor (0 for none).
long WindowUnderCursor();
// Replaces the lookup (for tests); an empty function restores it.
void SetWindowUnderCursor(std::function<long()> lookup);

}  // namespace ctlhost
