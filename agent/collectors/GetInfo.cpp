/*
 * Runs the table of collector steps in order and supplies the helpers they share for progress
 * display, guarding and reading slots as text. GetInfo first announces a step that has a string id
 * and then runs its body under GuardedStep, so an exception costs only the rest of that one step.
 * The steps hand results to each other through AgentState alone, mainly the Info array, which is
 * why their order matters.
 */
#include "agent/collectors/GetInfo.h"

#include <exception>

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/DeviceClasses.h"
#include "agent/collectors/DeviceEnumeration.h"
#include "agent/collectors/Kovrinde.h"
#include "agent/collectors/LumitaxProcedures.h"
#include "agent/collectors/NetworkKeyboardMouse.h"
#include "agent/collectors/NetworkLogon.h"
#include "agent/collectors/OsProcessor.h"
#include "agent/collectors/RollOutNamePrinters.h"
#include "agent/collectors/ScreenMemoryDrives.h"
#include "agent/collectors/Shares.h"
#include "agent/collectors/SnmpAgentData.h"
#include "agent/collectors/SoundDevices.h"
#include "agent/collectors/TcpIpAddress.h"
#include "agent/collectors/ValueFormatting.h"
#include "agent/collectors/VideoSerialScsi.h"
#include "agent/collectors/WmiAgentData.h"
#include "agent/log/AgentLog.h"
#include "common/net/wsockbas.h"
#include "common/strings/StringTables.h"

namespace agent {

namespace {

using Body = void (*)(AgentState&);

void ClosingStep(AgentState& state) {
  // Id 0 keeps the status text already in Label2, and that text is what gets logged.
  ProgressStep(state, 0, kBar | kLog | kYield);
  for (int slot : {1, 13, 25}) {
    const std::string text = InfoText(state, slot);
    // Empty slots are skipped, which also leaves a Null slot Null instead of turning it into an
    // empty text.
    if (!text.empty()) state.Info[slot] = dat::Variant(CollapseDoubleSpaces(text));
  }
}

// A step with stringId 0 gets no ProgressStep call from GetInfo, so its flags have no effect
// there; such a body may report progress itself, as ClosingStep does.
struct Step {
  const char* name;
  int stringId;  // shown at the start of the step; 0: none
  unsigned flags;
  Body body;
};

// The order is part of the behaviour: later steps overwrite or extend what earlier ones wrote.
constexpr Step kSteps[] = {
    {"SNMP agent data", 101, kBar | kLog, SnmpAgentDataStep},
    {"Processor", 102, kLog, ProcessorStep},
    {"Operating system", 103, kLog | kYield, OperatingSystemStep},
    {"Screen", 104, kBar | kLog | kYield, ScreenStep},
    {"Memory", 107, kBar | kLog | kYield, MemoryStep},
    {"Optical drives", 108, kBar | kLog | kYield, OpticalDrivesStep},
    {"Disks", 109, kBar | kLog | kYield, DisksStep},
    {"NetWare logon", 110, kBar | kLog | kYield, NetWareLogonStep},
    {"MAC address and user", 111, kBar | kLog | kYield, MacUserStep},
    {"TCP/IP address", 112, kBar | kLog | kYield, TcpIpAddressStep},
    {"Sound devices", 113, kBar | kLog | kYield, SoundStep},
    {"Network cards, keyboard, mouse", 0, 0, NetworkKeyboardMouseStep},
    {"Video, serial ports, SCSI", 115, kBar | kLog | kYield, VideoSerialScsiStep},
    {"Device enumeration", 0, 0, DeviceWalkStep},
    {"Display driver", 0, 0, DisplayFallbackStep},
    {"RollOut line", 116, kBar, RollOutStep},
    {"Computer name", 117, kBar, ComputerNameStep},
    {"Printers", 118, kBar, PrintersStep},
    {"Device classes", 119, kBar, DeviceClassesStep},
    {"WMI agent data", 0, 0, WmiAgentDataStep},
    {"BIOS and SMBIOS", 120, kBar | kLog | kYield, BiosStep},
    {"Shares", 0, 0, SharesStep},
    {"WMI and SNMP values", 0, 0, ClosingMergeStep},
    {"Value formatting", 0, 0, FormatCollectedValues},
    {"Closing", 0, 0, ClosingStep},
};

}  // namespace

std::string VariantText(const dat::Variant& value) {
  std::string out;
  // Clears the text so that a failed conversion gives "" whatever was written to it before the
  // failure.
  if (!value.ToText(&out)) out.clear();
  return out;
}

std::string InfoText(const AgentState& state, int index) {
  // The range is checked while the index is still signed, since a negative one would turn into a
  // huge size_t.
  if (index < 0 || index >= static_cast<int>(state.Info.size())) return {};
  return VariantText(state.Info[static_cast<std::size_t>(index)]);
}

bool ProgressActive(const AgentState& state) {
  // With an empty command line the display is active even if ShowLogo is "0".
  return state.CommandLine.empty() || state.Form1.ShowLogo != "0";
}

void ProgressStep(AgentState& state, int stringId, unsigned flags) {
  if ((flags & kBar) && ProgressActive(state)) ++state.Form1.ProgressValue;
  if (stringId != 0) state.Form1.Label2 = strings::LoadResString(strings::kAgent, stringId);
  // Called after the bar and the text are set, so the listener sees both new values. Changed may
  // be unset, hence the test.
  if (state.Form1.Changed) state.Form1.Changed();
  if (flags & kLog) DebugLog(state.Form1.Label2);
  if (flags & kYield) wsock::LetEventsRun();
}

// What the body wrote before it threw stays in state, as nothing is rolled back.
void GuardedStep(AgentState& state, const char* name, void (*body)(AgentState&)) {
  std::string failure;
  try {
    body(state);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    // Something thrown that is not a std::exception carries no text to read, so a fixed one stands
    // in.
    failure = "unknown failure";
  }
  // Recorded in every run, while the log line below is written only when DebugOption is "1".
  state.CollectorErrors.push_back(std::string(name) + ": " + failure);
  if (DebugOption == "1") WriteAgentLog("GetInfo - " + std::string(name), 0, failure);
}

void GetInfo(AgentState& state) {
  for (const Step& step : kSteps) {
    // The announcement comes before the body, so the status text names the step while it is
    // running.
    if (step.stringId != 0) ProgressStep(state, step.stringId, step.flags);
    GuardedStep(state, step.name, step.body);
  }
}

}  // namespace agent
