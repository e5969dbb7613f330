#pragma once
// The two regional settings the programs run under: those of Windows' en-US and nb-NO.
// Nothing depends on the machine's own locale; the string tables' language picks one.

#include <string_view>

namespace text {

enum class Locale { kEnUs, kNbNo };

// The date order code of string 100: "no" is nb-NO, anything else en-US.
Locale LocaleFromCode(std::string_view code);

// The decimal and thousands separators (UTF-8). nb-NO groups with a no-break space (U+00A0),
// as Windows does; it is byte A0 in Windows-1252.
std::string_view DecimalSeparator(Locale locale);
std::string_view ThousandsSeparator(Locale locale);

}  // namespace text
