#pragma once
// Reads the RTF subset that rich edit boxes write: font and colour tables, \f \fs \b \i \ul
// \ulnone \cf \plain \pard \par \line \tab, \'hh in Windows-1252, \uN with \uc. Other
// destinations are skipped, field results read as their text, pictures and objects kept as
// their source. Damaged input stops at the fault with hasError(); what was read stays.

#include <string>
#include <string_view>

#include "common/rtf/RtfDocument.h"

namespace rtf {

class RtfReader {
 public:
  static constexpr int kMaxDepth = 100;  // nested groups
  static constexpr int kMaxDigits = 10;  // digits of a control word's number
  static constexpr int kMaxWordLength = 32;

  Document read(std::string_view source);
  bool hasError() const { return !error_.empty(); }
  const std::string& errorString() const { return error_; }

 private:
  std::string error_;
};

// True when the text starts as an RTF document does ("{\rtf").
bool LooksLikeRtf(std::string_view text);

}  // namespace rtf
