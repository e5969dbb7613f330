/*
 * Fills a unit buffer from records that are read by member name through a MemberReader, so the
 * copying does not depend on the record's type. GetSNMPData overwrites buffer members with what
 * the record holds, while GetWMIObjInfo merges, mostly filling members that are still empty.
 * Tables of names and member pointers drive both. For Copier::kProgram a missing member is
 * skipped; for any other copier it ends the copy there and keeps what was already written, so the
 * order of the tables and steps matters.
 */
#include "common/discovery/UnitFields.h"

#include <algorithm>
#include <cctype>

#include "base/text/VbStrings.h"
#include "platform/wmi/CimValue.h"

namespace discovery {
namespace {

using dat::UnitRecord;
using dat::Variant;

// Kinds without a case of their own go over as their text.
Variant FromWmi(const wmi::Value& v) {
  switch (v.kind()) {
    case wmi::Value::Kind::kEmpty:
      return Variant();
    case wmi::Value::Kind::kNull:
      return Variant::Null();
    case wmi::Value::Kind::kBoolean:
      return Variant::Boolean(v.boolean());
    case wmi::Value::Kind::kInteger:
      return Variant::Long(static_cast<std::int32_t>(v.integer()));
    case wmi::Value::Kind::kReal:
      return Variant::Double(v.real());
    default:
      return Variant(v.ToText());
  }
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts to unsigned char are needed because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A 16-bit member read as a number.
bool ReadInteger(const MemberReader& record, const char* name, std::int16_t* out) {
  Variant v;
  if (!record(name, &v)) return false;
  std::string s;
  if (v.type() == dat::VarType::kInteger || v.type() == dat::VarType::kLong ||
      v.type() == dat::VarType::kByte || v.type() == dat::VarType::kBoolean) {
    *out = static_cast<std::int16_t>(v.integer());
    return true;
  }
  // Text must be a number from start to end and fit 16 bits: "12" is taken, "12a" and "40000" are
  // refused. std::stoi throws on text without a number, which the catch turns into false. On
  // failure *out keeps its old value.
  if (!v.ToText(&s)) return false;
  try {
    std::size_t used = 0;
    const int n = std::stoi(s, &used);
    if (used != s.size() || n < -32768 || n > 32767) return false;
    *out = static_cast<std::int16_t>(n);
    return true;
  } catch (...) {
    return false;
  }
}

// A value that ToText cannot convert counts as filled here unless IsEmpty holds, whereas TextOf
// gives "" for it.
bool IsEmptyText(const Variant& v) {
  std::string s;
  return v.IsEmpty() || (v.IsText() && v.text().empty()) || (v.ToText(&s) && s.empty());
}

std::string TextOf(const Variant& v) {
  std::string s;
  if (!v.ToText(&s)) return {};
  return s;
}

bool Read(const MemberReader& record, const char* name, Variant* out) {
  return record(name, out);
}

struct Copy {
  const char* name;
  Variant UnitRecord::*member;
};
// Each member is read straight into the buffer, so an empty value in the record also replaces what
// the buffer held. A member added here must be known to the reader, or a copier other than
// kProgram stops at it.
constexpr Copy kSnmpCopies[] = {
    {"BackupEnhet", &UnitRecord::BackupEnhet},
    {"BiosDato", &UnitRecord::BiosDato},
    {"BiosVer", &UnitRecord::BiosVer},
    {"CDROM", &UnitRecord::CDROM},
    {"CPU", &UnitRecord::CPU},
    {"CPUSpeed", &UnitRecord::CPUSpeed},
    {"Datamaskinnavn", &UnitRecord::Datamaskinnavn},
    {"Datoversjon", &UnitRecord::Datoversjon},
    {"Disk", &UnitRecord::Disk},
    {"Display", &UnitRecord::Display},
    {"FulltNavn", &UnitRecord::FulltNavn},
    {"HardDisk", &UnitRecord::HardDisk},
    {"HDC", &UnitRecord::HDC},
    {"Infrared", &UnitRecord::Infrared},
    {"ipAdr", &UnitRecord::ipAdr},
    {"IPHost", &UnitRecord::IPHost},
    {"IPMask", &UnitRecord::IPMask},
    {"ISDN", &UnitRecord::ISDN},
    {"Lydkort", &UnitRecord::Lydkort},
    {"MAC", &UnitRecord::MAC},
    {"MaskinType", &UnitRecord::MaskinType},
    {"MEM", &UnitRecord::MEM},
    {"MemoryTotal", &UnitRecord::MemoryTotal},
    {"MIBContact", &UnitRecord::MIBContact},
    {"MIBDescription", &UnitRecord::MIBDescription},
    {"MIBLocation", &UnitRecord::MIBLocation},
    {"Modem", &UnitRecord::Modem},
    {"Monitor", &UnitRecord::Monitor},
    {"Mus", &UnitRecord::Mus},
    {"Nettverkskort", &UnitRecord::Nettverkskort},
    {"NTService", &UnitRecord::NTService},
    {"OS", &UnitRecord::OS},
    {"PCMAC", &UnitRecord::PCMAC},
    {"PCMCIA", &UnitRecord::PCMCIA},
    {"Pixel", &UnitRecord::Pixel},
    {"Ports", &UnitRecord::Ports},
    {"Printer", &UnitRecord::Printer},
    {"RegSoftWare", &UnitRecord::RegSoftWare},
    {"RollOutImage", &UnitRecord::RollOutImage},
    {"Serienummer", &UnitRecord::Serienummer},
    {"Shares", &UnitRecord::Shares},
    {"SNMPStat", &UnitRecord::SNMPStat},
    {"SoftWare", &UnitRecord::SoftWare},
    {"System", &UnitRecord::System},
    {"Tastatur", &UnitRecord::Tastatur},
    {"UnitType", &UnitRecord::UnitType},
    {"USB", &UnitRecord::USB},
    {"User", &UnitRecord::User},
    {"VGAChip", &UnitRecord::VGAChip},
    {"VGAMem", &UnitRecord::VGAMem},
    {"UserInfo", &UnitRecord::UserInfo},
    {"UserValue1", &UnitRecord::UserValue1},
    {"UserValue2", &UnitRecord::UserValue2},
    {"UserValue3", &UnitRecord::UserValue3},
    {"UserValue4", &UnitRecord::UserValue4},
    {"UserValue5", &UnitRecord::UserValue5},
    {"UserValue6", &UnitRecord::UserValue6},
    {"UserValue7", &UnitRecord::UserValue7},
    {"UserValue8", &UnitRecord::UserValue8},
    {"UserValue9", &UnitRecord::UserValue9},
    {"UserValue10", &UnitRecord::UserValue10},
    {"CPUSpeed", &UnitRecord::CPUSpeed},
    {"MemoryTotal", &UnitRecord::MemoryTotal},
    {"WBEMStat", &UnitRecord::WBEMStat},
    {"AssetTag", &UnitRecord::AssetTag},
    {"ChassisType", &UnitRecord::ChassisType},
    {"DiskRaidController", &UnitRecord::DiskRaidController},
    {"DiskRaidDisk", &UnitRecord::DiskRaidDisk},
    {"DiskRaidVolume", &UnitRecord::DiskRaidVolume},
    {"ErrorMessage", &UnitRecord::ErrorMessage},
};

// The WMI merge: fill (empty buffer member takes a non-empty WMI member) or replace (a
// non-empty WMI member wins).
enum class How { kFill, kReplace };
struct Merge {
  const char* name;
  Variant UnitRecord::*member;
  How how;
};
// The merge is split into three tables because the Memory rule runs after this one and the chassis
// rule after the next, which is the one that brings ChassisType in.
constexpr Merge kWmiBeforeMemory[] = {
    {"BiosVersion", &UnitRecord::BiosVer, How::kFill},
    {"ComputerType", &UnitRecord::MaskinType, How::kFill},
    {"CPU", &UnitRecord::CPU, How::kFill},
    {"Disk", &UnitRecord::Disk, How::kFill},
    {"SerialNumber", &UnitRecord::Serienummer, How::kFill},
    {"HDC", &UnitRecord::HDC, How::kFill},
    {"Keyboard", &UnitRecord::Tastatur, How::kFill},
    {"Mouse", &UnitRecord::Mus, How::kFill},
    {"Monitor", &UnitRecord::Monitor, How::kFill},
};
constexpr Merge kWmiAfterMemory[] = {
    {"OS", &UnitRecord::OS, How::kReplace},
    {"NetworkAdapter", &UnitRecord::Nettverkskort, How::kFill},
    {"MAC", &UnitRecord::PCMAC, How::kFill},
    {"HardDisk", &UnitRecord::HardDisk, How::kFill},
    {"SoundDevice", &UnitRecord::Lydkort, How::kFill},
    {"USBController", &UnitRecord::USB, How::kFill},
    {"VideoController", &UnitRecord::Display, How::kFill},
    {"VideoChip", &UnitRecord::VGAChip, How::kFill},
    {"VideoMemory", &UnitRecord::VGAMem, How::kFill},
    {"CDROM", &UnitRecord::CDROM, How::kFill},
    {"Shares", &UnitRecord::Shares, How::kReplace},
    {"CPUSpeed", &UnitRecord::CPUSpeed, How::kFill},
    {"MemoryTotal", &UnitRecord::MemoryTotal, How::kFill},
    {"AssetTag", &UnitRecord::AssetTag, How::kReplace},
    {"ChassisType", &UnitRecord::ChassisType, How::kReplace},
};
constexpr Merge kWmiAfterChassis[] = {
    {"TapeDrive", &UnitRecord::BackupEnhet, How::kFill},
    {"UserName", &UnitRecord::User, How::kFill},
};

// The result tells whether the record has the member, not whether the buffer changed: an empty
// value is left out and still gives true. So even kReplace never wipes a stored value with an
// empty one.
bool Apply(const MemberReader& record, const Merge& m, UnitRecord& f) {
  Variant v;
  if (!Read(record, m.name, &v)) return false;
  if (IsEmptyText(v)) return true;
  if (m.how == How::kReplace || IsEmptyText(f.*m.member)) f.*m.member = v;
  return true;
}

}  // namespace

// Keeps exactly one ";" at the seam when each side has at most one there: "a;" and ";b" give
// "a;b", "a" and "b" give "a;b". An empty first text with "b" gives ";b", and that leading
// separator matters because SplitStatusMessages skips the part before the first ";".
std::string JoinMessages(const std::string& first, const std::string& second) {
  if (second.empty()) return first;
  if (!first.empty() && first.back() == ';' && second.front() == ';')
    return first + second.substr(1);
  if (second.front() == ';' || (!first.empty() && first.back() == ';')) return first + second;
  return first + ";" + second;
}

// The reader holds a reference to the record, so the record must outlive it. SystemStatus is
// answered directly from its field, before the member walk. In the walk the first matching name
// wins, and *out stays untouched when none matches.
MemberReader WmiInfoReader(const com::WMIInfo& record) {
  return [&record](std::string_view name, Variant* out) {
    if (SameName(name, "SystemStatus")) {
      *out = Variant::Integer(record.SystemStatus);
      return true;
    }
    bool found = false;
    const_cast<com::WMIInfo&>(record).ForEachMember([&](const char* n, const wmi::Value& v) {
      if (!found && SameName(name, n)) {
        *out = FromWmi(v);
        found = true;
      }
    });
    return found;
  };
}

void GetSNMPData(const MemberReader& record, UnitRecord& f, Copier copier) {
  const bool program = copier == Copier::kProgram;
  for (const Copy& c : kSnmpCopies)
    if (!Read(record, c.name, &(f.*c.member)) && !program) return;
  if (program) f.Serienummer = Variant(text::Trim(TextOf(f.Serienummer)));
  std::int16_t n = 0;
  // A SystemStatus that is present but not readable as a 16-bit number counts as missing, so for
  // other copiers SNMPClient is then not read either.
  if (ReadInteger(record, "SystemStatus", &n)) {
    f.SystemStatus = n;
  } else if (!program) {
    return;
  }
  if (ReadInteger(record, "SNMPClient", &n)) f.SNMPClient = n;
}

void GetWMIObjInfo(const MemberReader& record, UnitRecord& f, Copier copier) {
  const bool program = copier == Copier::kProgram;
  Variant v;
  if (Read(record, "SystemName", &v)) {
    if (IsEmptyText(f.Datamaskinnavn)) f.Datamaskinnavn = v;
  } else if (!program) {
    return;
  }
  for (const Merge& m : kWmiBeforeMemory)
    if (!Apply(record, m, f) && !program) return;
  if (Read(record, "Memory", &v)) {
    const std::string memory = TextOf(v);
    // Memory fills an empty MEM, but text containing "Chip" also replaces a filled one: MEM "512"
    // stays against "1024" and gives way to "1024 Chip".
    if ((IsEmptyText(f.MEM) && !memory.empty()) || memory.find("Chip") != std::string::npos)
      f.MEM = v;
  } else if (!program) {
    return;
  }
  for (const Merge& m : kWmiAfterMemory)
    if (!Apply(record, m, f) && !program) return;
  // Read from the buffer after the merge, so a ChassisType that was there before still counts when
  // the record's own is empty. The search is case-sensitive and finds the kind anywhere in the
  // text; a match overwrites UnitType, and without one UnitType stays as it was.
  const std::string chassis = TextOf(f.ChassisType);
  for (const char* kind :
       {"Portable", "Laptop", "Notebook", "Docking Station", "Expansion Chassis"}) {
    if (chassis.find(kind) != std::string::npos) {
      f.UnitType = Variant("Portable");
      break;
    }
  }
  for (const Merge& m : kWmiAfterChassis) {
    // For kProgram the record's UserName is never taken, even when User is empty.
    if (program && m.member == &UnitRecord::User) continue;
    if (!Apply(record, m, f) && !program) return;
  }
  std::int16_t status = 0;
  if (ReadInteger(record, "SystemStatus", &status)) {
    // The status can only rise: a stored 2 becomes 3 when the record says 3, and a stored 3 stays
    // when it says 1.
    if (status > f.SystemStatus) f.SystemStatus = status;
  } else if (!program) {
    return;
  }
  if (!Apply(record, {"SMBios", &UnitRecord::SMBios, How::kReplace}, f) && !program) return;
  if (Read(record, "ErrorMessage", &v)) {
    const std::string messages = TextOf(v);
    // Messages are appended, not replaced, so those already in the buffer stay in front.
    if (!messages.empty()) f.ErrorMessage = Variant(JoinMessages(TextOf(f.ErrorMessage), messages));
  } else if (!program) {
    return;
  }
  // The result is not needed, as no step follows that a missing member could stop.
  Apply(record, {"MonitorEDID", &UnitRecord::MonitorEDID, How::kReplace}, f);
}

}  // namespace discovery
