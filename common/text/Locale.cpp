/*
 * Maps the date order code to a locale, and a locale to separators that point at string literals.
 */
#include "common/text/Locale.h"

namespace text {

Locale LocaleFromCode(std::string_view code) {
  return code == "no" ? Locale::kNbNo : Locale::kEnUs;
}

std::string_view DecimalSeparator(Locale locale) {
  return locale == Locale::kNbNo ? "," : ".";
}

std::string_view ThousandsSeparator(Locale locale) {
  return locale == Locale::kNbNo ? "\u00A0" : ",";
}

}  // namespace text
