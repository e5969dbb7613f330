#include "common/discovery/UnitFields.h"

#include <string>

#include "platform/com/Dispatch.h"

namespace discovery {
namespace {

using dat::UnitRecord;
using dat::Variant;

Variant ToVariant(const com::Value& v) {
  switch (v.type()) {
    case com::Value::Type::kEmpty:
    case com::Value::Type::kObject:
      return Variant();
    case com::Value::Type::kBool:
      return Variant::Boolean(v.ToBool());
    case com::Value::Type::kInteger:
      return Variant::Integer(v.ToInteger());
    case com::Value::Type::kLong:
      return Variant::Long(v.ToLong());
    case com::Value::Type::kSingle:
    case com::Value::Type::kDouble:
      return Variant::Double(v.ToDouble());
    case com::Value::Type::kString:
      return Variant(v.ToString());
  }
  return Variant();
}

bool IsEmptyText(const Variant& v) {
  std::string s;
  return v.IsEmpty() || (v.IsText() && v.text().empty()) || (v.ToText(&s) && s.empty());
}

std::string TextOf(const Variant& v) {
  std::string s;
  if (!v.ToText(&s)) return {};
  return s;
}

bool Read(com::Dispatch& record, const char* name, Variant* out) {
  com::Value v;
  if (record.Get(name, &v).Number != 0) return false;
  *out = ToVariant(v);
  return true;
}

struct Copy {
  const char* name;
  Variant UnitRecord::*member;
};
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

bool Apply(com::Dispatch& record, const Merge& m, UnitRecord& f) {
  Variant v;
  if (!Read(record, m.name, &v)) return false;
  if (IsEmptyText(v)) return true;
  if (m.how == How::kReplace || IsEmptyText(f.*m.member)) f.*m.member = v;
  return true;
}

}  // namespace

std::string JoinMessages(const std::string& first, const std::string& second) {
  if (second.empty()) return first;
  if (!first.empty() && first.back() == ';' && second.front() == ';')
    return first + second.substr(1);
  if (second.front() == ';' || (!first.empty() && first.back() == ';')) return first + second;
  return first + ";" + second;
}

void GetSNMPData(com::Dispatch& record, UnitRecord& f) {
  for (const Copy& c : kSnmpCopies)
    if (!Read(record, c.name, &(f.*c.member))) return;
  for (std::int16_t UnitRecord::*member : {&UnitRecord::SystemStatus, &UnitRecord::SNMPClient}) {
    com::Value v;
    const char* name = member == &UnitRecord::SystemStatus ? "SystemStatus" : "SNMPClient";
    if (record.Get(name, &v).Number != 0) return;
    long error = 0;
    const std::int16_t n = v.ToInteger(&error);
    if (error != 0) return;
    f.*member = n;
  }
}

void GetWMIObjInfo(com::Dispatch& record, UnitRecord& f) {
  Variant v;
  if (!Read(record, "SystemName", &v)) return;
  if (IsEmptyText(f.Datamaskinnavn)) f.Datamaskinnavn = v;
  for (const Merge& m : kWmiBeforeMemory)
    if (!Apply(record, m, f)) return;
  if (!Read(record, "Memory", &v)) return;
  const std::string memory = TextOf(v);
  if ((IsEmptyText(f.MEM) && !memory.empty()) || memory.find("Chip") != std::string::npos)
    f.MEM = v;
  for (const Merge& m : kWmiAfterMemory)
    if (!Apply(record, m, f)) return;
  const std::string chassis = TextOf(f.ChassisType);
  for (const char* kind :
       {"Portable", "Laptop", "Notebook", "Docking Station", "Expansion Chassis"}) {
    if (chassis.find(kind) != std::string::npos) {
      f.UnitType = Variant("Portable");
      break;
    }
  }
  for (const Merge& m : kWmiAfterChassis)
    if (!Apply(record, m, f)) return;
  com::Value status;
  if (record.Get("SystemStatus", &status).Number != 0) return;
  long error = 0;
  const std::int16_t s = status.ToInteger(&error);
  if (error != 0) return;
  if (s > f.SystemStatus) f.SystemStatus = s;
  for (const Merge& m : {Merge{"SMBios", &UnitRecord::SMBios, How::kReplace}})
    if (!Apply(record, m, f)) return;
  if (!Read(record, "ErrorMessage", &v)) return;
  const std::string messages = TextOf(v);
  if (!messages.empty()) f.ErrorMessage = Variant(JoinMessages(TextOf(f.ErrorMessage), messages));
  Apply(record, {"MonitorEDID", &UnitRecord::MonitorEDID, How::kReplace}, f);
}

}  // namespace discovery
