#pragma once
// The row engine of the answer decoder. A row is a containment test on the answer's object
// identifier and the steps it runs when it matches: caption, value, image, parent key and
// record. Each step that cannot be done (a text that is no number, a cut past the end of the
// text, a full host table) returns false and leaves what it would have changed as it was; the
// row's next step runs all the same. Tables of rows are data, one per device family; what no
// row can say is a small named step function.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/text/Locale.h"
#include "snmpbrowser/HostTables.h"
#include "snmpbrowser/Record.h"
#include "snmpbrowser/SnmpRequests.h"

namespace snmpdevice {

// One answer being decoded, with the outputs of DecodeDeviceInfo.
struct Answer {
  std::string oid;       // the answer's object identifier, a copy taken at entry
  std::string received;  // the value as received
  std::string& value;    // the value shown; empty suppresses the node
  std::string caption;
  std::string& parentKey;
  std::string& imageKey;
  std::string& nodeKey;
  std::string& parentImage;
  bool& prependOnMerge;
  bool& replaceOnMerge;
  snmpbrowser::SnmpState& state;
  text::Locale locale;
  std::string_view rowPattern;    // the pattern of the row whose steps run
  snmpbrowser::DriveRow drive;    // the one field of a drive this answer carries
  snmpbrowser::VolumeRow volume;  // the one field of a volume this answer carries
  bool stop = false;              // a row ended the decoding: no later test, no closing rule

  snmpbrowser::Record& record() { return state.HostRecord; }
};

using Step = bool (*)(Answer&);

struct Row {
  const char* pattern;  // the identifier contains it (case-sensitive, anywhere)
  const char* caption;  // nullptr: unchanged
  Step value;           // nullptr: as received
  const char* image;    // nullptr: unchanged
  Step parent;          // nullptr: no parent key
  Step record;          // nullptr: no record effect
};

bool Contains(std::string_view text, std::string_view part);

// Every row that matches, in order (a later match overrides an earlier one).
void RunRows(std::span<const Row> rows, Answer& a);
// The first row that matches; false when none did.
bool RunChain(std::span<const Row> rows, Answer& a);
void ApplyRow(const Row& row, Answer& a);

// A vendor root's answer that no row names: no node, unless debugging.
void Suppress(Answer& a);

// ---- values, texts and numbers

// The text read as a number the way the runtime converts a text in the locale (blanks around,
// a sign, digits with the locale's grouping, its decimal separator, an exponent); false for
// anything else.
bool ToNumber(std::string_view s, text::Locale locale, double* out);
// Half away from zero; false outside the range of a 32-bit number.
bool RoundWhole(double v, long long* out);
std::string WholeText(long long v);

// The raw octets of a value text (the codec gives octet strings as UTF-8 of Windows-1252).
std::string ValueOctets(std::string_view value);

// A list item as it may be stored: cut at its first NUL; ";", "|", CR and LF become blanks.
std::string ListItem(std::string_view item);
// ";" + item appended to a list member.
void AppendItem(dat::Variant& member, std::string_view item);
// The text of a member (empty for a member that holds no text).
std::string MemberText(const dat::Variant& member);

// Raises the host's status to level when it is higher.
void RaiseSystemStatus(std::int16_t level);
// Appends ";" + the present date and time + message ("|Warning|..." or "|Error|...").
void AppendStatusEntry(Answer& a, std::string_view message);

// The object identifier without its first n characters; false when it is not longer.
bool CutAfter(const Answer& a, std::size_t n, std::string* index);

// ---- step templates for the tables

template <std::size_t N>
struct Lit {
  char text[N];
  constexpr Lit(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// Parent key: prefix + the identifier without its first Cut characters.
template <Lit Prefix, std::size_t Cut>
bool ParentCut(Answer& a) {
  std::string index;
  if (!CutAfter(a, Cut, &index)) return false;
  a.parentKey = std::string(Prefix.view()) + index;
  return true;
}

// Parent key: prefix + the first sub-identifier after the row's pattern (a table's first index).
bool FirstIndexAfterPattern(const Answer& a, std::string* index);
template <Lit Prefix>
bool ParentFirstIndex(Answer& a) {
  std::string index;
  if (!FirstIndexAfterPattern(a, &index)) return false;
  a.parentKey = std::string(Prefix.view()) + index;
  return true;
}

template <Lit Suffix>
bool AppendText(Answer& a) {
  a.value += Suffix.view();
  return true;
}

// Member := the value shown.
template <dat::Variant snmpbrowser::Record::*M>
bool Assign(Answer& a) {
  a.record().*M = dat::Variant(a.value);
  return true;
}

// List member += ";" + the value shown.
template <dat::Variant snmpbrowser::Record::*M>
bool Append(Answer& a) {
  AppendItem(a.record().*M, a.value);
  return true;
}

// The value formatted with a picture after dividing the number by Divisor.
bool FormatNumber(Answer& a, double divisor, std::string_view pattern);
template <Lit Pattern, long long Divisor = 1>
bool Picture(Answer& a) {
  return FormatNumber(a, static_cast<double>(Divisor), Pattern.view());
}

// The number divided by Divisor, rounded to a whole number, followed by Suffix.
bool RoundedNumber(Answer& a, double divisor, std::string_view suffix);
template <long long Divisor, Lit Suffix>
bool Rounded(Answer& a) {
  return RoundedNumber(a, static_cast<double>(Divisor), Suffix.view());
}

}  // namespace snmpdevice
