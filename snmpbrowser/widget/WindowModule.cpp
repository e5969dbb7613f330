// The entry of zvSNMPBrowser-widget.so, the control's window, which the control library loads
// beside itself at the first window a form asks for.

#include <cstddef>

#include "snmpbrowser/widget/SNMPBrowserWidget.h"

extern "C" QWidget* SNMPBrowserCreateWindow(int version, std::size_t controlSize,
                                            snmpbrowser::SNMPBrowser* control, QWidget* parent) {
  // A module of another build could read the control's members at other places.
  if (version != snmpbrowser::kWindowModuleVersion ||
      controlSize != sizeof(snmpbrowser::SNMPBrowser) || !control)
    return nullptr;
  return snmpbrowser::CreateBrowserWidget(*control, parent);
}
