#include "common/software/VersionCompare.h"

#include <algorithm>

namespace software {
namespace {

// The leading digits of one part after its blanks, without leading zeros ("" for 0), so that
// parts of any length compare without overflow.
std::string_view Number(std::string_view part) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  std::size_t end = 0;
  while (end < part.size() && part[end] >= '0' && part[end] <= '9') ++end;
  std::string_view digits = part.substr(0, end);
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// The next part of text from pos (empty once the text is used up), moving pos past its dot.
std::string_view NextPart(std::string_view text, std::size_t* pos) {
  if (*pos >= text.size()) {
    *pos = text.size() + 1;
    return {};
  }
  const std::size_t dot = text.find('.', *pos);
  const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
  std::string_view part = text.substr(*pos, end - *pos);
  *pos = end + 1;
  return part;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  std::size_t pa = 0, pb = 0;
  while (pa <= a.size() || pb <= b.size()) {
    const std::string_view x = Number(NextPart(a, &pa));
    const std::string_view y = Number(NextPart(b, &pb));
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

bool VersionInRange(std::string_view version, std::string_view minVer, std::string_view maxVer) {
  if (!maxVer.empty() && CompareVersions(version, maxVer) > 0) return false;
  if (!minVer.empty() && CompareVersions(version, minVer) < 0) return false;
  return true;
}

}  // namespace software
