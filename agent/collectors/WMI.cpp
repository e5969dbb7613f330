/*
 * Queries a machine's WMI classes and stores the answers as display texts in state.LocalWMIInfo.
 * GetLocalWMIInfo connects to two namespaces, one for the inventory classes and root\WMI for the
 * raw SMBIOS table, temperatures and disk failure prediction; where a connection fails, its
 * classes simply list nothing. Single facts are assigned, while lists grow through Append. The
 * order of the classes matters: the processor count has to be stored before the processor lines
 * extend it. Temperature and disk readings also raise the shared SystemStatus.
 */
#include "agent/collectors/WMI.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "agent/collectors/GetInfo.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/text/VbFormat.h"
#include "platform/wmi/Services.h"
#include "platform/wmi/ValueMaps.h"

namespace agent {
namespace {

using wmi::Object;

text::Locale AgentLocale() {
  return strings::CurrentLocale(strings::kAgent);
}

// A property's text: numbers in the agent's number form, arrays joined by "|".
std::string Text(const Object& o, const char* name) {
  const wmi::Value v = o.Get(name);
  if (v.kind() == wmi::Value::Kind::kReal) return text::NumberText(v.real(), AgentLocale());
  return v.ToText();
}

double Number(const Object& o, const char* name) {
  // The 0 stands when the conversion sets nothing, and callers that need a real number test for
  // that.
  double d = 0;
  o.Get(name).ToNumber(&d);
  return d;
}

// Each entry brings its own leading ";", so a list of two reads ";a;b" and an empty member means
// no entries.
void Append(dat::Variant& member, const std::string& entry) {
  member = dat::Variant(VariantText(member) + ";" + entry);
}

std::vector<Object> Instances(const std::shared_ptr<wmi::Services>& s, const char* cls) {
  std::vector<Object> out;
  // A failed connection leaves the pointer null, and the empty list returned then spares callers a
  // check of their own.
  if (s) (void)s->InstancesOf(cls, &out);  // a class that cannot be listed lists nothing
  return out;
}

std::string NowText() {
  return text::FormatDate(text::Now(), text::DateForm::kGeneralDate, AgentLocale());
}

std::string Celsius(double tenthsKelvin) {
  // The input is in tenths of a kelvin: 3232 gives (3232 - 2732) / 10 = 50 degrees.
  return text::NumberText((tenthsKelvin - 2732) / 10, AgentLocale());
}

}  // namespace

// Turns a chassis code into its name, but only for this one key and only for plain digits. Fewer
// than nine digits always fit a long, so stol cannot overflow. A code without a name, or text that
// is no number, comes back unchanged.
std::string ChassisTypeText(const std::string& key, const std::string& code) {
  if (key == "Win32_SystemEnclosure|ChassisTypes" && !code.empty() &&
      code.find_first_not_of("0123456789") == std::string::npos && code.size() < 9) {
    const std::string_view name = wmi::ChassisTypeName(std::stol(code));
    if (!name.empty()) return std::string(name);
  }
  return code;
}

void RaiseSystemStatus(AgentState& state, std::int16_t level) {
  // The status can only rise here: after a 3, a later 1 or 2 changes nothing, so the order of the
  // checks below does not matter.
  if (level > state.LocalWMIInfo.SystemStatus) state.LocalWMIInfo.SystemStatus = level;
}

void GetLocalWMIInfo(AgentState& state, std::string& host, std::string& user,
                     std::string& password) {
  WMIInfo& w = state.LocalWMIInfo;
  const text::Locale loc = AgentLocale();
  std::shared_ptr<wmi::Services> cim, wmiService;
  wmi::Connection c;
  // Without a host, or with neither user nor password, the moniker connects under the agent's own
  // account. One of the two is enough to choose the explicit logon below.
  if (host.empty() || (user.empty() && password.empty())) {
    const std::string at = host.empty() ? std::string() : "\\\\" + host;
    // No namespace is named here, so WMI's default one answers. For a host "pc7" the two monikers
    // are "WinMgmts:\\pc7" and "WinMgmts:\\pc7\root\WMI".
    if (wmi::GetObject("WinMgmts:" + at, &c).ok()) cim = c.services;
    if (wmi::GetObject(
            "WinMgmts:" + (host.empty() ? std::string("\\\\127.0.0.1") : at) + "\\root\\WMI", &c)
            .ok()) {
      wmiService = c.services;
    }
  } else {
    if (wmi::ConnectServer(host, "root\\CIMV2", user, password, &c).ok()) cim = c.services;
    if (wmi::ConnectServer(host, "root\\WMI", user, password, &c).ok()) wmiService = c.services;
  }

  for (const Object& o : Instances(cim, "Win32_ComputerSystem")) {
    if (o.Has("Manufacturer")) w.ComputerType = dat::Variant(Text(o, "Manufacturer"));
    // Extends the manufacturer stored just above, so the two tests must stay in this order.
    if (o.Has("Model"))
      w.ComputerType = dat::Variant(VariantText(w.ComputerType) + " " + Text(o, "Model"));
    if (o.Has("NumberOfProcessors")) w.CPU = dat::Variant(Text(o, "NumberOfProcessors"));
  }
  for (const Object& o : Instances(cim, "Win32_BIOS")) {
    if (o.Has("SerialNumber")) w.SerialNumber = dat::Variant(Text(o, "SerialNumber"));
    if (o.Has("SMBIOSBIOSVersion")) w.BiosVersion = dat::Variant(Text(o, "SMBIOSBIOSVersion"));
    // Version is a second choice, taken only while the BIOS version is still empty.
    if (o.Has("Version") && VariantText(w.BiosVersion).empty()) {
      w.BiosVersion = dat::Variant(Text(o, "Version"));
    }
  }
  for (const Object& o : Instances(cim, "Win32_Processor")) {
    // Starts from the processor count stored earlier: "2" grows to "2 x Name 2400 MHz (512Kb
    // L2Cache)". A further processor instance is added to the same text.
    std::string cpu = VariantText(w.CPU);
    if (o.Has("Name")) cpu += " x " + Text(o, "Name");
    if (o.Has("CurrentClockSpeed")) cpu += " " + Text(o, "CurrentClockSpeed") + " MHz";
    if (o.Has("L2CacheSize")) cpu += " (" + Text(o, "L2CacheSize") + "Kb L2Cache)";
    w.CPU = dat::Variant(cpu);
    if (o.Has("CurrentClockSpeed")) w.CPUSpeed = dat::Variant(Text(o, "CurrentClockSpeed"));
  }
  long total = 0;
  for (const Object& o : Instances(cim, "Win32_PhysicalMemory")) {
    if (!o.Has("capacity")) continue;
    // Capacity is in bytes: 536870912 gives 512 MB.
    const double mb = Number(o, "capacity") / 1024 / 1024;
    Append(w.Memory,
           text::NumberText(mb, loc) + " MB" + " Memory Chip (" + Text(o, "DeviceLocator") + ")");
    total = std::lround(total + mb);
  }
  const std::string memoryTotal = VariantText(w.MemoryTotal);
  // The sum of the modules only fills a gap; a total that is already there and is not "0" is kept.
  if (total != 0 && (memoryTotal.empty() || memoryTotal == "0")) {
    w.MemoryTotal = dat::Variant(std::to_string(total));
  }
  for (const Object& o : Instances(cim, "Win32_DiskDrive")) {
    if (!o.Has("Size")) continue;
    const double gb = Number(o, "Size") / 1024 / 1024 / 1024;
    // The size is cut to five characters, not rounded: 80000000000 bytes are 74.5058 GB and show
    // as "74.50" where the locale uses a point.
    Append(w.HardDisk, Text(o, "Caption") + " - " + text::NumberText(gb, loc).substr(0, 5) +
                           " GB (" + Text(o, "InterfaceType") + ")");
  }
  for (const char* cls : {"Win32_IDEController", "Win32_SCSIController"}) {
    for (const Object& o : Instances(cim, cls)) {
      if (o.Has("Name")) Append(w.HDC, Text(o, "Name"));
    }
  }
  const std::pair<const char*, dat::Variant*> described[] = {{"Win32_Keyboard", &w.Keyboard},
                                                             {"Win32_PointingDevice", &w.Mouse},
                                                             {"Win32_DesktopMonitor", &w.Monitor}};
  for (const auto& [cls, member] : described) {
    for (const Object& o : Instances(cim, cls)) {
      // Name only shows that the instance is filled in; the text stored is its Description.
      if (o.Has("Name")) Append(*member, Text(o, "Description"));
    }
  }
  for (const Object& o : Instances(cim, "Win32_OperatingSystem")) {
    if (o.Has("Name")) w.OS = dat::Variant(Text(o, "Caption"));
  }
  for (const Object& o : Instances(cim, "Win32_NetworkAdapter")) {
    // An adapter needs a name, a maker other than Microsoft and a MAC address that is not empty;
    // the rest are passed over.
    if (!o.Has("Name") || !o.Has("Manufacturer") || Text(o, "Manufacturer") == "Microsoft" ||
        !o.Has("MACAddress") || Text(o, "MACAddress").empty()) {
      continue;
    }
    Append(w.NetworkAdapter, Text(o, "Description"));
    // Only the first adapter that passes gives the unit's MAC address; later ones just add their
    // descriptions.
    if (VariantText(w.MAC).empty()) w.MAC = dat::Variant(Text(o, "MACAddress"));
  }
  for (const Object& o : Instances(cim, "Win32_LogicalDisk")) {
    // Drive type 3 is a local fixed disk, so removable, network and CD drives are left out.
    if (!o.Has("Name") || Number(o, "DriveType") != 3) continue;
    Append(w.Disk, Text(o, "Name") + " (" + Text(o, "FileSystem") + ") " +
                       text::Format(Number(o, "Size") / 1073741824, "#.##", loc) + " GB / " +
                       text::Format(Number(o, "FreeSpace") / 1073741824, "#.##", loc) + " GB Free");
  }
  const std::pair<const char*, dat::Variant*> named[] = {{"Win32_SoundDevice", &w.SoundDevice},
                                                         {"Win32_USBController", &w.USBController}};
  for (const auto& [cls, member] : named) {
    for (const Object& o : Instances(cim, cls)) {
      if (o.Has("Name")) Append(*member, Text(o, "Name"));
    }
  }
  for (const Object& o : Instances(cim, "Win32_VideoController")) {
    if (!o.Has("Name")) continue;
    // The three lists are extended together, even with an empty chip type, so entries at the same
    // position belong to the same controller.
    Append(w.VideoController, Text(o, "Name"));
    Append(w.VideoChip, Text(o, "AdapterDacType"));
    Append(w.VideoMemory, text::Format(Number(o, "AdapterRAM") / 1048576, "#", loc) + " MB");
  }
  for (const Object& o : Instances(cim, "Win32_ComputerSystem")) {
    if (o.Has("Name")) w.SystemName = dat::Variant(Text(o, "Name"));
  }
  for (const Object& o : Instances(cim, "Win32_CDROMDrive")) {
    if (o.Has("Name")) Append(w.CDROM, Text(o, "Name"));
  }
  for (const Object& o : Instances(cim, "Win32_Share")) {
    if (!o.Has("Name")) continue;
    std::string entry = Text(o, "Name");
    // A share without a path is listed by name alone, otherwise as "docs (Path: C:\docs)".
    if (o.Has("path") && !Text(o, "path").empty()) entry += " (Path: " + Text(o, "path") + ")";
    Append(w.Shares, entry);
  }
  for (const Object& o : Instances(cim, "Win32_SystemEnclosure")) {
    if (o.Has("SMBIOSAssetTag")) w.AssetTag = dat::Variant(Text(o, "SMBIOSAssetTag"));
    if (o.Has("ChassisTypes")) {
      const wmi::Value types = o.Get("ChassisTypes");
      // An enclosure can report several types as an array; the first one counts, and an empty
      // array gives an empty text.
      const std::string first = types.IsArray()
                                    ? (types.items().empty() ? "" : types.items()[0].ToText())
                                    : types.ToText();
      w.ChassisType = dat::Variant(ChassisTypeText("Win32_SystemEnclosure|ChassisTypes", first));
    }
  }
  for (const Object& o : Instances(cim, "Win32_TapeDrive")) {
    if (o.Has("Name")) Append(w.TapeDrive, Text(o, "Name"));
  }
  for (const Object& o : Instances(wmiService, "MSSmBios_RawSMBiosTables")) {
    // The size test also makes the conversion to an unsigned size below valid.
    if (!o.Has("SmbiosMajorVersion") || !o.Has("SmbiosMinorVersion") || Number(o, "Size") <= 0) {
      continue;
    }
    // The text starts with the version digits and a bar, as in "_SM_24|" for 2 and 4, followed by
    // the table in hex.
    std::string t = "_SM_" + Text(o, "SmbiosMajorVersion") + Text(o, "SmbiosMinorVersion") + "|";
    const wmi::Value data = o.Get("SMBiosData");
    const auto size = static_cast<std::size_t>(Number(o, "Size"));
    // Both limits are needed, since the stated size may differ from the number of bytes delivered.
    for (std::size_t i = 0; i < size && i < data.items().size(); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X",
                    static_cast<unsigned>(data.items()[i].integer() & 0xFF));
      t += hex;
    }
    w.SMBios = dat::Variant(t);
  }
  for (const Object& z : Instances(wmiService, "MSAcpi_ThermalZoneTemperature")) {
    if (!z.Has("CurrentTemperature") || Number(z, "ThermalConstant1") != 1 ||
        Number(z, "ThermalConstant2") != 2) {
      continue;
    }
    const double current = Number(z, "CurrentTemperature");
    const double passive = Number(z, "PassiveTripPoint");
    const double critical = Number(z, "CriticalTripPoint");
    Append(w.ThermalZoneTemperature,
           Celsius(current) + "|" + Celsius(passive) + "|" + Celsius(critical));
    // A zone that reports at all lifts the status to at least 1; the two tests below may lift it
    // further.
    RaiseSystemStatus(state, 1);
    // 2732 is 0 °C, so a trip point left at 0 raises no alarm. With current 3632, passive 3582 and
    // critical 3782, that is 90, 85 and 105 degrees, only this warning is written and the status
    // becomes 2.
    if (current > passive && passive > 2732) {
      Append(w.ErrorMessage,
             NowText() + "|Warning|ThermalZoneTemperature too high. " + Celsius(current) + "°C");
      RaiseSystemStatus(state, 2);
    }
    // Tested independently of the warning, so a zone above both trip points writes two messages
    // and ends at status 3.
    if (current > critical && critical > 2732) {
      Append(w.ErrorMessage,
             NowText() + "|Error|ThermalZoneTemperature too high. " + Celsius(current) + "°C");
      RaiseSystemStatus(state, 3);
    }
  }
  for (const Object& d : Instances(wmiService, "MSStorageDriver_FailurePredictStatus")) {
    // Inactive entries are passed over, so they neither appear in the list nor touch the status.
    if (!d.Has("Active") || !d.Get("Active").boolean()) continue;
    const bool failing = d.Get("PredictFailure").boolean();
    Append(w.StoragePreFailure,
           Text(d, "InstanceName") + "|" + (failing ? "True" : "False") + "|" + Text(d, "Reason"));
    if (failing) {
      Append(w.ErrorMessage,
             NowText() + "|Warning|Storage PreFailure detected on: " + Text(d, "InstanceName"));
      RaiseSystemStatus(state, 2);
    } else {
      // A disk that predicts no failure still counts as a reading and lifts the status to at least
      // 1.
      RaiseSystemStatus(state, 1);
    }
  }
}

}  // namespace agent
