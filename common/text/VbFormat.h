#pragma once
// Numbers as the BASIC runtime reads and writes them: Val, the general number text and the
// picture patterns of Format, with the decimal and thousands separators of the locale.

#include <string>
#include <string_view>

#include "common/text/Locale.h"

namespace text {

// The runtime's Val: blanks, tabs and line feeds are skipped wherever they stand; an optional
// sign, digits, one "." (always the decimal point, whatever the locale) and an exponent
// ("E" or "D"); "&H" and "&O" read hexadecimal and octal whole numbers (up to four hex digits
// give a 16-bit signed value, as the runtime does: "&HFFFF" is -1). Reading stops at the first
// character that does not fit, so "1,5" is 1 and a text without a leading number is 0.
double Val(std::string_view s);

// The general number form of a double (the runtime's conversion of a number to text): up to
// 15 significant digits, no grouping, trailing zeros dropped, the locale's decimal separator,
// and "1E+15" / "1E-05" forms outside that range.
std::string NumberText(double value, Locale locale);

// Format with a picture pattern: "0" a digit always shown, "#" a digit shown only when
// significant, "." the decimal separator, "," grouping by thousands when it stands between
// digit placeholders (and division by 1000 when it stands right before the decimal point or
// the end of the digits), "%" multiplies by 100; "\x" and "..." are literals, and every other
// character is copied. Up to three sections split by ";" (positive; negative; zero). The value
// is rounded to the pattern's decimals, halves away from zero, on its 15-digit decimal form.
std::string Format(double value, std::string_view pattern, Locale locale);

}  // namespace text
