/*
 * Converts text to numbers and numbers to text by the BASIC runtime's rules. Val cuts the longest
 * numeric prefix out of its input, handing &H and &O texts to ReadRadix. Format works in stages:
 * Sections splits the pattern, the value's sign picks a section, Parse turns it into elements, and
 * FormatSection scales the value, gets decimal digits from RoundDecimal and lays them over the
 * elements. The minus is added last, once it is known whether a nonzero digit is left.
 */
#include "common/text/VbFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/text/Cp1252.h"

namespace text {
namespace {

bool IsValBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Stops at the first character that is no digit of the radix; with no digit at all the result is
// 0. The 64-bit accumulator lets the 32-bit limit be tested after each digit, before v itself
// could wrap.
double ReadRadix(const std::string& s, std::size_t i, int radix) {
  std::uint64_t v = 0;
  int digits = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0 || d >= radix) break;
    v = v * radix + d;
    if (v > 0xFFFFFFFFull) return 0;  // the runtime's overflow
    ++digits;
  }
  // The width decides the sign: &HFFFF is -1, while &H0FFFF has five digits and gives 65535. Octal
  // goes by value alone, so &O177777 is -1 too.
  if (v <= 0xFFFF && (radix == 16 ? digits <= 4 : true)) {
    return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
  }
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

// The 15 significant digits of |value| and the power of ten of the first one.
void Digits15(double value, std::string* digits, int* exponent) {
  char buf[64];
  auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  std::string s(buf, r.ptr);
  std::size_t e = s.find('e');
  digits->clear();
  for (std::size_t i = 0; i < e; ++i) {
    if (s[i] != '.') digits->push_back(s[i]);
  }
  *exponent = std::stoi(s.substr(e + 1));
}

// Rounds |value| to `decimals` places, halves away from zero, on its 15-digit form; gives the
// whole part without leading zeros (empty for 0) and exactly `decimals` fraction digits.
void RoundDecimal(double value, int decimals, std::string* whole, std::string* frac) {
  whole->clear();
  frac->assign(static_cast<std::size_t>(decimals), '0');
  if (value == 0 || !std::isfinite(value)) return;
  std::string d;
  int exp = 0;
  // Working on 15 decimal digits hides the binary error: 1.005 is stored slightly below that
  // value, yet two places give 1.01.
  Digits15(value, &d, &exp);
  // Digit k of d has the place value 10^(exp - k); keep places down to 10^-decimals.
  int keep = exp + 1 + decimals;  // digits of d that survive
  // The value is below a tenth of the last place, too small to round up: 0.04 at 0 places has keep
  // -1.
  if (keep < 0) return;
  std::string kept = d.substr(0, static_cast<std::size_t>(std::min<int>(keep, 15)));
  while (static_cast<int>(kept.size()) < keep) kept.push_back('0');
  // With keep 0 no digit survives, but the first may still round up: 0.5 at 0 places starts from
  // an empty kept and becomes 1.
  bool up = keep < 15 && d[static_cast<std::size_t>(keep)] >= '5';
  if (up) {
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[k] == '9') kept[k--] = '0';
    if (k >= 0) {
      ++kept[k];
    } else {
      // Every kept digit was 9, or none was kept. 9.99 at one place goes from 99 to 00 to 100,
      // which splits into 10 and 0.
      kept.insert(kept.begin(), '1');
      ++keep;
    }
  }
  // kept now holds the digits from the first significant place down to 10^-decimals.
  int wholeLen = static_cast<int>(kept.size()) - decimals;
  std::string w = wholeLen > 0 ? kept.substr(0, wholeLen) : "";
  std::string f = wholeLen >= 0 ? kept.substr(wholeLen)
                                : std::string(static_cast<std::size_t>(-wholeLen), '0') + kept;
  std::size_t nz = w.find_first_not_of('0');
  *whole = nz == std::string::npos ? "" : w.substr(nz);
  *frac = f;
}

enum class Kind { kZero, kHash, kPoint, kComma, kPercent, kLiteral };

struct Element {
  Kind kind;
  std::string text;  // literal
};

