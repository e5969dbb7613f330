#include "manager/discovery/ScanRange.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/text/VbStrings.h"
#include "common/discovery/BrowserObjects.h"
#include "common/discovery/DiscoverySave.h"
#include "common/discovery/StatusPass.h"
#include "common/macvendor/GetMac.h"
#include "common/net/HostLookup.h"
#include "common/rules/ImportRules.h"
#include "common/strings/StringTables.h"
#include "common/text/TextChecks.h"
#include "common/units/CurrentUnitFields.h"
#include "manager/errorlog/ErrorLog.h"
#include "manager/nettools/m_ICMP.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace mdiscovery {
namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

std::string TextOf(const dat::Variant& v) {
  std::string s;
  if (!v.ToText(&s)) return {};
  return s;
}

class Scan {
 public:
  Scan(DiscoveryView& view, ScanState& state, const ScanServices& services, jet::Database& db,
       jet::Recordset& units, jet::Recordset& messages)
      : view_(view), state_(state), s_(services), db_(db), units_(units), messages_(messages) {}

  void Run();

 private:
  void RangeMode(const std::string& prefix, int first, int last);
  void StatusOnly();
  void Address(const std::string& address);
  void End() {
    browsers_.reset();
    state_.ScanRunning = false;
    view_.SetProgress(progressMax_, progressMax_);
    view_.SetCloseCaption(Res(702));
    view_.SetBusyPointer(false);
    // The last "Scanning ..." would stay beside "Finished!".
    view_.SetStatusText("");
    view_.ShowMessage(Res(1604), DiscoveryView::Icon::kInformation);
  }
  std::string Lookup(const std::function<std::string(const std::string&)>& f,
                     std::string (*real)(const std::string&), const std::string& arg) {
    return f ? f(arg) : real(arg);
  }
  // One echo; 0 when the address answered.
  std::int32_t Ping(const std::string& address) {
    if (s_.ping) return s_.ping(address);
    nettools::EchoReply reply{};
    return nettools::PingAddress(address, reply);
  }
  bool Stored(const std::string& address) {
    const jet::Status st = units_.FindFirst("[IPAdr] = " + jet::QuoteLiteral(address));
    return st.ok() && !units_.NoMatch();
  }

  DiscoveryView& view_;
  ScanState& state_;
  const ScanServices& s_;
  jet::Database& db_;
  jet::Recordset& units_;
  jet::Recordset& messages_;
  std::unique_ptr<ScanBrowsers> browsers_;
  std::string user_, password_, community_;
  int progress_ = 1, progressMax_ = 1;
  bool ended_ = false;  // the program was ended
  dat::UnitRecord fields_;
};

void Scan::Run() {
  browsers_ = s_.browsers ? s_.browsers() : CreateScanBrowsers();
  state_.ScanRunning = true;
  if (!view_.LoginAsCurrentUser()) {
    user_ = view_.WmiUser();
    password_ = view_.WmiPassword();
  }
  community_ = view_.Community();
  std::string prefix;
  int first = 0, last = 0;
  if (!view_.StatusOnly()) {
    std::string from =
        view_.Octet(0) + "." + view_.Octet(1) + "." + view_.Octet(2) + "." + view_.Octet(3);
    std::string to =
        view_.Octet(4) + "." + view_.Octet(5) + "." + view_.Octet(6) + "." + view_.Octet(7);
    if (!text::IsValidIPv4(from) || !text::IsValidIPv4(to)) {
      view_.ShowMessage(Res(1600), DiscoveryView::Icon::kNone);
      state_.ScanRunning = false;
      browsers_.reset();
      return;
    }
    prefix = text::Trim(view_.Octet(0)) + "." + text::Trim(view_.Octet(1)) + "." +
             text::Trim(view_.Octet(2));
    first = std::stoi(text::Trim(view_.Octet(3)));
    last = std::stoi(text::Trim(view_.Octet(7)));
  }
  state_.TreeRefreshNeeded = true;
  // A requery that fails keeps the rows it had; their finds and saves report their own errors.
  (void)units_.Requery();
  view_.ClearList();
  view_.SetBusyPointer(true);
  view_.SetCloseCaption(Res(1015));
  if (view_.StatusOnly()) {
    StatusOnly();
  } else {
    RangeMode(prefix, first, last);
  }
  if (ended_) {
    browsers_.reset();
    return;
  }
  End();
}

void Scan::RangeMode(const std::string& prefix, int first, int last) {
  // A backwards range scans nothing.
  progressMax_ = std::max(1, last - first + 2);
  view_.SetProgress(progress_, progressMax_);
  for (int n = first; n <= last; ++n) {
    if (!state_.ScanRunning) break;
    view_.SetProgress(++progress_, progressMax_);
    const std::string address = prefix + "." + std::to_string(n);
    if (view_.NewUnitsOnly() && Stored(address)) continue;
    view_.SetStatusText("Scanning " + address);
    view_.DoEvents();
    if (Ping(address) != 0) {
      view_.DoEvents();
      continue;
    }
    Address(address);
    view_.DoEvents();
  }
}

