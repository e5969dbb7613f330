/*
 * Asks the SNMP agent on this computer what it knows and notes in slot 39 whether it answered and
 * in slot 58 the community used. SnmpAgentDataStep tries the browser control first, registers it
 * when it cannot be created, and falls back to AgentSnmp when the control brings no answer. The
 * control delivers one whole record, which is copied into AgentFields by member name; the fallback
 * sends its requests one after another through QueryServerMibs. That second path starts Winsock
 * before its first request and closes the agent socket at the end.
 */
#include "agent/collectors/SnmpAgentData.h"

#include <memory>

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/GetInfo.h"
#include "agent/log/AgentLog.h"
#include "common/controls/m_zvControl.h"
#include "common/net/wsockbas.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/fs/Folders.h"

namespace agent {
namespace {

constexpr const char* kLibrary = "zvSNMPBrowser.ocx";
constexpr const char* kProgId = "zvSNMPBrowser.SNMPBrowser";
constexpr const char* kLocalHost = "127.0.0.1";

// The order matters: CopySnmpAgentFields stops at the first name it cannot resolve, so a name that
// fails costs all those behind it, down to SNMPCommunity. Except for the two names handled apart
// there, a name added here must exist as a variant member in both records.
constexpr const char* kCopied[] = {"BackupEnhet",
                                   "BiosDato",
                                   "BiosVer",
                                   "CDROM",
                                   "CPU",
                                   "CPUSpeed",
                                   "Datamaskinnavn",
                                   "Datoversjon",
                                   "Disk",
                                   "Display",
                                   "FulltNavn",
                                   "HardDisk",
                                   "HDC",
                                   "Infrared",
                                   "ipAdr",
                                   "IPHost",
                                   "IPMask",
                                   "ISDN",
                                   "Lydkort",
                                   "MAC",
                                   "MaskinType",
                                   "MEM",
                                   "MemoryTotal",
                                   "MIBContact",
                                   "MIBDescription",
                                   "MIBLocation",
                                   "Modem",
                                   "Monitor",
                                   "Mus",
                                   "Nettverkskort",
                                   "NTService",
                                   "OS",
                                   "PCMAC",
                                   "PCMCIA",
                                   "Pixel",
                                   "Ports",
                                   "Printer",
                                   "RegSoftWare",
                                   "RollOutImage",
                                   "Serienummer",
                                   "Shares",
                                   "SNMPStat",
                                   "SoftWare",
                                   "System",
                                   "Tastatur",
                                   "UnitType",
                                   "USB",
                                   "User",
                                   "VGAChip",
                                   "VGAMem",
                                   "UserInfo",
                                   "UserValue1",
                                   "UserValue2",
                                   "UserValue3",
                                   "UserValue4",
                                   "UserValue5",
                                   "UserValue6",
                                   "UserValue7",
                                   "UserValue8",
                                   "UserValue9",
                                   "UserValue10",
                                   "WBEMStat",
                                   "AssetTag",
                                   "ChassisType",
                                   "DiskRaidController",
                                   "DiskRaidDisk",
                                   "DiskRaidVolume",
                                   "SystemStatus",
                                   "SNMPClient",
                                   "SNMPCommunity"};

// The unit record's member of the same name (the names of the two records agree).
dat::Variant* UnitMemberNamed(dat::UnitRecord& r, const std::string& name) {
  // Compares whole names, case included. Null means that no member has the name, and
  // CopySnmpAgentFields tests for it before it writes.
  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    if (name == dat::UnitMemberName(i)) return dat::UnitVariantMember(r, i);
  }
  return nullptr;
}

bool Query(com::SNMPBrowser& browser, const std::string& community, snmpbrowser::Record* hostInfo) {
  // Starts as false, so a call that leaves res alone counts as no answer. The record is
  // overwritten either way; SnmpAgentDataStep reads it only when the result is true.
  bool res = false;
  *hostInfo = browser.GetHostSNMPInfo(kLocalHost, community, res);
  return res;
}

}  // namespace

void CopySnmpAgentFields(AgentState& state, const snmpbrowser::Record& host) {
  dat::UnitRecord& to = state.AgentFields;
  // Each pointer becomes a std::string here, so that the comparisons below look at the characters
  // and not at addresses.
  for (const std::string name : kCopied) {
    // This member and SNMPClient are assigned directly; the other names go through the lookup of
    // variant members.
    if (name == "SystemStatus") {
      to.SystemStatus = host.SystemStatus;
    } else if (name == "SNMPClient") {
      to.SNMPClient = host.SNMPClient;
    } else {
      const int index = snmpbrowser::RecordMemberIndex(name.c_str());
      const dat::Variant* from = snmpbrowser::RecordVariantMember(host, index);
      dat::Variant* member = UnitMemberNamed(to, name);
      // Leaves the function instead of skipping the name: members copied so far stay, and those
      // behind keep the values they had in AgentFields.
      if (!from || !member) return;
      *member = *from;
    }
  }
}

