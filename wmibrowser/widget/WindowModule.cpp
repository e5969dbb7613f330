// The entry of zvWMIBrowser-widget.so, the control's window, which the control library loads
// beside itself at the first window a form asks for.

#include <cstddef>

#include "wmibrowser/widget/WMIBrowserWidget.h"

extern "C" QWidget* WMIBrowserCreateWindow(int version, std::size_t controlSize,
                                           wmibrowser::WMIBrowser* control, QWidget* parent) {
  // A module of another build could read the control's members at other places.
  if (version != wmibrowser::kWindowModuleVersion ||
      controlSize != sizeof(wmibrowser::WMIBrowser) || !control)
    return nullptr;
  return wmibrowser::CreateWMIBrowserWidget(*control, parent);
}
