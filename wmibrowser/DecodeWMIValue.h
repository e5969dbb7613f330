#pragma once
// The display text and severity (0 none, 1 warning, 2 error) of a property value, by the
// qualified name "Class|Property" (a bare property name is accepted).

#include <cstdint>
#include <string>

#include "common/text/Locale.h"
#include "platform/wmi/CimValue.h"

namespace wmibrowser {

std::string DecodeWMIValue(const std::string& qualifiedName, const wmi::Value& value,
                           std::int16_t& severity);
// The value's text the ordinary way: numbers with the control's decimal separator, arrays
// joined by "|".
std::string ValueText(const wmi::Value& value, text::Locale locale);
// The control's regional forms (its string table's language).
text::Locale ControlLocale();

}  // namespace wmibrowser