// Quotes and backslashes stay in the text for Parse to interpret. There is at least one section,
// empty for an empty pattern, so Format can always index the first.
std::vector<std::string> Sections(std::string_view pattern) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '"') quoted = !quoted;
    // Both characters are copied together, so an escaped quote or semicolon neither toggles quoted
    // nor splits. Inside quotes a backslash is ordinary.
    if (!quoted && c == '\\' && i + 1 < pattern.size()) {
      out.back() += pattern.substr(i, 2);
      ++i;
      continue;
    }
    if (!quoted && c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// After the first point a further point or a comma is plain text, so kComma stands only in the
// integer part.
std::vector<Element> Parse(std::string_view section) {
  std::vector<Element> els;
  bool seenPoint = false;
  auto literal = [&](std::string_view t) {
    if (!els.empty() && els.back().kind == Kind::kLiteral)
      els.back().text += t;
    else
      els.push_back({Kind::kLiteral, std::string(t)});
  };
  for (std::size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '0') {
      els.push_back({Kind::kZero, {}});
    } else if (c == '#') {
      els.push_back({Kind::kHash, {}});
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      els.push_back({Kind::kPoint, {}});
    } else if (c == ',' && !seenPoint) {
      els.push_back({Kind::kComma, {}});
    } else if (c == '%') {
      els.push_back({Kind::kPercent, {}});
    } else if (c == '\\' && i + 1 < section.size()) {
      // The lead byte gives the length of the UTF-8 character, so an escaped one enters the
      // literal whole.
      std::size_t len = 1;
      auto b = static_cast<unsigned char>(section[i + 1]);
      if (b >= 0xF0)
        len = 4;
      else if (b >= 0xE0)
        len = 3;
      else if (b >= 0xC0)
        len = 2;
      literal(section.substr(i + 1, len));
      i += len;
    } else if (c == '"') {
      std::size_t j = section.find('"', i + 1);
      if (j == std::string_view::npos) j = section.size();
      literal(section.substr(i + 1, j - i - 1));
      i = j;
    } else {
      literal(section.substr(i, 1));
    }
  }
  return els;
}

bool IsDigit(Kind k) {
  return k == Kind::kZero || k == Kind::kHash;
}

// Expects a value without its sign. Sets nonZero when a nonzero digit is left after scaling and
// rounding.
std::string FormatSection(double value, const std::vector<Element>& els, Locale locale,
                          bool* nonZero) {
  // Where the integer part ends, and what the commas ask for.
  std::size_t point = els.size();
  for (std::size_t i = 0; i < els.size(); ++i) {
    if (els[i].kind == Kind::kPoint) point = i;
  }
  bool grouping = false;
  int scale = 0;
  int percents = 0;
  for (std::size_t i = 0; i < point; ++i) {
    if (els[i].kind != Kind::kComma) continue;
    bool before = false, after = false;
    for (std::size_t j = 0; j < i; ++j) before = before || IsDigit(els[j].kind);
    for (std::size_t j = i + 1; j < point; ++j) after = after || IsDigit(els[j].kind);
    // A comma with digit places only before it divides by 1000, so 0,, shows 1234567 as 1. One
    // ahead of all digit places does nothing.
    if (before && after)
      grouping = true;
    else if (before)
      ++scale;
  }
  int intPlaces = 0, firstZero = -1, fracPlaces = 0;
  for (std::size_t i = 0; i < els.size(); ++i) {
    Kind k = els[i].kind;
    if (k == Kind::kPercent) ++percents;
    if (!IsDigit(k)) continue;
    if (i < point) {
      // The leftmost 0 sets the padding, and the places right of it count too: #0# needs two
      // digits, so 5 shows as 05.
      if (k == Kind::kZero && firstZero < 0) firstZero = intPlaces;
      ++intPlaces;
    } else {
      ++fracPlaces;
    }
  }
  // Scaling precedes rounding, so the decimals apply to the number shown: 0.1256 in 0.0% gives
  // 12.6%.
  for (int i = 0; i < percents; ++i) value *= 100;
  for (int i = 0; i < scale; ++i) value /= 1000;

  std::string whole, frac;
  RoundDecimal(value, fracPlaces, &whole, &frac);
  *nonZero = !whole.empty() || frac.find_first_not_of('0') != std::string::npos;

  // Integer digits, padded to the "0" places, as units that carry their group separator.
  std::size_t minDigits = firstZero < 0 ? 0 : static_cast<std::size_t>(intPlaces - firstZero);
  while (whole.size() < minDigits) whole.insert(whole.begin(), '0');
  std::vector<std::string> units;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    std::string u(1, whole[k]);
    if (grouping && (whole.size() - 1 - k) % 3 == 0 && k + 1 != whole.size()) {
      u += ThousandsSeparator(locale);
    }
    units.push_back(u);
  }
  // The first placeholder takes the digits that have no place of their own.
  std::size_t spare = units.size() > static_cast<std::size_t>(intPlaces)
                          ? units.size() - static_cast<std::size_t>(intPlaces)
                          : 0;
  // The leftmost places stay without a digit, though literals among them are still written: 5 in
  // ##-# gives -5.
  std::size_t empty = units.size() < static_cast<std::size_t>(intPlaces)
                          ? static_cast<std::size_t>(intPlaces) - units.size()
                          : 0;

  // Fraction places shown: trailing "#" places holding 0 are dropped.
  std::vector<Kind> fracKinds;
  for (std::size_t i = point; i < els.size(); ++i) {
    if (IsDigit(els[i].kind)) fracKinds.push_back(els[i].kind);
  }
  std::size_t fracShown = frac.size();
  // A 0 place stops the trimming: 1.5 stays 1.5 in 0.## but shows as 1.50 in 0.00.
  while (fracShown > 0 && fracKinds[fracShown - 1] == Kind::kHash && frac[fracShown - 1] == '0') {
    --fracShown;
  }

  std::string out;
  std::size_t nextUnit = 0, place = 0, fracIndex = 0;
  for (std::size_t i = 0; i < els.size(); ++i) {
    const Element& e = els[i];
    switch (e.kind) {
      case Kind::kZero:
      case Kind::kHash:
        if (i < point) {
          if (place == 0) {
            // 12345 in 0-00 has two digits more than places, so the first 0 writes 123 and the
            // result is 123-45.
            for (std::size_t s = 0; s < spare; ++s) out += units[nextUnit++];
          }
          if (place >= empty) out += units[nextUnit++];
          ++place;
        } else {
          if (fracIndex < fracShown) out += frac[fracIndex];
          ++fracIndex;
        }
        break;
      case Kind::kPoint:
        // Without a place before the point no placeholder takes the whole digits, so they are
        // written here: 12.5 in .00 keeps its 12.
        if (intPlaces == 0) {
          for (; nextUnit < units.size(); ++nextUnit) out += units[nextUnit];
        }
        out += DecimalSeparator(locale);
        break;
      case Kind::kComma:
        break;
      case Kind::kPercent:
        out += '%';
        break;
      case Kind::kLiteral:
        out += e.text;
        break;
    }
  }
  return out;
}

}  // namespace