void QueryServerMibs(AgentSnmp& c, std::string& host, std::string& community) {
  c.ResetSnmpState();
  // The system probe is sent again after the reset, although SnmpAgentDataStep has just had an
  // answer to its own; an empty answer here ends the work before a table is asked for.
  if (c.ProbeSystemMib(host, community).empty()) return;
  c.SnmpWalk(host, community, "1.3.6.1.2.1.2.2.1.2.0", "1.3.6.1.2.1.2.2.1.2.", "Network");
  c.SnmpWalk(host, community, "1.3.6.1.2.1.2.2.1.6.0", "1.3.6.1.2.1.2.2.1.6.", "Network");
  c.SnmpGet(host, community, "1.3.6.1.2.1.25.2.2.0", "Memory");
  // A vendor probe that gets no answer must not read the answer of the request before it.
  auto valueOf = [&](const char* oid, const char* caption) {
    c.module().answerValue.clear();
    c.SnmpGet(host, community, oid, caption);
    // Returned by value, so later requests, which use the same answerValue of the module, cannot
    // change what the caller tests.
    return c.module().answerValue;
  };
  // This answer chooses the vendor: with any text the Compaq rows are fetched and the function
  // returns below, so the Dell rows are tried only when it is empty.
  if (!valueOf("1.3.6.1.4.1.232.2.2.4.2.0", "Compaq").empty()) {
    for (const char* oid : {"1.3.6.1.4.1.232.2.2.2.1.0", "1.3.6.1.4.1.232.11.2.2.1.0",
                            "1.3.6.1.4.1.232.11.2.2.2.0", "1.3.6.1.4.1.232.11.2.2.3.0"}) {
      c.SnmpGet(host, community, oid, "Compaq");
    }
    // Processor rows come first, then speeds, then caches. SnmpSystemReport writes the CPU text
    // anew for a row under 1.2.2.1.1.3 and appends to it for 1.2.2.1.1.4 and 1.2.2.3.1.3, so in
    // another order the additions would be lost.
    for (const char* p : {"1.3.6.1.4.1.232.1.2.2.1.1.3", "1.3.6.1.4.1.232.1.2.2.1.1.4",
                          "1.3.6.1.4.1.232.1.2.2.3.1.3"}) {
      c.SnmpWalk(host, community, p, std::string(p) + ".", "Compaq");
    }
    for (const char* oid : {"1.3.6.1.4.1.232.1.2.6.1.0", "1.3.6.1.4.1.232.1.2.7.1.0",
                            "1.3.6.1.4.1.232.1.2.8.1.0", "1.3.6.1.4.1.232.2.2.7.2.0"}) {
      c.SnmpGet(host, community, oid, "Compaq");
    }
    for (const char* p : {"1.3.6.1.4.1.232.11.2.4.1.1.2", "1.3.6.1.4.1.232.11.2.4.1.1.3",
                          "1.3.6.1.4.1.232.11.2.4.1.1.4"}) {
      c.SnmpWalk(host, community, p, p, "Logical Disk drives");
    }
    c.SnmpWalk(host, community, "1.3.6.1.4.1.232.14.2.2.1.1.1", "1.3.6.1.4.1.232.14.2.2.1.1.",
               "IDE-drives");
    c.SnmpWalk(host, community, "1.3.6.1.4.1.232.2.2.4.5.1.3", "1.3.6.1.4.1.232.2.2.4.5.1.3.",
               "Memory");
    return;
  }
  // With no answer from either vendor, only the system, network and total memory rows have been
  // requested.
  if (valueOf("1.3.6.1.4.1.674.10892.1.300.10.1.9.1", "Dell").empty()) return;
  for (const char* oid :
       {"1.3.6.1.4.1.674.10892.1.300.10.1.11.1", "1.3.6.1.4.1.674.10892.1.300.50.1.7.1.1",
        "1.3.6.1.4.1.674.10892.1.300.50.1.8.1.1", "1.3.6.1.4.1.674.10892.1.400.10.1.6.1",
        "1.3.6.1.4.1.674.10892.1.400.10.1.7.1"}) {
    c.SnmpGet(host, community, oid, "Dell");
  }
  c.SnmpGet(host, community, "1.3.6.1.4.1.674.10892.1.400.20.1.5.1", "Memory");
  // The order counts here as well: the row 1100.30.1.8.1.1 sets the CPU text, and the rows
  // 30.1.16, 30.1.12 and 40.1.12 behind it append to that text.
  for (const char* oid :
       {"1.3.6.1.4.1.674.10892.1.1100.20.1.7.1.1", "1.3.6.1.4.1.674.10892.1.1100.30.1.8.1.1",
        "1.3.6.1.4.1.674.10892.1.1100.30.1.16.1.1", "1.3.6.1.4.1.674.10892.1.1100.30.1.12.1.1",
        "1.3.6.1.4.1.674.10892.1.1100.30.1.13.1.1", "1.3.6.1.4.1.674.10892.1.1100.40.1.12.1.2"}) {
    c.SnmpGet(host, community, oid, "Dell");
  }
  c.SnmpWalk(host, community, "1.3.6.1.4.1.674.10892.1.1100.50.1.14.1.0",
             "1.3.6.1.4.1.674.10892.1.1100.50.1.14.1.", "Memory");
}

