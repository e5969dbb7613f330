/*
 * Implements BASIC string functions on UTF-8 text. Most functions decode to one char32_t per
 * character, work on 0-based indexes there and encode the result again, turning positions into
 * 1-based ones at the edge. Comparisons without regard to case search a folded copy, and Replace
 * and Split cut their results from the unfolded text at the same indexes. Like has its own
 * matcher, in which LikeAt walks the text and MatchOne and MatchList test single characters.
 */
#include "base/text/VbStrings.h"

#include "base/text/Cp1252.h"

namespace text {
namespace {

// Folding maps one character to one character, so an index found in the folded copy is valid in
// the original. Replace and Split depend on this.
std::u32string Fold(std::u32string s) {
  for (char32_t& c : s) c = LowerChar(c);
  return s;
}

char32_t FoldChar(char32_t c, Compare cmp) {
  return cmp == Compare::kText ? LowerChar(c) : c;
}

std::u32string Prepare(std::string_view s, Compare cmp) {
  std::u32string u = Utf8ToU32(s);
  return cmp == Compare::kText ? Fold(std::move(u)) : u;
}

std::string Slice(const std::u32string& u, std::size_t from, std::size_t count) {
  // substr throws when from lies past the end, so this test must come first. A count that is too
  // large is simply clipped.
  if (from >= u.size()) return {};
  return U32ToUtf8(std::u32string_view(u).substr(from, count));
}

// 0-based index of needle in hay at or after from, or npos.
std::size_t Find(const std::u32string& hay, const std::u32string& needle, std::size_t from) {
  return hay.find(needle, from);
}

bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// Matches one "[...]" list starting after the "[" at p; sets p past the "]". A list without
// its "]" matches nothing.
bool MatchList(const std::u32string& pat, std::size_t& p, char32_t c, Compare cmp, bool* ok) {
  bool negate = false;
  if (p < pat.size() && pat[p] == U'!') {
    negate = true;
    ++p;
  }
  bool hit = false;
  bool first = true;
  // A "]" in first place is a member, not the end: "[]a]" matches "]" or "a", and "[]" counts as
  // unclosed.
  while (p < pat.size() && (pat[p] != U']' || first)) {
    first = false;
    char32_t lo = FoldChar(pat[p], cmp);
    char32_t hi = lo;
    // A "-" makes a range when a character other than "]" follows it; in "[a-]" it is an ordinary
    // member.
    if (p + 2 < pat.size() && pat[p + 1] == U'-' && pat[p + 2] != U']') {
      hi = FoldChar(pat[p + 2], cmp);
      p += 3;
    } else {
      ++p;
    }
    // No early exit on a hit, because p must still reach the closing "]".
    if (c >= lo && c <= hi) hit = true;
  }
  if (p >= pat.size()) {
    *ok = false;
    return false;
  }
  ++p;  // the "]"
  return hit != negate;
}

// Matches one pattern element (not "*") at p against c; sets next past it. False when the
// element does not match or is a list without its "]".
bool MatchOne(const std::u32string& pat, std::size_t p, char32_t c, Compare cmp,
              std::size_t* next) {
  // c arrives already folded under kText, while the pattern is folded here one element at a time.
  char32_t pc = pat[p];
  if (pc == U'?') {
    *next = p + 1;
    return true;
  }
  if (pc == U'#') {
    *next = p + 1;
    return IsDigit(c);
  }
  if (pc == U'[') {
    std::size_t q = p + 1;
    bool ok = true;
    bool hit = MatchList(pat, q, c, cmp, &ok);
    *next = q;
    return ok && hit;
  }
  *next = p + 1;
  return FoldChar(pc, cmp) == c;
}

// Wildcard matching with backtracking to the last "*" only, which is enough because every
// other element matches exactly one character; linear in practice, never exponential.
bool LikeAt(const std::u32string& s, const std::u32string& pat, Compare cmp) {
  std::size_t i = 0, p = 0;
  std::size_t starP = std::u32string::npos, starI = 0;
  while (i < s.size()) {
    if (p < pat.size() && pat[p] == U'*') {
      // The "*" first takes an empty run. starP remembers the element after it and starI the text
      // position where the rest is tried.
      starP = ++p;
      starI = i;
      continue;
    }
    std::size_t next = 0;
    if (p < pat.size() && MatchOne(pat, p, s[i], cmp, &next)) {
      p = next;
      ++i;
      continue;
    }
    if (starP == std::u32string::npos) return false;
    p = starP;
    // Let the last "*" take one more character and try again. For "abab" and "*ab" the first try
    // ends the pattern at i = 2 with text left over; the restarts at 1 and then 2 lead to a match.
    i = ++starI;
  }
  while (p < pat.size() && pat[p] == U'*') ++p;
  return p == pat.size();
}

}  // namespace

long Len(std::string_view s) {
  return static_cast<long>(Utf8ToU32(s).size());
}

std::string Left(std::string_view s, long n) {
  if (n <= 0) return {};
  return Slice(Utf8ToU32(s), 0, static_cast<std::size_t>(n));
}

std::string Right(std::string_view s, long n) {
  if (n <= 0) return {};
  std::u32string u = Utf8ToU32(s);
  auto count = static_cast<std::size_t>(n);
  // Without this test u.size() - count would wrap around for a count larger than the text.
  if (count >= u.size()) return U32ToUtf8(u);
  return Slice(u, u.size() - count, count);
}

std::string Mid(std::string_view s, long start, long length) {
  if (start < 1) start = 1;
  if (length == 0) return {};
  std::u32string u = Utf8ToU32(s);
  std::size_t count = length < 0 ? std::u32string::npos : static_cast<std::size_t>(length);
  return Slice(u, static_cast<std::size_t>(start - 1), count);
}

long InStr(std::string_view s, std::string_view find, long start, Compare cmp) {
  if (start < 1) start = 1;
  std::u32string hay = Prepare(s, cmp);
  std::u32string needle = Prepare(find, cmp);
  // For "abc" an empty needle gives 4 at start 4, just past the end, and 0 at start 5.
  if (needle.empty()) return static_cast<std::size_t>(start) <= hay.size() + 1 ? start : 0;
  if (static_cast<std::size_t>(start) > hay.size()) return 0;
  std::size_t at = Find(hay, needle, static_cast<std::size_t>(start - 1));
  return at == std::u32string::npos ? 0 : static_cast<long>(at + 1);
}

long InStrRev(std::string_view s, std::string_view find, long start, Compare cmp) {
  std::u32string hay = Prepare(s, cmp);
  std::u32string needle = Prepare(find, cmp);
  long len = static_cast<long>(hay.size());
  if (start < 0) start = len;
  if (start == 0 || start > len) return 0;
  if (needle.empty()) return start;
  // Guards the unsigned subtraction below against wrapping.
  if (needle.size() > static_cast<std::size_t>(start)) return 0;
  // The latest index at which the needle still ends by start: in "abab", "ab" with start 3 is
  // searched back from index 1 and found at 0, so the result is 1.
  std::size_t at = hay.rfind(needle, static_cast<std::size_t>(start) - needle.size());
  return at == std::u32string::npos ? 0 : static_cast<long>(at + 1);
}

std::string UCase(std::string_view s) {
  std::u32string u = Utf8ToU32(s);
  for (char32_t& c : u) c = UpperChar(c);
  return U32ToUtf8(u);
}

std::string LCase(std::string_view s) {
  return U32ToUtf8(Fold(Utf8ToU32(s)));
}

std::string LTrim(std::string_view s) {
  // Searching bytes is enough, since the blank's byte cannot occur inside a multi-byte UTF-8
  // sequence.
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
  return LTrim(RTrim(s));
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with, long start,
                    long count, Compare cmp) {
  if (start < 1) start = 1;
  std::u32string u = Utf8ToU32(s);
  if (static_cast<std::size_t>(start) > u.size()) return {};
  // Cutting before the search means that an occurrence beginning before start is not found.
  u.erase(0, static_cast<std::size_t>(start - 1));
  std::u32string needle = Prepare(find, cmp);
  if (needle.empty() || count == 0) return U32ToUtf8(u);
  // Search in the folded copy, but copy from u, so that the text between matches keeps its case.
  std::u32string hay = cmp == Compare::kText ? Fold(u) : u;
  std::u32string repl = Utf8ToU32(with);
  std::u32string out;
  std::size_t pos = 0;
  long done = 0;
  while (count < 0 || done < count) {
    std::size_t at = Find(hay, needle, pos);
    if (at == std::u32string::npos) break;
    out.append(u, pos, at - pos);
    out += repl;
    // Matches do not overlap and inserted text is not searched again: "aa" replaced by "b" turns
    // "aaa" into "ba".
    pos = at + needle.size();
    ++done;
  }
  out.append(u, pos, std::u32string::npos);
  return U32ToUtf8(out);
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter, long limit,
                               Compare cmp) {
  std::vector<std::string> parts;
  if (s.empty() || limit == 0) return parts;
  std::u32string u = Utf8ToU32(s);
  std::u32string needle = Prepare(delimiter, cmp);
  if (needle.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  std::u32string hay = cmp == Compare::kText ? Fold(u) : u;
  std::size_t pos = 0;
  // One part is kept back for the rest: "a,b,c" with "," and limit 2 gives "a" and "b,c".
  while (limit < 0 || static_cast<long>(parts.size()) < limit - 1) {
    std::size_t at = Find(hay, needle, pos);
    if (at == std::u32string::npos) break;
    parts.push_back(Slice(u, pos, at - pos));
    pos = at + needle.size();
  }
  // Added even when nothing is left, so "a," gives "a" and an empty part.
  parts.push_back(Slice(u, pos, std::u32string::npos));
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += delimiter;
    out += parts[i];
  }
  return out;
}

std::string Space(long n) {
  return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : "";
}

std::string String(long n, char32_t c) {
  std::string one;
  // Encoded once and then repeated; a count of zero or less skips the loop and gives the empty
  // text.
  AppendUtf8(one, c);
  std::string out;
  for (long i = 0; i < n; ++i) out += one;
  return out;
}

std::string String(long n, std::string_view c) {
  std::u32string u = Utf8ToU32(c);
  return u.empty() ? std::string() : String(n, u[0]);
}

int Asc(std::string_view s) {
  // Four bytes hold the longest UTF-8 character. A later character cut in two does no harm,
  // because just u[0] is read.
  std::u32string u = Utf8ToU32(s.substr(0, 4));
  if (u.empty()) return -1;
  int b = CodePointToCp1252(u[0]);
  return b < 0 ? '?' : b;
}

std::string Chr(int code) {
  if (code < 0 || code > 255) return {};
  std::string out;
  AppendUtf8(out, Cp1252ToCodePoint(static_cast<std::uint8_t>(code)));
  return out;
}

long AscW(std::string_view s) {
  std::u32string u = Utf8ToU32(s.substr(0, 4));
  return u.empty() ? -1 : static_cast<long>(u[0]);
}

std::string ChrW(char32_t cp) {
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

int StrComp(std::string_view a, std::string_view b, Compare cmp) {
  std::u32string x = Prepare(a, cmp);
  std::u32string y = Prepare(b, cmp);
  int r = x.compare(y);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool Like(std::string_view s, std::string_view pattern, Compare cmp) {
  // The pattern is passed unfolded, because MatchOne and MatchList fold its characters as they
  // read them.
  return LikeAt(Prepare(s, cmp), Utf8ToU32(pattern), cmp);
}

}  // namespace text
