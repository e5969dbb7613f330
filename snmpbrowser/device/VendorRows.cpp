/*
 * Implements the non-template steps behind the vendor decoding tables. Each step reads or changes
 * the one Answer passed along a chain: its value, image keys and status, or a key derived from its
 * identifier. The templates in the header bind constants to these functions so that they fit into
 * rows. A false result means the step could not be done, and the templates then leave their target
 * key or table row unset.
 */
#include "snmpbrowser/device/VendorRows.h"

#include <cmath>

#include "base/text/VbStrings.h"
#include "common/text/VbFormat.h"
#include "snmpbrowser/device/DeviceTables.h"

namespace snmpdevice {

bool ApplyCases(Answer& a, std::span<const Case> cases, bool messageWhileEmpty) {
  const Case* hit = nullptr;
  for (const Case& c : cases) {
    // The any-other case is passed over here, so it may stand anywhere in the list; an exact match
    // still goes first.
    if (c.value && a.value == c.value) {
      hit = &c;
      break;
    }
  }
  if (!hit) {
    for (const Case& c : cases) {
      if (!c.value) hit = &c;
    }
  }
  if (!hit) return true;
  // nullptr and "" differ: nullptr keeps the value, "" empties it.
  if (hit->shown) a.value = hit->shown;
  if (hit->image) a.imageKey = hit->image;
  if (hit->parentImage) a.parentImage = hit->parentImage;
  if (hit->message && (!messageWhileEmpty || MemberText(a.record().ErrorMessage).empty())) {
    AppendStatusEntry(a, hit->message);
  }
  if (hit->level > 0) RaiseSystemStatus(hit->level);
  return true;
}

bool RowIndex(const Answer& a, Idx part, std::string* out) {
  if (a.rowPattern.empty()) return false;
  const std::size_t at = a.oid.find(a.rowPattern);
  if (at == std::string::npos) return false;
  std::size_t start = at + a.rowPattern.size();
  // Example: a pattern ending in ".1" found in "...12.5" skips the "2" and the dot, leaving index
  // "5".
  if (a.rowPattern.back() != '.') {
    // A pattern without its final dot that matched a longer column: skip the column's rest.
    while (start < a.oid.size() && a.oid[start] >= '0' && a.oid[start] <= '9') ++start;
    if (start < a.oid.size() && a.oid[start] == '.') ++start;
  }
  const std::string index = a.oid.substr(std::min(start, a.oid.size()));
  if (index.empty()) return false;
  const std::size_t first = index.find('.');
  const std::size_t last = index.rfind('.');
  switch (part) {
    case Idx::kWhole:
      *out = index;
      return true;
    case Idx::kLast:
      *out = last == std::string::npos ? index : index.substr(last + 1);
      return !out->empty();
    case Idx::kFirst:
      if (first == std::string::npos || first == 0) return false;
      *out = index.substr(0, first);
      return true;
    case Idx::kAllButLast:
      if (last == std::string::npos || last == 0) return false;
      *out = index.substr(0, last);
      return true;
  }
  return false;
}

bool NumberText(const std::string& value, std::string* out) {
  long long n = 0;
  // On failure out stays untouched, and ParentByNumber then sets no parent key.
  if (!RoundWhole(text::Val(value), &n)) return false;
  *out = WholeText(n);
  return true;
}

bool TrimValue(Answer& a) {
  a.value = text::Trim(a.value);
  return true;
}

std::string TrimmedValue(const Answer& a) {
  return text::Trim(a.value);
}

bool FirstCharCode(Answer& a) {
  const std::string octets = ValueOctets(a.value);
  if (octets.empty()) return false;
  // The unsigned cast keeps codes above 127 positive: 200 gives "200", not "-56".
  a.value = std::to_string(static_cast<unsigned char>(octets[0]));
  return true;
}

bool ZeroEmptyUnlessDebug(Answer& a) {
  if (a.value == "0" && !a.state.DebugOpt) a.value.clear();
  return true;
}

bool FormatScaled(Answer& a, double divisor, std::string_view pattern, std::string_view suffix) {
  double v = 0;
  // A value that is not a number stays as it was.
  if (!ToNumber(a.value, a.locale, &v)) return false;
  a.value = text::Format(v / divisor, pattern, a.locale) + std::string(suffix);
  return true;
}

bool StoreDriveField(const std::string& key, DriveField field, const std::string& text) {
  // Only this field is filled; the others are passed on at their defaults.
  snmpbrowser::DriveRow row;
  row.*field = text;
  return StoreDriveRow(key, row);
}

bool StoreVolumeField(const std::string& key, VolumeField field, const std::string& text) {
  snmpbrowser::VolumeRow row;
  row.*field = text;
  return StoreVolumeRow(key, row);
}

bool ChainOrSuppress(std::span<const Row> rows, Answer& a) {
  if (RunChain(rows, a)) return true;
  Suppress(a);
  return false;
}

}  // namespace snmpdevice
