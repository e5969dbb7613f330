#include "common/dat/DatFileName.h"

#include "base/text/Cp1252.h"

namespace dat {
namespace {

bool IsNameChar(char32_t c) {
  if ((c >= '0' && c <= '9') || c == '-' || c == '_') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // The letters of the code page are those with a case partner, and ß.
  if (c < 0x80 || text::CodePointToCp1252(c) < 0) return false;
  return text::UpperChar(c) != c || text::LowerChar(c) != c || c == 0xDF;
}

}  // namespace

std::string DatFileNameOf(const std::string& plain) {
  std::u32string chars;
  for (char32_t c : text::Utf8ToU32(plain)) {
    if (c == 0) break;  // a NUL ends the text
    if (c != ':' && c != '.') chars.push_back(c);
  }
  if (chars.size() > 8) chars.erase(0, chars.size() - 8);
  for (char32_t& c : chars)
    if (!IsNameChar(c)) c = '_';
  return text::U32ToUtf8(chars) + ".DAT";
}

std::string MakeDatFileName(const IdentityValues& values, const Unscramble& unscramble) {
  for (Variant* v : values) {
    if (!v || v->IsBlank()) continue;
    std::string s;
    v->ToText(&s);
    if (unscramble) {
      s = unscramble(s);
      *v = Variant(s);
    }
    return DatFileNameOf(s);
  }
  return {};
}

}  // namespace dat
