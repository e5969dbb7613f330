// Health readings, installed software and class values of a host.

#include "wmibrowser/WMIHealth.h"

#include <string_view>
#include <unordered_set>

#include "common/text/VbFormat.h"
#include "wmibrowser/DecodeWMIValue.h"
#include "wmibrowser/EDID.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace wmibrowser {
namespace {

// Reads a host's thermal zones and disk failure predictions into the shared record, and lists its
// installed programs and class values. HealthReadings appends text entries to the record and
// raises the system status as it goes; the status list in the class tree later splits those
// entries, so their layout must stay the same on both sides. The host operations at the end reset
// their results, then pass their work to RunHostOperation as a callback. The readings and lists
// need the module's services to be open and leave their result empty or unset otherwise.
std::function<text::VbDate()>& Clock() {
  // A function-local static is built on first use, so the clock can be set from other static
  // initializers too.
  static std::function<text::VbDate()> clock;
  return clock;
}

std::string NowText() {
  // An empty function stands for the system time, so setting an empty clock brings the real one
  // back.
  const text::VbDate now = Clock() ? Clock()() : text::Now();
  return text::FormatDate(now, text::DateForm::kGeneralDate, ControlLocale());
}

void Append(wmi::Value& member, const std::string& entry) {
  // The ";" comes before each entry, the first included: "a" then "b" gives ";a;b". Readers
  // therefore start at element 1 after splitting.
  member = wmi::Value(MemberText(member) + ";" + entry);
}

// A number property; false when it is missing or null.
bool NumberOf(const wmi::Object& o, const char* name, double* out) {
  if (!o.Has(name)) return false;
  return o.Get(name).ToNumber(out);
}

std::string Celsius(double tenthsKelvin) {
  // The input is in tenths of a kelvin, with 2732 as 0 °C: 3232 gives (3232 - 2732) / 10 = 50. The
  // text follows the control's locale and may have a decimal comma.
  return text::NumberText((tenthsKelvin - 2732) / 10, ControlLocale());
}

constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr std::uint32_t kLocalMachine = 0x80000002u;

}  // namespace

void SetHealthClock(std::function<text::VbDate()> now) {
  Clock() = std::move(now);
}

void HealthReadings(WmiModule& m, HealthRules rules) {
  com::WMIInfo& h = m.HostInfo;
  if (!m.WmiService) return;
  // The lowest trip point that counts, in raw tenths of a kelvin. The summary accepts any above 0,
  // the check only those above 0 °C.
  const double floor = rules == HealthRules::kSummary ? 0 : 2732;
  std::vector<wmi::Object> zones;
  if (m.WmiService->InstancesOf("MSAcpi_ThermalZoneTemperature", &zones).ok()) {
    for (const wmi::Object& z : zones) {
      double current = 0, passive = 0, critical = 0, c1 = 0, c2 = 0;
      // A zone without a current temperature leaves no entry and does not touch the status.
      if (!NumberOf(z, "CurrentTemperature", &current)) continue;
      // The check counts only zones whose two constants are present and equal 1 and 2; the summary
      // takes them all.
      if (rules == HealthRules::kCheck && !(NumberOf(z, "ThermalConstant1", &c1) && c1 == 1 &&
                                            NumberOf(z, "ThermalConstant2", &c2) && c2 == 2)) {
        continue;
      }
      const bool hasPassive = NumberOf(z, "PassiveTripPoint", &passive);
      const bool hasCritical = NumberOf(z, "CriticalTripPoint", &critical);
      // A missing trip point leaves its field empty but keeps the bar, as in ";50||90", so the
      // critical value stays in third place.
      Append(h.ThermalZoneTemperature, Celsius(current) + "|" +
                                           (hasPassive ? Celsius(passive) : "") + "|" +
                                           (hasCritical ? Celsius(critical) : ""));
      RaiseSystemStatus(1);
      // Compares raw values, not the rounded degrees of the status list. With current 3632,
      // passive 3432 and critical 3532 both this test and the next hold, so a warning and an error
      // are recorded.
      if (hasPassive && current > passive && passive > floor) {
        RaiseSystemStatus(2);
        Append(h.ErrorMessage,
               NowText() + "|Warning|ThermalZoneTemperature too high. " + Celsius(current) + "°C");
      }
      if (hasCritical && current > critical && critical > floor) {
        RaiseSystemStatus(3);
        Append(h.ErrorMessage,
               NowText() + "|Error|ThermalZoneTemperature too high. " + Celsius(current) + "°C");
      }
    }
  }
  std::vector<wmi::Object> disks;
  if (m.WmiService->InstancesOf("MSStorageDriver_FailurePredictStatus", &disks).ok()) {
    for (const wmi::Object& d : disks) {
      // Disks that are missing the Active property or report it as false get no entry.
      if (!d.Has("Active") || !d.Get("Active").boolean()) continue;
      const bool failing = d.Get("PredictFailure").boolean();
      const std::string name = d.Get("InstanceName").ToText();
      // The status list compares the second field with "True", so these words must not be
      // localized.
      Append(h.StoragePreFailure, name + "|" + (failing ? "True" : "False") + "|" +
                                      ValueText(d.Get("Reason"), ControlLocale()));
      if (failing) {
        RaiseSystemStatus(2);
        Append(h.ErrorMessage, NowText() + "|Warning|Storage PreFailure detected on: " + name);
      } else {
        RaiseSystemStatus(1);
      }
    }
  }
}

