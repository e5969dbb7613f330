// The control's saved properties. Apart from the control, since the property bag stands on Qt
// Gui (its pictures) and the control library stays without it.

#include "platform/ctlhost/PropertyBag.h"
#include "wmibrowser/WMIBrowser.h"

namespace wmibrowser {

// The stored values are kept for the next save; the panes keep the looks of their design.
void WMIBrowser::ReadProperties(const ctlhost::PropertyBag& bag) {
  long e = 0;
  m_Appearance = bag.ReadProperty("Appearance", com::Value(std::int32_t{1})).ToLong(&e);
  if (e) m_Appearance = 1;
  m_BorderStyle = bag.ReadProperty("BorderStyle", com::Value(std::int32_t{1})).ToLong(&e);
  if (e) m_BorderStyle = 1;
}

void WMIBrowser::WriteProperties(ctlhost::PropertyBag& bag) const {
  bag.WriteProperty("Appearance", com::Value(std::int32_t{m_Appearance}),
                    com::Value(std::int32_t{1}));
  bag.WriteProperty("BorderStyle", com::Value(std::int32_t{m_BorderStyle}),
                    com::Value(std::int32_t{1}));
}

}  // namespace wmibrowser