double Val(std::string_view s) {
  std::string t;
  for (char c : s) {
    if (!IsValBlank(c)) t.push_back(c);
  }
  if (t.size() >= 2 && t[0] == '&') {
    char r = t[1];
    if (r == 'h' || r == 'H') return ReadRadix(t, 2, 16);
    if (r == 'o' || r == 'O') return ReadRadix(t, 2, 8);
    return 0;
  }
  // The longest prefix of the form [sign] digits [. digits] [(E|D) [sign] digits].
  std::string num;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) num.push_back(t[i++]);
  bool any = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') num.push_back(t[i++]), any = true;
  if (i < t.size() && t[i] == '.') {
    num.push_back(t[i++]);
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') num.push_back(t[i++]), any = true;
  }
  if (!any) return 0;
  // The exponent counts only with at least one digit, so 12E+ is 12. D is rewritten as e, which
  // from_chars understands.
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    std::size_t j = i + 1;
    std::string ex = "e";
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ex.push_back(t[j++]);
    bool expDigits = false;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ex.push_back(t[j++]), expDigits = true;
    if (expDigits) num += ex;
  }
  const char* b = num.data();
  // from_chars accepts a leading minus but no plus.
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, num.data() + num.size(), v);
  // A number outside the range of double, such as 1E400, gives 0.
  if (r.ec != std::errc()) return 0;
  return v;
}

std::string NumberText(double value, Locale locale) {
  if (!std::isfinite(value)) return {};
  // Handled apart because negative zero would otherwise print as -0.
  if (value == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  std::string out;
  for (char c : s) {
    if (c == 'e')
      out += 'E';
    else if (c == '.')
      out += DecimalSeparator(locale);
    else
      out += c;
  }
  return out;
}

std::string Format(double value, std::string_view pattern, Locale locale) {
  if (!std::isfinite(value)) return {};
  std::vector<std::string> sections = Sections(pattern);
  std::size_t pick = 0;
  bool sign = value < 0;
  // A negative section brings its own sign, so -5 in 0;(0) gives (5). When it is empty, the first
  // section serves with a minus. The choice goes by the value before rounding.
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    pick = 1;
    sign = false;
  } else if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
    pick = 2;
  }
  bool nonZero = false;
  std::string body = FormatSection(std::fabs(value), Parse(sections[pick]), locale, &nonZero);
  // A value rounded away to zero loses its minus: -0.001 in 0.00 gives 0.00.
  return sign && nonZero ? "-" + body : body;
}

}  // namespace text
