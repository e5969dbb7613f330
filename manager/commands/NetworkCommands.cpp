/*
 * Carries out ping, wake-on-LAN and live monitoring for the unit rsUnits stands on, and reports
 * results in message boxes. Each public command checks for a current unit first, and the helpers
 * rely on that. Monitoring splits by operating system into an SNMP and a WMI path of the same
 * shape: query the unit, and only if it answers rearrange the window, then fill and start the
 * monitor form.
 */
#include "manager/commands/NetworkCommands.h"

#include <cctype>
#include <optional>

#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/ui/Prompt.h"
#include "manager/commands/Call.h"
#include "manager/commands/Forms.h"
#include "manager/nettools/WakeOnLan.h"
#include "manager/nettools/m_ICMP.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/jet/Recordset.h"

namespace commands {
namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// The computer name as shown: cut before a NUL that the agent may have stored.
std::string UnitName(const Call& call) {
  const std::string name = call.Field("Datamaskinnavn");
  // Without a NUL, find gives npos and the whole name is kept.
  return name.substr(0, name.find('\0'));
}

void Tell(Call& call, const std::string& text, int icon) {
  call.main().Prompt().MsgBox(text, ui::kVbOkOnly | icon, call.main().ProgramTitle());
}

void CouldNotConnect(Call& call) {
  // The pointer is reset before the box opens, and both monitors return right after this call, so
  // nothing later would clear the hourglass.
  call.main().SetMousePointer(kPointerDefault);
  Tell(call, Res(902) + " " + UnitName(call), ui::kVbCritical);
}

bool IsRouter(const std::string& os) {
  std::string upper;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // non-ASCII characters can have.
  for (char c : os) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("CISCO IOS") != std::string::npos;
}

// Asks the router for one SNMP value first, so a unit that does not answer leaves the panes as
// they were.
void RouterMonitor(Call& call) {
  MainWindow& main = call.main();
  main.SetMousePointer(kPointerHourglass);
  const std::string ip = call.Field("IPAdr");
  const std::string community = call.Field("SNMPCommunity");
  std::optional<std::string> answer;
  {
    // An empty factory is tested because calling it would throw. No browser object and no answer
    // both end in the same message. The scope frees the object before the window work starts.
    std::unique_ptr<com::SNMPBrowser> snmp =
        call.env.snmpBrowser ? call.env.snmpBrowser() : nullptr;
    if (snmp) answer = snmp->GetSingleSNMPValue("1.3.6.1.4.1.9.3.6.1.0", ip, community);
  }
  if (!answer || answer->empty()) {
    CouldNotConnect(call);
    return;
  }
  {
    // Keeps drawing locked while panes change, and releases it before the pointer is reset.
    UpdateLock lock(main);
    main.SetSplitterVisible(Splitter::kUnits, false);
    CiscoCpuMonForm* monitor = nullptr;
    // A monitor already in the middle pane is reused with its counters reset; otherwise it is
    // loaded and hosted there.
    if (main.ChildFormName(Holder::kMiddle) == "frmCiscoCPUMon") {
      monitor = call.LoadedAs<CiscoCpuMonForm>("frmCiscoCPUMon");
      if (monitor != nullptr) monitor->ResetCounters();
    } else {
      monitor = call.FormAs<CiscoCpuMonForm>("frmCiscoCPUMon");
      if (monitor != nullptr) main.Attach(Holder::kMiddle, *dynamic_cast<ctlhost::Form*>(monitor));
    }
    main.LayoutMainWindow();
    // The layout above runs even without a monitor, since the splitter is already hidden by then.
    if (monitor != nullptr) {
      monitor->SetUnitIP(ip);
      monitor->SetButtonCaption(UnitName(call));
      monitor->SetUnitCommunity(community);
      // Started last, once address, caption and community are set.
      monitor->StartCPUMon();
    }
  }
  main.SetMousePointer(kPointerDefault);
}

void PcMonitor(Call& call) {
  MainWindow& main = call.main();
  main.SetMousePointer(kPointerHourglass);
  std::string language;
  {
    std::unique_ptr<com::WMIBrowser> wmi = call.env.wmiBrowser ? call.env.wmiBrowser() : nullptr;
    if (wmi) {
      std::string password;
      bool getRes = false;
      std::string cimClass = "Win32_OperatingSystem";
      std::string property = "OSLanguage";
      const wmi::Value v =
          wmi->GetHostWMIValue(call.Field("IPAdr"), "", password, getRes, cimClass, property);
      // An empty or Null value leaves language empty, which counts below as no connection.
      if (!v.IsEmpty() && !v.IsNull()) language = v.ToText();
    }
  }
  if (language.empty()) {
    CouldNotConnect(call);
    return;
  }
  {
    UpdateLock lock(main);
    // The middle pane takes what the navigation splitter leaves: 12000 twips inside less 60 gives
    // 11940.
    main.SetHolderWidth(Holder::kMiddle, main.InnerWidth() - main.SplitterWidth(Splitter::kTree));
    main.SetSplitterVisible(Splitter::kUnits, false);
    PerfMonForm* monitor = call.LoadedAs<PerfMonForm>("frmpdh");
    if (monitor != nullptr) {
      monitor->ResetCounters();
    } else {
      monitor = call.FormAs<PerfMonForm>("frmpdh");
      if (monitor != nullptr) main.Attach(Holder::kMiddle, *dynamic_cast<ctlhost::Form*>(monitor));
    }
    main.LayoutMainWindow();
    if (monitor != nullptr) {
      // units() cannot be null here, because PerformanceMonitor has already passed HasCurrentUnit.
      // A Null total leaves the form's own value in place.
      const jet::Value total = call.units()->ValueOrNull("MemoryTotal");
      if (!total.IsNull()) {
        monitor->SetUnitMemoryTotal(static_cast<std::int32_t>(text::Val(total.ToText())));
      }
      monitor->SetUnitName(UnitName(call));
      monitor->SetButtonCaption(UnitName(call));
      // Any other code, such as "1031", leaves the form's counter language unchanged.
      if (language == "1033") monitor->SetCounterLanguage("ENG");
      if (language == "1044") monitor->SetCounterLanguage("NO");
      monitor->StartPerfMon();
    }
  }
  main.SetMousePointer(kPointerDefault);
}

}  // namespace

