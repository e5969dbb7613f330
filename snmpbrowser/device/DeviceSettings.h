#pragma once
// The regional forms and the clock of the device knowledge: numbers and status entry dates are
// written in the program's language, and tests pin both.

#include <functional>

#include "common/text/Locale.h"
#include "common/text/VbDate.h"

namespace snmpdevice {

struct DeviceSettings {
  std::function<text::Locale()> locale;  // empty: the forms of the program's string 100
  std::function<text::VbDate()> now;     // empty: the present time
};

void SetDeviceSettings(DeviceSettings settings);
text::Locale CurrentLocale();
text::VbDate CurrentTime();

}  // namespace snmpdevice