void SnmpAgentDataStep(AgentState& state) {
  // Only the exact text "0" switches the step off; an empty setting lets it run. When it is off,
  // slots 39 and 58 and SnmpAgentAnswered stay as they were.
  if (ReadAgentSetting(state, "SNMPAgent") == "0") return;
  std::string community = ReadAgentSetting(state, "SNMPCommunity");
  // Without a NUL, find gives npos and substr keeps the whole text. A text that begins with a NUL
  // becomes empty and so ends up as "public".
  community = community.substr(0, community.find('\0'));
  if (community.empty()) community = "public";

  DebugLog("Checking SNMP OCX");
  controls::InstallControl(kLibrary);
  DebugLog("Loading SNMP OCX");
  bool snmpRes = false;
  snmpbrowser::Record hostInfo;
  long error = 0;
  std::unique_ptr<com::SNMPBrowser> browser = com::CreateObject<com::SNMPBrowser>(kProgId, &error);
  if (browser) {
    DebugLog("Getting SNMP OCX data");
    snmpRes = Query(*browser, community, &hostInfo);
  } else if (error == com::kErrCantCreateObject) {
    // Reached for this one error only. Another creation error, or a control that loads but gives
    // no answer, leads to the agent's own client without a registration.
    DebugLog("Register SNMP OCX", static_cast<std::int16_t>(error));
    // The copy that the install placed in the suite's one Common Files folder.
    const auto path = fsys::SuiteCommonFolder() / kLibrary;
    if (controls::RegisterServer(path, controls::kModeRegister) == controls::kRegistered) {
      DebugLog("Loading SNMP OCX");
      // The second and last attempt: if it fails too, browser stays null and snmpRes false, and
      // the fallback below takes over.
      browser = com::CreateObject<com::SNMPBrowser>(kProgId, &error);
      if (browser) snmpRes = Query(*browser, community, &hostInfo);
    }
  }
  DebugLog(std::string("SNMPRes = ") + (snmpRes ? "True" : "False"));
  // Only the control's answer sets it: the viewer's SNMP pane replays the control's walk.
  state.SnmpAgentAnswered = snmpRes;
  if (snmpRes) {
    state.Info[39] = dat::Variant("1");
    state.Info[58] = hostInfo.SNMPCommunity;
    // Comes after slots 39 and 58 are set, so a copy that ends early does not affect them.
    CopySnmpAgentFields(state, hostInfo);
  } else {
    std::string description = "lumitax";
    // Its result is not used: the probe's own socket calls fail if need be.
    (void)wsock::StartWinsock(description);
    AgentSnmp client(state);
    // A variable instead of the constant, because QueryServerMibs takes host and community by
    // non-const reference.
    std::string host = kLocalHost;
    if (!client.ProbeSystemMib(host, community).empty()) {
      // Slot 39 says that an agent answered, by whichever path; SnmpAgentAnswered stays false on
      // this one.
      state.Info[39] = dat::Variant("1");
      state.Info[58] = dat::Variant(community);
      QueryServerMibs(client, host, community);
    } else {
      state.Info[39] = dat::Variant("0");
      state.Info[58] = dat::Variant("");
    }
    // Closes the socket whether or not the probe was answered.
    state.CloseAgentSocket();
  }
  DebugLog("Unloading SNMP OCX");
  // The record was copied before this point, so nothing below needs the control. On a null pointer
  // reset does nothing, which covers a run where no control could be created.
  browser.reset();
  DebugLog("SNMPComputer: " + VariantText(state.AgentFields.MaskinType));
  DebugLog("SNMPSerialnumber: " + VariantText(state.AgentFields.Serienummer));
}

}  // namespace agent
