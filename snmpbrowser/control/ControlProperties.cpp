// The control's saved properties. Apart from the control, since the property bag stands on Qt
// Gui (its pictures) and the control library stays without it.

#include "platform/ctlhost/PropertyBag.h"
#include "snmpbrowser/control/SNMPBrowser.h"

namespace snmpbrowser {

void SNMPBrowser::ReadProperties(const ctlhost::PropertyBag& bag) {
  long e = 0;
  m_Appearance = bag.ReadProperty("Appearance", com::Value(std::int32_t{1})).ToLong(&e);
  if (e) m_Appearance = 1;
  m_BorderStyle = bag.ReadProperty("BorderStyle", com::Value(std::int32_t{1})).ToLong(&e);
  if (e) m_BorderStyle = 1;
}

void SNMPBrowser::WriteProperties(ctlhost::PropertyBag& bag) const {
  bag.WriteProperty("Appearance", com::Value(std::int32_t{m_Appearance}),
                    com::Value(std::int32_t{1}));
  bag.WriteProperty("BorderStyle", com::Value(std::int32_t{m_BorderStyle}),
                    com::Value(std::int32_t{1}));
}

}  // namespace snmpbrowser
