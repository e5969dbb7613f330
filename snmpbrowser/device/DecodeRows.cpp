/*
 * Matches an answer's object identifier against rows, runs the steps of the rows that hit, and
 * supplies the number, text and index helpers those steps are built from. ApplyRow carries out one
 * row, while RunRows and RunChain choose which rows reach it. Steps pass data to one another
 * through the Answer they share: rowPattern tells the index helper which row is running, and value
 * is rewritten in place, so a later step sees the earlier one's result.
 */
#include "snmpbrowser/device/DecodeRows.h"

#include <cmath>
#include <limits>

#include "base/text/Cp1252.h"
#include "common/text/VbDate.h"
#include "common/text/VbFormat.h"
#include "snmpbrowser/device/DeviceSettings.h"

namespace snmpdevice {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The order matters: rowPattern is set first because FirstIndexAfterPattern searches for it, the
// caption precedes the value step so that the step may replace it, and the record step runs last
// so that it sees the finished value and caption. The steps' results are ignored.
void ApplyRow(const Row& row, Answer& a) {
  a.rowPattern = row.pattern;
  if (row.caption) a.caption = row.caption;
  if (row.value) row.value(a);
  if (row.image) a.imageKey = row.image;
  if (row.parent) row.parent(a);
  if (row.record) row.record(a);
}

void RunRows(std::span<const Row> rows, Answer& a) {
  for (const Row& row : rows) {
    if (Contains(a.oid, row.pattern)) ApplyRow(row, a);
  }
}

bool RunChain(std::span<const Row> rows, Answer& a) {
  for (const Row& row : rows) {
    if (Contains(a.oid, row.pattern)) {
      ApplyRow(row, a);
      return true;
    }
  }
  return false;
}

void Suppress(Answer& a) {
  if (!a.state.DebugOpt) a.value.clear();
}

bool ToNumber(std::string_view s, text::Locale locale, double* out) {
  const std::string_view dec = text::DecimalSeparator(locale);
  const std::string_view group = text::ThousandsSeparator(locale);
  std::size_t i = 0;
  auto blank = [&](std::size_t at) { return at < s.size() && (s[at] == ' ' || s[at] == '\t'); };
  while (blank(i)) ++i;
  // strtod gets this rebuilt text, with "." for decimals whatever the locale: where "." groups and
  // "," separates decimals, "1.234,5" becomes "1234.5".
  std::string plain;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
  bool digits = false;
  bool decimals = false;
  while (i < s.size()) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
      ++i;
    } else if (!decimals && digits && s.substr(i, group.size()) == group) {
      i += group.size();  // grouping is skipped, as the runtime does
    } else if (!decimals && s.substr(i, dec.size()) == dec) {
      plain += '.';
      decimals = true;
      i += dec.size();
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    std::size_t start = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++];
    // An exponent mark needs at least one digit after it, so "5E" and "5E+" are no numbers.
    if (j == start) return false;
    plain += exp;
    i = j;
  }
  while (blank(i)) ++i;
  // Text left unread, such as the unit in "12 MB" or a second decimal separator, makes the whole
  // value no number.
  if (i != s.size()) return false;
  char* end = nullptr;
  const double v = std::strtod(plain.c_str(), &end);
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool RoundWhole(double v, long long* out) {
  const double r = std::round(v);
  // Written as a negated range test so that NaN fails too. The test follows the rounding:
  // 2147483647.4 passes, 2147483647.5 does not.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  *out = static_cast<long long>(r);
  return true;
}

std::string WholeText(long long v) {
  return std::to_string(v);
}

std::string ValueOctets(std::string_view value) {
  return text::Utf8ToCp1252(value);
}

std::string ListItem(std::string_view item) {
  std::string s(item.substr(0, item.find('\0')));
  for (char& c : s) {
    if (c == ';' || c == '|' || c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

std::string MemberText(const dat::Variant& member) {
  return member.IsText() ? member.text() : std::string();
}

void AppendItem(dat::Variant& member, std::string_view item) {
  // The separator is added even to an empty member, so "a" and then "b" give ";a;b".
  member = dat::Variant(MemberText(member) + ";" + ListItem(item));
}

void RaiseSystemStatus(std::int16_t level) {
  snmpbrowser::Record& r = snmpbrowser::State().HostRecord;
  if (level > r.SystemStatus) r.SystemStatus = level;
}

void AppendStatusEntry(Answer& a, std::string_view message) {
  dat::Variant& m = a.record().ErrorMessage;
  // The message does not go through ListItem, which would turn its "|" marks into blanks.
  m = dat::Variant(MemberText(m) + ";" +
                   text::FormatDate(CurrentTime(), text::DateForm::kGeneralDate, a.locale) +
                   std::string(message));
}

bool CutAfter(const Answer& a, std::size_t n, std::string* index) {
  if (a.oid.size() <= n) return false;
  *index = a.oid.substr(n);
  return true;
}

bool FirstIndexAfterPattern(const Answer& a, std::string* index) {
  const std::size_t at = a.oid.find(a.rowPattern);
  if (at == std::string::npos) return false;
  std::size_t start = at + a.rowPattern.size();
  // The pattern may end with or without its dot: for "1.3.6.7.2" both "1.3.6" and "1.3.6." give
  // "7".
  if (start < a.oid.size() && a.oid[start] == '.') ++start;
  const std::size_t end = a.oid.find('.', start);
  std::string sub = a.oid.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (sub.empty()) return false;
  *index = sub;
  return true;
}

bool FormatNumber(Answer& a, double divisor, std::string_view pattern) {
  double v = 0;
  if (!ToNumber(a.value, a.locale, &v)) return false;
  a.value = text::Format(v / divisor, pattern, a.locale);
  return true;
}

bool RoundedNumber(Answer& a, double divisor, std::string_view suffix) {
  double v = 0;
  long long whole = 0;
  // With divisor 1024 and suffix " MB", "1536" is 1.5, rounds to 2 and becomes "2 MB".
  if (!ToNumber(a.value, a.locale, &v) || !RoundWhole(v / divisor, &whole)) return false;
  a.value = WholeText(whole) + std::string(suffix);
  return true;
}

}  // namespace snmpdevice
