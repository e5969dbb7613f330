/*
 * Collects this PC's WMI values into LocalWMIInfo and settles whether the unit is a server.
 * WmiAgentDataStep tries up to three ways to get a browser object, and Query asks that object for
 * the local host and records the outcome in WmiAnswered. An answered record goes through
 * GetWMIObjInfo; without an answer the agent's own queries fill the same structure. The machine
 * type is derived from Info slot 2, so that slot has to be filled before the step runs.
 */
#include "agent/collectors/WmiAgentData.h"

#include <memory>

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/GetInfo.h"
#include "agent/collectors/WMI.h"
#include "agent/log/AgentLog.h"
#include "base/text/VbStrings.h"
#include "common/controls/m_zvControl.h"
#include "common/net/wsockbas.h"
#include "platform/com/ObjectFactory.h"
#include "platform/fs/Folders.h"
#include "platform/sysinfo/SystemFacts.h"

namespace agent {
namespace {

constexpr const char* kLibrary = "zvWMIBrowser.ocx";
constexpr const char* kProgId = "zvWMIBrowser.WMIBrowser";

dat::Variant ToVariant(const wmi::Value& v) {
  switch (v.kind()) {
    case wmi::Value::Kind::kEmpty:
      return {};
    case wmi::Value::Kind::kNull:
      return dat::Variant::Null();
    case wmi::Value::Kind::kBoolean:
      return dat::Variant::Boolean(v.boolean());
    case wmi::Value::Kind::kInteger:
      // A Variant Long holds 32 bits, so larger integers become Double instead of being cut off:
      // 8589934592 is over 2147483647 and takes the second return.
      if (v.integer() >= INT32_MIN && v.integer() <= INT32_MAX) {
        return dat::Variant::Long(static_cast<std::int32_t>(v.integer()));
      }
      return dat::Variant::Double(static_cast<double>(v.integer()));
    case wmi::Value::Kind::kReal:
      return dat::Variant::Double(v.real());
    default:
      return dat::Variant(v.ToText());
  }
}

// One query of the control for this PC; true when it reached WMI.
bool Query(AgentState& state, com::WMIBrowser& browser) {
  std::string password;
  bool res = false;
  const com::WMIInfo info = browser.GetHostWMIInfo("127.0.0.1", "", password, res);
  // Set on every query, while LocalWMIInfo is written only on success, so a failed query leaves
  // its earlier values in place.
  state.WmiAnswered = res;
  if (res) GetWMIObjInfo(state, info);
  return res;
}

// The OS text of the operating-system step without the kernel release it adds.
std::string OsNameOnly(const std::string& slot) {
  // MachineType looks for "2008" anywhere in its text, so a kernel release with those digits would
  // turn a PC into a server. A slot that does not start with the name is used whole.
  const std::string name = sysinfo::OsPrettyName();
  if (slot.rfind(name, 0) == 0) return name;
  return slot;
}

}  // namespace

void GetWMIObjInfo(AgentState& state, const com::WMIInfo& host) {
  WMIInfo& w = state.LocalWMIInfo;
  // The table below needs pointers to non-const values, which the const parameter cannot give, so
  // it works on a copy.
  com::WMIInfo h = host;
  const std::pair<dat::Variant*, wmi::Value*> copies[] = {
      {&w.AssetTag, &h.AssetTag},       {&w.BiosVersion, &h.BiosVersion},
      {&w.CDROM, &h.CDROM},             {&w.ChassisType, &h.ChassisType},
      {&w.ComputerType, &h.ComputerType}, {&w.CPU, &h.CPU},
      {&w.CPUSpeed, &h.CPUSpeed},       {&w.Disk, &h.Disk},
      {&w.HardDisk, &h.HardDisk},       {&w.HDC, &h.HDC},
      {&w.Keyboard, &h.Keyboard},       {&w.MAC, &h.MAC},
      {&w.Memory, &h.Memory},           {&w.MemoryTotal, &h.MemoryTotal},
      {&w.Monitor, &h.Monitor},         {&w.Mouse, &h.Mouse},
      {&w.NetworkAdapter, &h.NetworkAdapter}, {&w.OS, &h.OS},
      {&w.SerialNumber, &h.SerialNumber}, {&w.Shares, &h.Shares},
      {&w.SoundDevice, &h.SoundDevice}, {&w.SystemName, &h.SystemName},
      {&w.TapeDrive, &h.TapeDrive},     {&w.USBController, &h.USBController},
      {&w.VideoChip, &h.VideoChip},     {&w.VideoController, &h.VideoController},
      {&w.VideoMemory, &h.VideoMemory}};
  for (const auto& [to, from] : copies) *to = ToVariant(*from);
  w.SystemStatus = h.SystemStatus;
  w.SMBios = ToVariant(h.SMBios);
  w.ErrorMessage = ToVariant(h.ErrorMessage);
  w.MonitorEDID = ToVariant(h.MonitorEDID);
}

std::string MachineType(const std::string& osName) {
  const std::string upper = text::UCase(osName);
  std::string type = upper.find("SERVER") != std::string::npos ? "Server" : "PC";
  // Catches names with the year but without the word "Server". LoadHWData compares the result with
  // exactly "Server" to choose its icon.
  if (upper.find("2008") != std::string::npos) type = "Server";
  return type;
}

void WmiAgentDataStep(AgentState& state) {
  state.Info[55] = dat::Variant("0");
  // Only the text "0" switches the step off; the second setting counts only when IsWin2000OrLater
  // is false.
  const bool off = ReadAgentSetting(state, "WMIAgent") == "0" ||
                   (ReadAgentSetting(state, "PreWMIAgent") == "0" && !state.Form1.IsWin2000OrLater);
  if (!off) {
    ProgressStep(state, 126, kLog | kYield);
    DebugLog("Checking WMI OCX");
    controls::InstallControl(kLibrary);
    DebugLog("Loading WMI OCX");
    long error = 0;
    std::unique_ptr<com::WMIBrowser> browser = com::CreateObject<com::WMIBrowser>(kProgId, &error);
    if (browser) {
      DebugLog("Getting WMI OCX data");
      Query(state, *browser);
    } else if (error == com::kErrCantCreateObject) {
      // Registration is tried for this one error; after another error the step goes straight to
      // loading from the file.
      DebugLog("Register WMI OCX", static_cast<std::int16_t>(error));
      // The copy that the install placed in the suite's one Common Files folder.
      const auto path = fsys::SuiteCommonFolder() / kLibrary;
      if (controls::RegisterServer(path, controls::kModeRegister) == controls::kRegistered) {
        DebugLog("Loading WMI OCX");
        browser = com::CreateObject<com::WMIBrowser>(kProgId, &error);
        if (browser) Query(state, *browser);
      }
    }
    // Tests for an object, not for an answer: a browser that was created but did not reach WMI is
    // not replaced here.
    if (!browser) {
      browser = com::CreateObjectFromFile<com::WMIBrowser>(state.ProgramFolder / kLibrary,
                                                           "WMIBrowser");
      if (browser) Query(state, *browser);
    }
    DebugLog(std::string("WMIRes = ") + (state.WmiAnswered ? "True" : "False"));
    DebugLog("Unloading WMI OCX");
    browser.reset();
    // Only Query writes WmiAnswered here, so if no object could be made it keeps its value from
    // before the step, which must be false for these queries to run.
    if (!state.WmiAnswered) {
      std::string host, user, password;
      GetLocalWMIInfo(state, host, user, password);
    }
    if (!VariantText(state.LocalWMIInfo.SystemName).empty()) state.Info[55] = dat::Variant("1");
  }
  state.Info[40] = dat::Variant(MachineType(OsNameOnly(InfoText(state, 2))));
}

}  // namespace agent
