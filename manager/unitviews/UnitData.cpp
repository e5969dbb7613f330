#include "manager/unitviews/UnitData.h"

#include "common/strings/StringTables.h"
#include "common/units/UnitTypeImageKey.h"
#include "manager/unitviews/AddMultiValueRows.h"
#include "manager/unitviews/UnitRow.h"

namespace unitviews {
namespace {

constexpr UnitDataField kFields[] = {
    {202, "", "User", "user"},
    {204, "", "FulltNavn", "user"},
    {276, "", "MIBContact", "default"},
    {278, "", "MIBDescription", "default"},
    {280, "", "MIBLocation", "home"},
    {206, "", "OS", "os"},
    {251, "", "Datoversjon", "date"},
    {208, "", "CPU", "cpu"},
    {210, "", "MEM", "ram"},
    {212, "", "MaskinType", ""},
    {213, "", "ChassisType", "display"},
    {214, "", "Serienummer", "snr"},
    {215, "", "AssetTag", "snr"},
    {216, "", "BiosVer", "bios"},
    {218, "", "BiosDato", "bios"},
    {220, "", "Display", "monitoradapter"},
    {222, "", "VGAChip", "cpu"},
    {224, "", "VGAMem", "ram"},
    {226, "", "Pixel", "default"},
    {228, "", "Monitor", "display"},
    {230, "", "HDC", "scsi"},
    {232, "", "HardDisk", "disk"},
    {234, "", "Disk", "disk"},
    {231, "", "DiskRaidController", "scsi"},
    {233, "", "DiskRaidDisk", "disk"},
    {235, "", "DiskRaidVolume", "volume"},
    {236, "", "BackupEnhet", "tape"},
    {238, "", "CDROM", "cdrom"},
    {240, "", "Lydkort", "sound"},
    {242, "", "Nettverkskort", "net"},
    {244, "", "MAC", "card"},
    {243, "", "MacVendor", "card"},
    {246, "", "IPAdr", "net"},  // with IPMask, see below
    {247, "", "IPHost", "workstation"},
    {248, "", "Tastatur", "keyboard"},
    {250, "", "Mus", "mouse"},
    {252, "", "USB", "usb"},
    {256, "", "Printer", "printer"},
    {254, "", "Ports", "ports"},
    {258, "", "ISDN", "chip"},
    {259, "", "Modem", "modem"},
    {261, "", "SmartCard", "smartcard"},
    {263, "", "ImageDevice", "imagedevice"},
    {260, "", "PCMCIA", "pcmcia"},
    {262, "", "Infrared", "infrared"},
    {264, "", "RollOutImage", "default"},
    {266, "", "System", "display"},
    {0, "Shares", "Shares", "share"},
    {0, "NT services", "NTService", "service"},
};

constexpr int kAddressCaption = 246;
constexpr int kUserValues = 10;

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// A status text that reads as a number other than 0 (Null, empty or 0 disable).
bool NonZeroStatus(const jet::Value& v) {
  if (v.IsNull()) return false;
  double d = 0;
  return !v.ToDouble(&d) || d != 0;
}

bool HasText(const jet::Value& v) {
  return !v.IsNull() && !v.ToText().empty();
}

long WholeNumber(const jet::Value& v) {
  double d = 0;
  return v.ToDouble(&d) ? static_cast<long>(d) : 0;
}

// The value of a fixed row; nullopt when the field gets no row (Null, or no such column).
std::optional<std::string> FieldText(const UnitRow& row, const UnitDataField& f) {
  if (f.caption == kAddressCaption) {
    // The address and the mask as one list text; Null joins as "".
    if (!row.count("IPAdr") || !row.count("IPMask")) return std::nullopt;
    return Column(row, "IPAdr").ToText() + "       " + Column(row, "IPMask").ToText();
  }
  return ColumnText(row, f.column);
}

}  // namespace

std::span<const UnitDataField> UnitDataFields() {
  return kFields;
}

int SystemStatusIndex(const jet::Value& systemStatus) {
  double d = 0;
  if (systemStatus.IsNull() || !systemStatus.ToDouble(&d)) return 5;
  return d >= 1 && d <= 5 && d == static_cast<int>(d) ? static_cast<int>(d) - 1 : 5;
}

std::string SystemStatusText(const jet::Value& systemStatus) {
  return Res(2300 + SystemStatusIndex(systemStatus));
}

void FillUnitData(UnitWindow& window, UnitViewsHost& host) {
  ShownUnit& shown = window.Shown();
  const UnitRow& row = shown.row;
  ui::KeyedList& list = window.lvwUnitData();
  const bool onlyWithData = host.ShowOnlyUnitsWithData();
  window.ClearSMBiosTree();
  list.Clear();
  shown.columnOfRow.clear();
  host.SetUnitDataFilling(true);

  const jet::Value active = Column(row, "ActiveState");
  if (active.IsNull()) {
    window.SetCheck1(kGrayed);
    window.SetCheck1Enabled(false);
  } else {
    const long v = WholeNumber(active);
    if (v >= kUnchecked && v <= kGrayed) window.SetCheck1(static_cast<int>(v));
    window.SetCheck1Enabled(true);
  }

  window.SetPaneButtonEnabled(kPaneSNMP, NonZeroStatus(Column(row, "SNMPStat")));
  window.SetPaneButtonEnabled(kPaneWMI, NonZeroStatus(Column(row, "WBEMStat")));
  window.SetPaneButtonEnabled(kPaneUser, HasText(Column(row, "UserInfo")));
  window.SetPaneButtonEnabled(
      kPaneSoftware, HasText(Column(row, "Software")) || HasText(Column(row, "RegSoftware")));
  window.SetPaneButtonEnabled(kPaneSMBios, HasText(Column(row, "SMBios")));

  // A Null UnitType is a unit of unknown kind.
  std::string imageKey, typeKey, nameCaption, folderCaption;
  units::UnitTypeImageKey(Column(row, "UnitType").ToText(), imageKey, typeKey, nameCaption,
                          Column(row, "SystemStatus"), folderCaption, WholeNumber(active));

  auto add = [&](const std::string& caption, const std::optional<std::string>& value,
                 const std::string& icon, const char* column) {
    if (!value) return;
    const bool had = list.HasRow(caption);
    AddMultiValueRows(caption, *value, icon, ";", &list, onlyWithData);
    if (!had && column != nullptr && list.HasRow(caption)) shown.columnOfRow[caption] = column;
  };
  add(nameCaption, ColumnText(row, "Datamaskinnavn"), imageKey, "Datamaskinnavn");
  for (const UnitDataField& f : kFields) {
    const std::string caption = f.caption != 0 ? Res(f.caption) : f.fixedCaption;
    add(caption, FieldText(row, f), *f.icon != 0 ? f.icon : imageKey, f.column);
  }
  for (int i = 1; i <= kUserValues; ++i) {
    const std::optional<std::string> v = ColumnText(row, "UserValue" + std::to_string(i));
    if (!v) continue;
    const std::size_t bar = v->find('|');
    if (bar == std::string::npos) continue;
    // A search row shows no column of its own: the editor never writes it.
    add(v->substr(0, bar), v->substr(bar + 1), "default", nullptr);
  }

  window.SetCombo1(SystemStatusIndex(Column(row, "SystemStatus")));
  host.SetUnitDataFilling(false);
  window.ClearDataChange(true);
  host.DoEvents();
}

}  // namespace unitviews