void WMIBrowserCore::CheckHostHealth() {
  HealthReadings(Module(), HealthRules::kCheck);
}

std::string WMIBrowserCore::GetRegSoftware() {
  WmiModule& m = Module();
  if (!m.RegProvider) return {};
  std::vector<std::string> found, names;
  (void)m.RegProvider->EnumKey(kLocalMachine, kUninstall, &found);  // unreadable: no programs
  // The views point into the strings of found, which must not change while this set is in use. The
  // first of several equal names is kept, in the order found.
  std::unordered_set<std::string_view> seen;
  for (const std::string& n : found) {
    if (seen.insert(n).second) names.push_back(n);
  }
  std::string out;
  for (const std::string& name : names) {
    const std::string key = std::string(kUninstall).append("\\").append(name).append("\\");
    std::string display;
    // An entry without a readable, non-empty display name is left out of the list.
    if (m.RegProvider->GetStringValue(kLocalMachine, key, "DisplayName", &display) != 0 ||
        display.empty()) {
      continue;
    }
    std::uint32_t system = 0;
    // Only a value that can be read and equals 1 hides the program; a missing value keeps it.
    if (m.RegProvider->GetDWORDValue(kLocalMachine, key, "SystemComponent", &system) == 0 &&
        system == 1) {
      continue;
    }
    out += ";" + display;
    for (const char* value :
         {"DisplayVersion", "InstallLocation", "Publisher", "ParentDisplayName", "ReleaseType"}) {
      std::string v;
      // A value that cannot be read still gets its bar, so each program has six fields: name "A"
      // with only version "1.2" gives ";A|1.2||||".
      if (m.RegProvider->GetStringValue(kLocalMachine, key, value, &v) != 0) v.clear();
      out += "|" + v;
    }
  }
  return out;
}

wmi::Value WMIBrowserCore::GetClassValues(const std::string& className,
                                          const std::string& property) {
  WmiModule& m = Module();
  wmi::Value result;
  std::vector<wmi::Object> all;
  // Without a service, or when the query fails, the caller gets an unset value.
  if (!m.CimService || !m.CimService->InstancesOf(className, &all).ok()) return result;
  // No property asks for the names of all instances, as in ";A|||;B|||". A class without instances
  // gives empty text here, not an unset value.
  if (property.empty()) {
    std::string list;
    for (const wmi::Object& o : all)
      list += ";" + ValueText(o.Get("Name"), ControlLocale()) + "|||";
    return wmi::Value(list);
  }
  if (all.empty()) return result;
  // Only the first instance is searched, and the property name must match exactly, including case.
  for (const wmi::Property& p : all.front().Properties_()) {
    if (p.Name != property) continue;
    // Null becomes an unset value and an array becomes text; other values keep their own type.
    if (p.value.IsNull()) return wmi::Value();
    if (p.value.IsArray()) return wmi::Value(ValueText(p.value, ControlLocale()));
    return p.value;
  }
  return result;
}

std::int16_t WMIBrowserCore::GetHostSystemStatus(const std::string& hostName,
                                                 const std::string& userName, std::string& passWord,
                                                 bool& getRes) {
  getRes = false;
  std::int16_t result = 0;
  Clear();
  ClearWMIInfo();
  // The status is copied inside the callback, right after the check; if the callback does not run,
  // the result stays 0.
  getRes = RunHostOperation(hostName, userName, passWord, [&] {
    CheckHostHealth();
    result = Module().HostInfo.SystemStatus;
  });
  return result;
}

std::string WMIBrowserCore::GetInstalledSoftware(const std::string& hostName,
                                                 const std::string& userName, std::string& passWord,
                                                 bool& getRes) {
  getRes = false;
  std::string result;
  getRes = RunHostOperation(hostName, userName, passWord, [&] { result = GetRegSoftware(); });
  return result;
}

wmi::Value WMIBrowserCore::GetHostWMIValue(const std::string& hostName, const std::string& userName,
                                           std::string& passWord, bool& getRes,
                                           std::string& cimString, std::string& mData) {
  getRes = false;
  wmi::Value result;
  // Clears only the record; unlike GetHostSystemStatus, it does not call Clear for the control as
  // well.
  ClearWMIInfo();
  getRes = RunHostOperation(hostName, userName, passWord,
                            [&] { result = GetClassValues(cimString, mData); });
  return result;
}

std::string WMIBrowserCore::GetEDIDData(std::string& strMonitor, std::string& strEDID) {
  // Without EDID text the decoder is not called and the result is empty.
  if (strEDID.empty()) return {};
  std::int32_t mode = 1;
  return DecodeEDID(strMonitor, strEDID, mode);
}

}  // namespace wmibrowser
