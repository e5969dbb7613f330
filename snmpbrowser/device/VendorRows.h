#pragma once
// What the vendor roots' tables share: value and status maps, row indexes, merges, record
// appends and the host-table stores, each a step for the rows.

#include <cstdint>
#include <span>
#include <string>

#include "snmpbrowser/device/DecodeRows.h"

namespace snmpdevice {

// The vendor roots, in the order the decoder tests them after Cisco.
void DecodeCompaq(Answer& a);    // system, rack and equipment; then the groups below
void DecodeNovell(Answer& a);    // two NetWare server values
void DecodeHp(Answer& a);        // printers behind a print server and network devices
void DecodeDell(Answer& a);      // system management, array management and printers
void DecodeAdaptec(Answer& a);   // storage agent of RAID adapters
void DecodeIbm(Answer& a);       // system tables, system information and RAID adapters
void DecodePrinters(Answer& a);  // Canon, Lexmark, Ricoh and the octet-148 enterprises
void DecodeVmware(Answer& a);    // product, virtual machines and their resources

// The Compaq groups after the equipment rows, in the order the Compaq root tests them.
void DecodeCompaqIde(Answer& a);
void DecodeCompaqArray(Answer& a);
void DecodeCompaqScsi(Answer& a);
void DecodeCompaqStorage(Answer& a);
// The Dell array management tables, inside the Dell root.
void DecodeDellArray(Answer& a);

// ---- maps

// One case of a value or status map. value nullptr: any other value. shown nullptr: the value
// stays; "" empties it. A level above 0 raises the host's status; a message ("|Warning|..." or
// "|Error|...") is appended as a status entry.
struct Case {
  const char* value;
  const char* shown = nullptr;
  const char* image = nullptr;
  const char* parentImage = nullptr;
  std::int16_t level = 0;
  const char* message = nullptr;
};

// The case equal to the value (exact text), else the any-other case; none: unchanged.
// messageWhileEmpty: the message only while ErrorMessage is empty (the level rises anyway).
bool ApplyCases(Answer& a, std::span<const Case> cases, bool messageWhileEmpty);

template <const auto& Cases, bool MessageWhileEmpty = false>
bool Map(Answer& a) {
  return ApplyCases(a, Cases, MessageWhileEmpty);
}

// ---- row indexes

// Parts of the row index, the identifier after the matched column pattern taken as whole
// sub-identifiers: all of it, its last, its first, all but its last (the last two need an
// index of two parts at least).
enum class Idx { kWhole, kLast, kFirst, kAllButLast };
bool RowIndex(const Answer& a, Idx part, std::string* out);

template <Lit Prefix, Idx Part = Idx::kWhole, Lit Suffix = "">
bool ParentAt(Answer& a) {
  std::string index;
  if (!RowIndex(a, Part, &index)) return false;
  a.parentKey = std::string(Prefix.view()) + index + std::string(Suffix.view());
  return true;
}

// The answer goes to the node Prefix + index: joined after its text, replacing it, or put in
// front of it.
enum class Merge { kJoin, kReplace, kPrepend };
template <Lit Prefix, Idx Part = Idx::kWhole, Merge How = Merge::kJoin>
bool MergeAt(Answer& a) {
  std::string index;
  if (!RowIndex(a, Part, &index)) return false;
  a.nodeKey = std::string(Prefix.view()) + index;
  a.replaceOnMerge = How == Merge::kReplace;
  a.prependOnMerge = How == Merge::kPrepend;
  return true;
}

// Node key Key as it stands.
template <Lit Key, Merge How = Merge::kJoin>
bool MergeInto(Answer& a) {
  a.nodeKey = std::string(Key.view());
  a.replaceOnMerge = How == Merge::kReplace;
  a.prependOnMerge = How == Merge::kPrepend;
  return true;
}

// Parent key Prefix + the value read as a whole number (0 for no number).
bool NumberText(const std::string& value, std::string* out);
template <Lit Prefix>
bool ParentByNumber(Answer& a) {
  std::string n;
  if (!NumberText(a.value, &n)) return false;
  a.parentKey = std::string(Prefix.view()) + n;
  return true;
}

// Parent key Prefix + the value as it stands.
template <Lit Prefix>
bool ParentByValue(Answer& a) {
  a.parentKey = std::string(Prefix.view()) + a.value;
  return true;
}

template <Lit Key>
bool ParentKey(Answer& a) {
  a.parentKey = std::string(Key.view());
  return true;
}

// ---- values

template <Lit Text>
bool PrependText(Answer& a) {
  a.value = std::string(Text.view()) + a.value;
  return true;
}

template <Lit Before, Lit After>
bool Enclose(Answer& a) {
  a.value = std::string(Before.view()) + a.value + std::string(After.view());
  return true;
}

bool TrimValue(Answer& a);
// The code of the value's first character (its Windows-1252 code), as decimal text.
bool FirstCharCode(Answer& a);
// "0" becomes empty unless debugging.
bool ZeroEmptyUnlessDebug(Answer& a);

// The number divided by Divisor and formatted with Pattern, then Suffix.
bool FormatScaled(Answer& a, double divisor, std::string_view pattern, std::string_view suffix);
template <long long Divisor, Lit Pattern, Lit Suffix>
bool Scaled(Answer& a) {
  return FormatScaled(a, static_cast<double>(Divisor), Pattern.view(), Suffix.view());
}

template <Lit Image>
bool ParentImage(Answer& a) {
  a.parentImage = std::string(Image.view());
  return true;
}

// ---- record members

template <dat::Variant snmpbrowser::Record::*M>
bool AppendSpaced(Answer& a) {
  a.record().*M = dat::Variant(MemberText(a.record().*M) + " " + a.value);
  return true;
}

// Member := member + the value, no blank, when the member does not hold it yet.
template <dat::Variant snmpbrowser::Record::*M, Lit Separator>
bool AppendIfMissing(Answer& a) {
  const std::string current = MemberText(a.record().*M);
  if (!Contains(current, a.value)) {
    a.record().*M = dat::Variant(current + std::string(Separator.view()) + a.value);
  }
  return true;
}

template <dat::Variant snmpbrowser::Record::*M>
bool AssignIfEmpty(Answer& a) {
  if (MemberText(a.record().*M).empty()) a.record().*M = dat::Variant(a.value);
  return true;
}

// List member += ";" + caption + value.
template <dat::Variant snmpbrowser::Record::*M>
bool AppendCaptioned(Answer& a) {
  AppendItem(a.record().*M, a.caption + a.value);
  return true;
}

// ---- host tables

using DriveField = std::string snmpbrowser::DriveRow::*;
using VolumeField = std::string snmpbrowser::VolumeRow::*;

bool StoreDriveField(const std::string& key, DriveField field, const std::string& text);
bool StoreVolumeField(const std::string& key, VolumeField field, const std::string& text);
std::string TrimmedValue(const Answer& a);

// The value (without blanks around when Trim) into the field of the row keyed Prefix + index.
template <Lit Prefix, Idx Part, DriveField F, bool Trim = true>
bool StoreDrive(Answer& a) {
  std::string index;
  if (!RowIndex(a, Part, &index)) return false;
  return StoreDriveField(std::string(Prefix.view()) + index, F, Trim ? TrimmedValue(a) : a.value);
}

template <Lit Prefix, Idx Part, DriveField F, Lit Text>
bool StoreDriveText(Answer& a) {
  std::string index;
  if (!RowIndex(a, Part, &index)) return false;
  return StoreDriveField(std::string(Prefix.view()) + index, F, std::string(Text.view()));
}

template <Lit Prefix, Idx Part, VolumeField F, bool Trim = false>
bool StoreVolume(Answer& a) {
  std::string index;
  if (!RowIndex(a, Part, &index)) return false;
  return StoreVolumeField(std::string(Prefix.view()) + index, F, Trim ? TrimmedValue(a) : a.value);
}

// ---- combining

template <Step... S>
bool Steps(Answer& a) {
  (S(a), ...);
  return true;
}

// A chain that clears what none of its rows names.
bool ChainOrSuppress(std::span<const Row> rows, Answer& a);

}  // namespace snmpdevice