void PingHostCmd(Call& call) {
  if (!call.HasCurrentUnit()) return;
  const std::string name = UnitName(call);
  const nettools::EchoReply reply = nettools::PingHost(call.Field("IPAdr"));
  // Only status 0 carries a round trip time worth showing; other replies give just the status
  // text.
  if (reply.Status == 0) {
    Tell(call,
         name + ": " + nettools::IcmpStatusText(reply.Status) +
             ". Time: " + std::to_string(reply.RoundTripTime) + "ms",
         ui::kVbInformation);
  } else {
    Tell(call, name + ": " + nettools::IcmpStatusText(reply.Status), ui::kVbExclamation);
  }
}

void SendWakeOnLan(Call& call) {
  if (!call.HasCurrentUnit()) return;
  std::string mask = call.Field("IPMask");
  if (mask.empty()) mask = "255.255.255.0";
  const nettools::WakeResult result =
      nettools::WakeUnit(call.Field("IPAdr"), mask, call.Field("MAC"));
  if (result.sent) {
    Tell(call, Res(903) + UnitName(call), ui::kVbInformation);
  } else if (result.number == 0) {
    // Not sent, yet without an error number, so a fixed text is shown instead of "number: text".
    Tell(call, Res(906) + " " + UnitName(call), ui::kVbExclamation);
  } else {
    Tell(call, std::to_string(result.number) + ": " + result.text, ui::kVbExclamation);
  }
}

// Holds the unit check for both monitors, which have none of their own.
void PerformanceMonitor(Call& call) {
  if (!call.HasCurrentUnit()) return;
  if (IsRouter(call.Field("OS"))) {
    RouterMonitor(call);
  } else {
    PcMonitor(call);
  }
}

}  // namespace commands