void Scan::Address(const std::string& address) {
  units::ClearUnitRecord(fields_);
  discovery::ScanValues scan;
  bool snmpAnswered = false, wmiAnswered = false;
  if (browsers_) browsers_->SnmpClear();
  view_.AddListLine(address);
  fields_.ipAdr = address;
  discovery::MemberReader record;
  if (browsers_) snmpAnswered = browsers_->SnmpHostInfo(address, community_, &record);
  if (snmpAnswered) {
    scan.snmpTreeText = browsers_->SnmpDataFile();
    scan.snmpCommunityUsed = community_;
  }
  if (record) discovery::GetSNMPData(record, fields_);
  discovery::MemberReader wmi;
  if (browsers_) wmiAnswered = browsers_->WmiHostInfo(address, user_, password_, &wmi);
  if (wmiAnswered) {
    view_.DoEvents();  // the merge lets the window's events run first
    discovery::GetWMIObjInfo(wmi, fields_);
    const std::string list = browsers_->InstalledSoftware(address, user_, password_, &wmiAnswered);
    if (wmiAnswered && !list.empty()) scan.softwareFromRegistry = true;
    if (!list.empty()) fields_.RegSoftWare = list;
    if (TextOf(fields_.RegSoftWare).empty()) {
      fields_.RegSoftWare =
          browsers_->WmiClassList(address, user_, password_, "Win32_Product", &wmiAnswered);
    }
  }
  if (view_.AgentsOnly() && !snmpAnswered && !wmiAnswered) return;
  if (TextOf(fields_.Datamaskinnavn).empty()) {
    // The window paints while the resolver takes its time.
    fields_.Datamaskinnavn = s_.hostName ? s_.hostName(address)
                                         : wsock::HostNameOf(address, [this] { view_.DoEvents(); });
  }
  const std::string name = TextOf(fields_.Datamaskinnavn);
  if (!name.empty() && TextOf(fields_.User).empty())
    fields_.User = Lookup(s_.remoteUser, wsock::GetRemoteUserName, "\\\\" + name);
  fields_.ipAdr = address;
  const std::string mac = text::UCase(Lookup(s_.macAddress, macvendor::GetMacAddress, address));
  if (!mac.empty()) fields_.PCMAC = mac;
  fields_.SNMPStat = snmpAnswered ? "2" : "0";
  fields_.WBEMStat = wmiAnswered ? "2" : "0";
  fields_.MacVendor = s_.macVendor ? s_.macVendor(TextOf(fields_.PCMAC))
                                   : macvendor::LookupMacVendor(TextOf(fields_.PCMAC));

  discovery::SaveOptions options;
  options.locale = strings::CurrentLocale(strings::kManager);
  discovery::SaveHooks hooks;
  hooks.doEvents = [this] { view_.DoEvents(); };
  hooks.applyRules = [](const jet::Recordset& units, bool newUnit) {
    return rules::ApplyImportRules(units, newUnit);
  };
  hooks.failure = [this](int number, const std::string& description) {
    const std::string line = text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                                              strings::CurrentLocale(strings::kManager)) +
                             " Import-error: " + std::to_string(number) + " " + description;
    if (s_.errorLog) {
      s_.errorLog(line);
    } else {
      manager::WriteErrorLog(line, number, description);
    }
  };
  const discovery::SaveResult r =
      discovery::SaveDiscoveredUnit(db_, units_, messages_, fields_, scan, options, hooks);
  // Refused by the database as a whole (the write lock not had in time, the commit failed):
  // nothing was stored, and the log says so as it does for a failed statement.
  if (r.outcome == discovery::SaveOutcome::kNotStored) hooks.failure(r.number, r.description);
  if (r.outcome == discovery::SaveOutcome::kTooManyErrors) {
    // The save was rolled back; the program ends here.
    view_.ShowMessage(Res(804) + s_.programFolder + "manager.err", DiscoveryView::Icon::kCritical);
    ended_ = true;
    state_.ScanRunning = false;
    view_.EndApplication();
    return;
  }
  if (r.outcome == discovery::SaveOutcome::kSaved) view_.AppendToLastLine(" - " + Res(1613));
}

void Scan::StatusOnly() {
  progressMax_ = static_cast<int>(units_.RecordCount()) + 1;
  view_.SetProgress(progress_, progressMax_);
  // The rows are read first: the pings and browser calls let the window's events run. The rows
  // read before one that cannot be read are passed; the read's error then reaches the scan's
  // handler.
  std::vector<discovery::StatusRow> rows;
  const jet::Status read = discovery::ReadStatusRows(units_, &rows);
  discovery::StatusPassHooks hooks;
  hooks.pinging = [this](const std::string& address) {
    view_.SetStatusText("Scanning " + address);
    view_.DoEvents();
  };
  hooks.ping = [this](const std::string& address) { return Ping(address) == 0; };
  hooks.echoed = [this](const std::string& address) { view_.AddListLine(address); };
  hooks.rowDone = [this](bool echoed) {
    if (echoed) view_.AppendToLastLine(" - " + Res(1613));
    view_.SetProgress(++progress_, progressMax_);
  };
  // Stop does not interrupt this pass: no running hook.
  discovery::RefreshSystemStates(units_, rows, browsers_.get(), hooks);
  // A row that could not be read ends the pass there, before the icons are refreshed; the
  // tree is rebuilt when the window closes.
  if (!read.ok()) throw std::runtime_error(read.Description());
  view_.RefreshIcons();
}

}  // namespace

std::unique_ptr<ScanBrowsers> CreateScanBrowsers() {
  return std::make_unique<discovery::BrowserObjects>(
      com::CreateObject<com::SNMPBrowser>(discovery::kSnmpProgId),
      com::CreateObject<com::WMIBrowser>(discovery::kWmiProgId));
}

void ScanRange(DiscoveryView& view, ScanState& state, const ScanServices& services,
               jet::Database& db, jet::Recordset& units, jet::Recordset& messages) {
  try {
    Scan(view, state, services, db, units, messages).Run();
  } catch (const std::exception& e) {
    // The flag, the progress bar and the caption "Stop" are left as they were: the next press
    // of Stop resets them, the one after closes the window.
    view.ShowMessage(e.what(), DiscoveryView::Icon::kNone);
    view.SetBusyPointer(false);
    view.Beep();
  }
}

}  // namespace mdiscovery
