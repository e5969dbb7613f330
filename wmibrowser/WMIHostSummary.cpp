// The WMI host summary: the host record of one pass over the classes, and its list view.

#include <cmath>
#include <cstdio>

#include "base/text/Ascii.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "wmibrowser/DecodeWMIValue.h"
#include "wmibrowser/EDID.h"
#include "wmibrowser/WMIBrowserCore.h"
#include "wmibrowser/WMIHealth.h"
#include "wmibrowser/m_WMI.h"

namespace wmibrowser {
namespace {

// Each entry goes in behind its own ";", so a list starts with one: appending A and then B to an
// empty member gives ";A;B". AddListRow relies on that leading separator to split the member into
// rows.
void Append(wmi::Value& member, const std::string& entry) {
  member = wmi::Value(MemberText(member) + ";" + entry);
}

// An unset connection gives an empty list too, so the collectors loop over the result without
// testing the connection first. The returned vector lives until the range-for that uses it has
// ended, which keeps the object references valid.
std::vector<wmi::Object> Instances(const std::shared_ptr<wmi::Services>& s, const char* cls) {
  std::vector<wmi::Object> out;
  if (s) (void)s->InstancesOf(cls, &out);  // a class that cannot be listed lists nothing
  return out;
}

std::string Text(const wmi::Object& o, const char* name) {
  return ValueText(o.Get(name), ControlLocale());
}

std::string Trimmed(const std::string& s) {
  return std::string(text::TrimSet(s, " "));
}

// Starts from 0, so a value that ToNumber cannot convert and leaves unwritten counts as 0 in the
// sums and comparisons.
double Number(const wmi::Object& o, const char* name) {
  double d = 0;
  o.Get(name).ToNumber(&d);
  return d;
}

}  // namespace

std::string MemberText(const wmi::Value& v) {
  return v.ToText();
}

// Fills the thread's host record from the connections that are open in the module. Members set by
// assignment keep the last instance that has the property, while members built with Append gather
// one entry for each instance. The appended ones grow from whatever they already hold, so
// ClearWMIInfo has to run before a new pass, as GetHostWMIInfo does.
void WMIBrowserCore::CollectWMIInfo() {
  WmiModule& m = Module();
  com::WMIInfo& h = m.HostInfo;
  const text::Locale loc = ControlLocale();
  const auto& cim = m.CimService;

  for (const wmi::Object& o : Instances(cim, "Win32_ComputerSystem")) {
    if (o.Has("Manufacturer")) h.ComputerType = wmi::Value(Text(o, "Manufacturer"));
    // Joins the model to the manufacturer stored just before, so the order of these two tests
    // matters.
    if (o.Has("model"))
      h.ComputerType = wmi::Value(MemberText(h.ComputerType) + " " + Text(o, "model"));
    // A fallback: the processor loop below replaces this bare count as soon as one processor has a
    // name.
    if (o.Has("NumberOfProcessors")) h.CPU = o.Get("NumberOfProcessors");
  }
  for (const wmi::Object& o : Instances(cim, "Win32_BIOS")) {
    if (o.Has("SerialNumber")) h.SerialNumber = wmi::Value(Text(o, "SerialNumber"));
    if (o.Has("SMBIOSBIOSVersion")) h.BiosVersion = wmi::Value(Text(o, "SMBIOSBIOSVersion"));
    // The test reads the member and not the instance, so Version is used only while no SMBIOS
    // version text has been stored.
    if (MemberText(h.BiosVersion).empty() && o.Has("Version")) {
      h.BiosVersion = wmi::Value(Text(o, "Version"));
    }
  }
  int n = 0;
  for (const wmi::Object& o : Instances(cim, "Win32_Processor")) {
    ++n;
    // The running count is written in front of the name and each processor replaces the text of
    // the one before. Two processors named X therefore leave "2 x X", and the clock and cache
    // parts below are added to that text, as in "2 x X 2400 MHz (256Kb L2Cache)".
    if (o.Has("Name")) h.CPU = wmi::Value(std::to_string(n) + " x " + Trimmed(Text(o, "Name")));
    if (o.Has("CurrentClockSpeed")) {
      h.CPU = wmi::Value(MemberText(h.CPU) + " " + Text(o, "CurrentClockSpeed") + " MHz");
    }
    if (o.Has("L2CacheSize")) {
      h.CPU = wmi::Value(MemberText(h.CPU) + " (" + Text(o, "L2CacheSize") + "Kb L2Cache)");
    }
    if (o.Has("CurrentClockSpeed")) h.CPUSpeed = o.Get("CurrentClockSpeed");
  }
  for (const wmi::Object& o : Instances(cim, "Win32_LogicalMemoryConfiguration")) {
    if (!o.Has("TotalPhysicalMemory")) continue;
    // Dividing by 1024 turns kilobytes into megabytes: 1048576 becomes "1024". The same text goes
    // into the memory list and into MemoryTotal.
    const std::string mb = text::Format(Number(o, "TotalPhysicalMemory") / 1024, "0", loc);
    Append(h.Memory, "Total Memory: " + mb + " MB");
    h.MemoryTotal = wmi::Value(mb);
  }
  // Sum of the memory chips in whole megabytes, kept as a second source for MemoryTotal.
  std::int32_t total = 0;
  for (const wmi::Object& o : Instances(cim, "Win32_PhysicalMemory")) {
    if (!o.Has("capacity")) continue;
    // Capacity is in bytes, so a chip of 8589934592 gives 8192 MB. The sum is rounded after each
    // chip, while the list entry shows the chip's own unrounded figure.
    const double c = Number(o, "capacity") / 1024 / 1024;
    total = static_cast<std::int32_t>(std::llround(total + c));
    Append(h.Memory,
           text::NumberText(c, loc) + " MB" + " Memory Chip (" + Text(o, "DeviceLocator") + ")");
  }
  const std::string memoryTotal = MemberText(h.MemoryTotal);
  // The chip sum is used only when the logical memory class gave no total or gave "0". A total
  // that was already read is kept.
  if ((memoryTotal.empty() || memoryTotal == "0") && total != 0) {
    h.MemoryTotal = wmi::Value::Integer(total);
  }
  for (const wmi::Object& o : Instances(cim, "Win32_DiskDrive")) {
    if (!o.Has("Size")) continue;
    // The size in gigabytes is cut to its first five characters, not rounded: 500107862016 bytes
    // are about 465.76 GB and show as 465.7.
    const double g = Number(o, "Size") / 1024 / 1024 / 1024;
    Append(h.HardDisk, Text(o, "Caption") + " - " + text::NumberText(g, loc).substr(0, 5) +
                           " GB (" + Text(o, "InterfaceType") + ")");
  }
  for (const char* cls : {"Win32_IDEController", "Win32_SCSIController"}) {
    for (const wmi::Object& o : Instances(cim, cls)) {
      if (o.Has("Name")) Append(h.HDC, Text(o, "Name"));
    }
  }
  // These three classes share one loop: Name decides whether the device counts, but Description is
  // the text that is listed.
  const std::pair<const char*, wmi::Value*> described[] = {{"Win32_Keyboard", &h.Keyboard},
                                                           {"Win32_PointingDevice", &h.Mouse},
                                                           {"Win32_DesktopMonitor", &h.Monitor}};
  for (const auto& [cls, member] : described) {
    for (const wmi::Object& o : Instances(cim, cls)) {
      if (o.Has("Name")) Append(*member, Text(o, "Description"));
    }
  }
  for (const wmi::Object& o : Instances(cim, "Win32_OperatingSystem")) {
    // Name is only the test here. Caption is stored because the Name of this class also carries
    // the Windows directory and the partition behind the system's title.
    if (o.Has("Name")) h.OS = wmi::Value(Text(o, "Caption"));
  }
  for (const wmi::Object& o : Instances(cim, "Win32_NetworkAdapter")) {
    // Leaves out adapters whose manufacturer is exactly "Microsoft" and those without a hardware
    // address, so an adapter has to pass every test before its description is listed.
    if (!o.Has("Name") || !o.Has("Manufacturer") || Text(o, "Manufacturer") == "Microsoft" ||
        !o.Has("MACAddress") || Text(o, "MACAddress").empty()) {
      continue;
    }
    Append(h.NetworkAdapter, Text(o, "Description"));
    // Only the first adapter that passes the filter sets MAC; later ones add their description to
    // the list but leave the address alone.
    if (MemberText(h.MAC).empty()) h.MAC = wmi::Value(Text(o, "MACAddress"));
  }
  for (const wmi::Object& o : Instances(cim, "Win32_LogicalDisk")) {
    // Drive type 3 is a local fixed disk, so removable, network and optical drives are left out.
    if (!o.Has("Name") || Number(o, "DriveType") != 3) continue;
    Append(h.Disk, Text(o, "Name") + " (" + Text(o, "FileSystem") + ") " +
                       text::Format(Number(o, "Size") / 1073741824, "#.##", loc) + " GB / " +
                       text::Format(Number(o, "FreeSpace") / 1073741824, "#.##", loc) + " GB Free");
  }
  const std::pair<const char*, wmi::Value*> named[] = {{"Win32_SoundDevice", &h.SoundDevice},
                                                       {"Win32_USBController", &h.USBController}};
  for (const auto& [cls, member] : named) {
    for (const wmi::Object& o : Instances(cim, cls)) {
      if (o.Has("Name")) Append(*member, Text(o, "Name"));
    }
  }
  for (const wmi::Object& o : Instances(cim, "Win32_VideoController")) {
    if (!o.Has("Name")) continue;
    // The three video members get one entry each for every card, even when a property is empty.
    // The second entry of each list therefore belongs to the same card, and skipping one of these
    // calls would shift the lists against each other.
    Append(h.VideoController, Text(o, "Name"));
    Append(h.VideoChip, Text(o, "AdapterDacType"));
    Append(h.VideoMemory, text::Format(Number(o, "AdapterRAM") / 1048576, "#", loc) + " MB");
  }
  for (const wmi::Object& o : Instances(cim, "Win32_ComputerSystem")) {
    if (o.Has("Name")) h.SystemName = wmi::Value(Text(o, "Name"));
  }
  for (const wmi::Object& o : Instances(cim, "Win32_CDROMDrive")) {
    if (o.Has("Name")) Append(h.CDROM, Text(o, "Name"));
  }
  for (const wmi::Object& o : Instances(cim, "Win32_Share")) {
    if (!o.Has("Name")) continue;
    std::string entry = Text(o, "Name");
    // The path is added only when it has text, so a share without a folder shows its bare name.
    if (o.Has("Path") && !Text(o, "Path").empty()) entry += " (Path: " + Text(o, "Path") + ")";
    Append(h.Shares, entry);
  }
  for (const wmi::Object& o : Instances(cim, "Win32_SystemEnclosure")) {
    if (o.Has("SMBIOSAssetTag")) Append(h.AssetTag, Text(o, "SMBIOSAssetTag"));
    const wmi::Value types = o.Get("ChassisTypes");
    if (o.Has("ChassisTypes")) {
      // ChassisTypes is normally an array and only its first element is decoded: 10 and 12 list
      // the text for 10. An empty array gives an unset value instead of reading past its end, and
      // a plain value is used as it is.
      const wmi::Value first =
          types.IsArray() ? (types.items().empty() ? wmi::Value() : types.items()[0]) : types;
      // DecodeWMIValue needs a place for the severity, but the summary does not use it for the
      // chassis.
      std::int16_t severity = 0;
      Append(h.ChassisType, DecodeWMIValue("Win32_SystemEnclosure|ChassisTypes", first, severity));
    }
  }
  for (const wmi::Object& o : Instances(cim, "Win32_TapeDrive")) {
    if (o.Has("Name")) Append(h.TapeDrive, Text(o, "Name"));
  }
  // This class lives in the root\WMI namespace, so it is read through WmiService and not through
  // the CIM connection.
  for (const wmi::Object& o : Instances(m.WmiService, "MSSmBios_RawSMBiosTables")) {
    // A size of 0 or less is skipped before the conversion to size_t below, where a negative
    // number would not be a usable length.
    if (!o.Has("SmbiosMajorVersion") || !o.Has("SmbiosMinorVersion") || Number(o, "Size") <= 0) {
      continue;
    }
    // The text starts with the version and a bar, so version 2.8 gives "_SM_28|", followed by two
    // hex digits for each table byte.
    std::string t = "_SM_" + Text(o, "SmbiosMajorVersion") + Text(o, "SmbiosMinorVersion") + "|";
    const wmi::Value data = o.Get("SMBiosData");
    const std::size_t size = static_cast<std::size_t>(Number(o, "Size"));
    // Stops at the smaller of the reported size and the bytes delivered, so a size that is too
    // large cannot read past the array.
    for (std::size_t i = 0; i < size && i < data.items().size(); ++i) {
      char hex[4];
      // The mask keeps a byte that arrives as a negative number to two digits: -1 prints as FF and
      // not as FFFFFFFF. Two digits and the terminator fit the buffer of four.
      std::snprintf(hex, sizeof hex, "%02X",
                    static_cast<unsigned>(data.items()[i].integer() & 0xFF));
      t += hex;
    }
    h.SMBios = wmi::Value(t);
  }
  // Adds its readings to the same record and can raise SystemStatus, which ClearWMIInfo has set to
  // 0.
  HealthReadings(m, HealthRules::kSummary);
  // Each link ties an account to a logon session by object path, and both ends have to be fetched
  // before they can be tested. The use of cim inside the loop needs no null test, because an unset
  // connection lists no links.
  for (const wmi::Object& link : Instances(cim, "Win32_LoggedOnUser")) {
    wmi::Object account, session;
    // A session can end between the listing and this call; a link with an end that cannot be
    // fetched is passed over and the others still count.
    if (!cim->Get(link.Get("Antecedent").ToText(), &account).ok() ||
        !cim->Get(link.Get("Dependent").ToText(), &session).ok()) {
      continue;
    }
    // SIDType 1 is a user account and LogonType 2 an interactive logon, so groups, services and
    // network logons do not appear.
    if (Number(account, "SIDType") != 1 || Number(session, "LogonType") != 2 ||
        !account.Has("Name")) {
      continue;
    }
    const std::string name = Text(account, "Name");
    // Computer accounts end in "$"; the test drops a name that has the sign at any position.
    if (name.find('$') != std::string::npos) continue;
    // Anne listed, Ann is another user: whole entries are compared.
    const std::string list = MemberText(h.UserName) + ";";
    if (list.find(";" + name + ";") != std::string::npos) continue;
    Append(h.UserName, name);
  }
  ReadMonitorEDID();
}

// Shows the record as it stands and collects nothing, so CollectWMIInfo must have run before. The
// table points into the thread's record and is used only during this call.
void WMIBrowserCore::ShowHostSummary() {
  const com::WMIInfo& h = Module().HostInfo;
  ShowColumns(list_, {strings::LoadResString("wmibrowser", 101),
                      strings::LoadResString("wmibrowser", 102)});
  list_.rows->Clear();
  const std::pair<const char*, const wmi::Value*> rows[] = {{"Asset Tag", &h.AssetTag},
                                                            {"BiosVersion", &h.BiosVersion},
                                                            {"ChassisType", &h.ChassisType},
                                                            {"ComputerType", &h.ComputerType},
                                                            {"CPU", &h.CPU},
                                                            {"CDROM", &h.CDROM},
                                                            {"Disk", &h.Disk},
                                                            {"HardDisk", &h.HardDisk},
                                                            {"HDC", &h.HDC},
                                                            {"Keyboard", &h.Keyboard},
                                                            {"MAC", &h.MAC},
                                                            {"Memory", &h.Memory},
                                                            {"Monitor", &h.Monitor},
                                                            {"Mouse", &h.Mouse},
                                                            {"NetworkAdapter", &h.NetworkAdapter},
                                                            {"OS", &h.OS},
                                                            {"SerialNumber", &h.SerialNumber},
                                                            {"Shares", &h.Shares},
                                                            {"SoundDevice", &h.SoundDevice},
                                                            {"SystemName", &h.SystemName},
                                                            {"USBController", &h.USBController},
                                                            {"UserName", &h.UserName},
                                                            {"VideoChip", &h.VideoChip},
                                                            {"VideoController", &h.VideoController},
                                                            {"VideoMemory", &h.VideoMemory}};
  // A member holding several entries becomes several rows here. Image 8 is also the one
  // FillPropertyList gives to a property of severity 0.
  for (const auto& [caption, member] : rows) AddListRow(caption, MemberText(*member), 8);
}

// Returns a copy of the record, or one with unset members when getRes is false. The views and the
// module's record are cleared before the connection is tried, so a failure also leaves them empty.
com::WMIInfo WMIBrowserCore::GetHostWMIInfo(const std::string& hostName,
                                            const std::string& userName, std::string& passWord,
                                            bool& getRes) {
  getRes = false;
  com::WMIInfo result;  // every member unset when the connection fails
  Clear();
  ClearWMIInfo();
  getRes = RunHostOperation(hostName, userName, passWord, [&] {
    CollectWMIInfo();
    // Copied inside the work, straight after collecting, because the module's record is shared by
    // the thread and the next operation clears it.
    result = Module().HostInfo;
  });
  return result;
}

}  // namespace wmibrowser
