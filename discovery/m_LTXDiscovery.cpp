/*
 * Runs discovery jobs from start to exit code. Main takes the instance lock, reads the settings
 * and calls RunDiscoveryJobs, which builds the job table and works through the jobs one by one.
 * The database and the browser objects are opened at the first job that is to run and shared by
 * the later ones through the single RunState. A range job pings each address and passes those that
 * answer to RunAddressSteps, which fills the unit buffer and saves it; a status job refreshes
 * units already stored. Failed database calls and stop requests travel as exceptions up to Main.
 */
#include "discovery/m_LTXDiscovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/controls/m_zvControl.h"
#include "common/crypto/CryptText.h"
#include "common/db/StopSignals.h"
#include "common/db/m_Manager.h"
#include "common/discovery/BrowserObjects.h"
#include "common/discovery/DiscoverySave.h"
#include "common/discovery/StatusPass.h"
#include "common/discovery/UnitFields.h"
#include "common/eventlog/EventLog.h"
#include "common/eventlog/ProgramLog.h"
#include "common/macvendor/GetMac.h"
#include "common/net/HostLookup.h"
#include "common/registry/Registry.h"
#include "common/rules/ImportRules.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/units/CurrentUnitFields.h"
#include "discovery/m_ICMP.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "platform/net/Sockets.h"
#include "platform/registry/Registry.h"

namespace ltxdiscovery {
namespace {

// The one open error that OpenUnitDatabase answers with a repair; any other ends its attempt.
constexpr int kUnrecognizedFormat = 3343;
// A unit save that cannot take the write lock is tried this many times more.
constexpr int kSaveRetries = 2;
// The wait for the write lock outlasts an import batch of the import server.
constexpr int kLockWaitMs = 10000;

// A line is written when the run's level is at least the given one: with LogLevel "1", Log(1, ...)
// is written and Log(2, ...) is not. Warnings and errors mostly call WriteDiscoveryLog directly
// and so do not depend on this test.
void Log(int level, const std::string& line) {
  if (Run().Level() >= level) WriteDiscoveryLog(line, 0, "", kProgress);
}

void DoEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The moment of the run: ZENVOLTA_DISCOVERY_NOW ("yyyy-mm-dd hh:mm") when set, else now.
text::VbDate TakeMoment() {
  // All five numbers must be read and form a valid date; otherwise the clock is used.
  const char* fixed = std::getenv("ZENVOLTA_DISCOVERY_NOW");
  text::DateParts p;
  if (fixed &&
      std::sscanf(fixed, "%d-%d-%d %d:%d", &p.year, &p.month, &p.day, &p.hour, &p.minute) == 5) {
    text::VbDate d = 0;
    if (text::DateFromParts(p, &d)) return d;
  }
  return text::Now();
}

// Accepts TRUE and FALSE in any case, or a whole number with an optional minus sign: "-1" and "1"
// give true, "0" gives false. Empty or other text returns false and leaves the output untouched,
// so the return value tells whether the field was readable, not what it says.
bool ReadFlag(const std::string& field, bool* out) {
  const std::string f = text::UCase(text::Trim(field));
  if (f == "TRUE") {
    *out = true;
  } else if (f == "FALSE") {
    *out = false;
  } else if (!f.empty() && std::all_of(f.begin() + (f[0] == '-' ? 1 : 0), f.end(),
                                       [](char c) { return c >= '0' && c <= '9'; })) {
    *out = text::Val(f) != 0;
  } else {
    return false;
  }
  return true;
}

// One decimal part 0..255.
bool ReadOctet(const std::string& text, int* out) {
  // At most three digits reach the conversion, so it can neither throw nor overflow. The output is
  // also written for 256 to 999, where the result is false; callers must not use it then.
  const std::string t = text::Trim(text);
  if (t.empty() || t.size() > 3 ||
      !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  *out = std::stoi(t);
  return *out <= 255;
}

std::string TextOf(const dat::Variant& v) {
  std::string s;
  if (!v.ToText(&s)) return {};
  return s;
}

// The browser object of a control library, by its identifier: installed into the suite's
// Common Files folder first, registered there and created once more when its class is unknown.
template <class T>
std::unique_ptr<T> CreateBrowser(const char* progId, const char* library) {
  controls::InstallControl(library);
  long error = 0;
  std::unique_ptr<T> object = com::CreateObject<T>(progId, &error);
  // Registering is tried only for this error. When the object still cannot be created the result
  // is null, which OpenUnitDatabase records as a browser that is not available.
  if (!object && error == com::kErrCantCreateObject) {
    const std::filesystem::path path = fsys::SuiteCommonFolder() / library;
    if (controls::RegisterServer(path, controls::kModeRegister) == controls::kRegistered)
      object = com::CreateObject<T>(progId, &error);
  }
  return object;
}

// Opens the workspace, the database and the two recordsets straight into the run state. On a
// failure part of them may already be set, so the caller must call Release before it tries again
// or gives up.
jet::Status OpenAll(RunState& r, bool* retriedExclusive) {
  r.WS = std::make_shared<jet::Workspace>("", "admin", "");
  r.WS->SetLockTimeout(kLockWaitMs);
  std::unique_ptr<jet::Database> db;
  jet::Status st = r.WS->OpenDatabase(r.DBFile, &db);
  // A refused password is answered with one more open, this time exclusive. The flag belongs to
  // the caller and stays set through a repair and reopening, so the log line below still tells of
  // it.
  if (st.Number() == jet::kNotValidPassword) {
    *retriedExclusive = true;
    st = r.WS->OpenDatabase(r.DBFile, &db, true);
  }
  if (!st.ok()) return st;
  r.DB = std::move(db);
  std::unique_ptr<jet::Recordset> units, messages;
  st = r.DB->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset);
  if (!st.ok()) return st;
  r.rsUnits = std::move(units);
  if (r.Level() > 1) {
    if (*retriedExclusive) {
      WriteDiscoveryLog("Opening Database", jet::kNotValidPassword,
                        jet::Status::Error(jet::kNotValidPassword).Description(), kProgress);
    } else {
      WriteDiscoveryLog("Opening Database", 0, "", kProgress);
    }
  }
  st = r.DB->OpenRecordset("SELECT * FROM Messages", &messages, jet::kOpenDynaset);
  if (!st.ok()) return st;
  r.rsMessages = std::move(messages);
  return st;
}

}  // namespace

int RunState::Level() const {
  return static_cast<int>(text::Val(LogLevel));
}

// Recordsets go before their database, and the database before its workspace. Members already null
// are passed over, so this may be called at any time and more than once. The browser objects are
// not touched; the callers reset them separately at the end of the run.
void RunState::Release() {
  rsImportRules.reset();
  rsUnits.reset();
  rsMessages.reset();
  if (DB) (void)DB->Close();  // the run is over; a failed close leaves nothing to undo
  DB.reset();
  WS.reset();
  DatabaseOpen = false;
}

RunState& Run() {
  static RunState state;
  return state;
}

void WriteDiscoveryLog(const std::string& text, int number, const std::string& source,
                       std::int16_t type) {
  // The same line goes to the file and then to the event log. The event's number carries the log
  // level: level 2 gives 1002.
  const std::string line = eventlog::ProgramLogLine(text, number, source);
  // A log that cannot be written loses the line; the event still goes.
  eventlog::AppendProgramLog(fsys::ProgramFolder() / kLogFile, line);
  DoEvents();
  eventlog::WriteEventLog(line, type, kEventIdBase + Run().Level(), kEventSource);
}

void ReportEchoFailure(const std::string& text) {
  eventlog::WriteEventLog(text, kError, kEventIdBase + Run().Level(), kEventSource);
}

// Day "2" with start time "07:30" is due on a Monday at 07:30 and not at 07:31, so the program has
// to be started in that very minute. The times are compared as text: "7:30" does not match
// "07:30".
bool JobIsDue(const discovery::DiscoveryJob& job, text::VbDate moment) {
  const text::DateParts p = text::PartsFromDate(moment);
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", p.hour % 100, p.minute % 100);
  const std::string day = text::Trim(job.DayCode);
  // Code 8 ignores the start time and is due whenever the minute is 0.
  if (day == "8") return p.minute == 0;
  if (day != "0" && day != std::to_string(text::Weekday(moment))) return false;
  return text::Trim(job.StartTime) == hhmm;
}

bool ReadJobRange(const std::string& ipRange, JobRange* range) {
  const std::vector<std::string> ends = text::Split(text::Trim(ipRange), "-");
  if (ends.size() < 2) return false;
  const std::vector<std::string> a = text::Split(text::Trim(ends[0]), ".");
  const std::vector<std::string> b = text::Split(text::Trim(ends[1]), ".");
  if (a.size() != 4 || b.size() != 4) return false;
  int octet = 0;
  range->prefix.clear();
  for (int i = 0; i < 3; ++i) {
    if (!ReadOctet(a[i], &octet)) return false;
    range->prefix += std::to_string(octet) + ".";
  }
  for (int i = 0; i < 3; ++i)
    if (!ReadOctet(b[i], &octet)) return false;
  return ReadOctet(a[3], &range->first) && ReadOctet(b[3], &range->last);
}

// Checks everything that RunDiscoveryJobs later reads from the record, which is why that function
// can ignore the results of ReadJobRange and ReadFlag. A new field that the run depends on must be
// checked here as well.
bool RecordIsReadable(const std::string& record, discovery::DiscoveryJob* job, bool* statusOnly) {
  const std::string trimmed = text::Trim(record);
  const std::vector<std::string> fields = text::Split(trimmed, "|");
  if (fields.size() < 9 || fields.size() > 10) return false;
  *job = discovery::DiscoveryJob::Parse(trimmed);
  *statusOnly = false;
  // A record of nine fields has no status flag and counts as a range job. A status job is accepted
  // without looking at its range or its other flags, since the status pass uses none of them.
  if (fields.size() == 10 && !ReadFlag(job->StatusOnly, statusOnly)) return false;
  if (*statusOnly) return true;
  bool flag = false;
  JobRange range;
  return ReadFlag(job->AgentsOnly, &flag) && ReadFlag(job->NewUnitsOnly, &flag) &&
         ReadJobRange(job->IPRange, &range);
}

// Succeeds once the database and both recordsets are open; a browser object that cannot be created
// only clears its availability flag. After success r.browsers is never null, which RunAddressSteps
// relies on.
bool OpenUnitDatabase() {
  RunState& r = Run();
  Log(2, "Opening Database");
  int repairs = 0;
  bool exclusive = false;
  for (;;) {
    r.Release();
    const jet::Status st = OpenAll(r, &exclusive);
    if (st.ok()) break;
    // The half-opened database must be let go before the repair, which is refused while the file
    // is held.
    r.Release();
    if (st.Number() != kUnrecognizedFormat) return false;
    WriteDiscoveryLog(st.Description(), kUnrecognizedFormat, "", kError);
    WriteDiscoveryLog("Running DB Repair", 0, "", kWarning);
    // The copy is checked and renamed over the file, which is never deleted first; refused
    // (3356) while another program holds the file.
    const jet::Status repaired = db::CompactDatabaseFile(r.DBFile);
    if (!repaired.ok()) {
      WriteDiscoveryLog("DB Repair failed: " + r.DBFile, repaired.Number(), repaired.Description(),
                        kError);
      return false;
    }
    // The count bounds the loop, so a file that stays unrecognized after a repair cannot keep it
    // running.
    if (++repairs >= 2) return false;
  }
  r.DatabaseOpen = true;
  Log(2, "Checking SNMP Object");
  auto snmp = CreateBrowser<com::SNMPBrowser>(discovery::kSnmpProgId, discovery::kSnmpLibrary);
  Log(2, "Checking WMI Object");
  auto wmi = CreateBrowser<com::WMIBrowser>(discovery::kWmiProgId, discovery::kWmiLibrary);
  r.SnmpAvailable = snmp != nullptr;
  r.WmiAvailable = wmi != nullptr;
  r.browsers = std::make_unique<discovery::BrowserObjects>(std::move(snmp), std::move(wmi));
  return true;
}

namespace {

// Over 50 errors in one save end the program at once, without its closing lines.
struct EndAtOnce {};

// Saves the unit buffer, together with the SNMP tree text, the community and the software flag of
// the current address. Only the outcome kNotStored is tried again: with two retries there are
// three attempts, and the third failure is logged and the run goes on with the next address.
void SaveUnit(RunState& r) {
  discovery::ScanValues scan;
  scan.snmpTreeText = r.snmpTreeText;
  scan.snmpCommunityUsed = r.community;
  scan.softwareFromRegistry = r.softwareFromWmi;
  discovery::SaveOptions options;
  options.locale = strings::CurrentLocale(strings::kManager);
  options.numericCounts = true;
  options.reactivate = true;
  options.stampDateAfterPixel = true;
  discovery::SaveHooks hooks;
  hooks.doEvents = DoEvents;
  hooks.progress = [](int level, const std::string& line) { Log(level, line); };
  hooks.failure = [](int number, const std::string& description) {
    WriteDiscoveryLog("Import-error: ", number, description, kError);
  };
  hooks.applyRules = [&r](const jet::Recordset& units, bool newUnit) {
    return rules::ApplyImportRules(*r.DB, r.rsImportRules, units, newUnit);
  };
  for (int attempt = 0;; ++attempt) {
    const discovery::SaveResult result = discovery::SaveDiscoveredUnit(
        *r.DB, *r.rsUnits, *r.rsMessages, r.fields, scan, options, hooks);
    if (result.outcome == discovery::SaveOutcome::kTooManyErrors) {
      WriteDiscoveryLog(
          "Import-error: too many errors, nothing saved for " + TextOf(r.fields.ipAdr), 0, "",
          kError);
      // EndAtOnce is not a std::exception, so it passes by Main's general error path and reaches
      // its own handler.
      throw EndAtOnce();
    }
    if (result.outcome != discovery::SaveOutcome::kNotStored) return;
    if (attempt >= kSaveRetries) {
      WriteDiscoveryLog("Import-error: ", result.number, result.description, kError);
      return;
    }
  }
}

// A database call that fails ends the run through the entry procedure's error path.
struct DatabaseError : std::runtime_error {
  // The base class keeps only the text; the number is held beside it for the log line Main writes.
  explicit DatabaseError(const jet::Status& st)
      : std::runtime_error(st.Description()), number(st.Number()) {}
  int number;
};

void Check(const jet::Status& st) {
  if (!st.ok()) throw DatabaseError(st);
}

// Asked to end: the run stops at the next address or row.
void CheckStop() {
  // A stop request becomes a DatabaseError like any failed call. Main tells the two apart by
  // asking jet::StopRequested.
  Check(jet::CheckStop());
}

bool StoredAddress(RunState& r, const std::string& address) {
  // The recordset stays open for the whole run, so it is queried again to find units saved since
  // it was opened, those of this run included.
  Check(r.rsUnits->Requery());
  const jet::Status st = r.rsUnits->FindFirst("[IPAdr] = " + jet::QuoteLiteral(address));
  Check(st);
  return !r.rsUnits->NoMatch();
}

}  // namespace

// Needs a successful OpenUnitDatabase and the job's community and WMI login in the run state. Both
// browsers fill the same unit buffer, SNMP first; the name, MAC address and vendor are completed
// afterwards, and the unit is then saved. The caller has to clear snmpTreeText and softwareFromWmi
// first, since they are set here only when a browser answers.
void RunAddressSteps(const std::string& address) {
  RunState& r = Run();
  bool snmpAnswered = false, wmiAnswered = false;
  units::ClearUnitRecord(r.fields);
  r.fields.ipAdr = dat::Variant(address);
  Log(2, "Discovery - " + address);
  discovery::ScanBrowsers& b = *r.browsers;
  if (r.SnmpAvailable) {
    b.SnmpClear();
    discovery::MemberReader record;
    snmpAnswered = b.SnmpHostInfo(address, r.community, &record);
    if (snmpAnswered) {
      Log(2, "Discovery - SNMP " + address);
      discovery::GetSNMPData(record, r.fields, discovery::Copier::kProgram);
      Log(2, "Discovery - SNMP finished " + address);
      r.snmpTreeText = b.SnmpDataFile();
      // The following addresses are asked with the community the record reports.
      dat::Variant community;
      if (record("SNMPCommunity", &community)) r.community = TextOf(community);
    } else {
      Log(2, "Discovery - SNMP Not Connected " + address);
    }
  }
  if (r.WmiAvailable) {
    discovery::MemberReader record;
    wmiAnswered = b.WmiHostInfo(address, r.wmiUser, r.wmiPassword, &record);
    if (wmiAnswered) {
      Log(2, "Discovery - WMI " + address);
      discovery::GetWMIObjInfo(record, r.fields, discovery::Copier::kProgram);
      // Each call leaves its own outcome in the answered flag, so the last one decides.
      const std::string list = b.InstalledSoftware(address, r.wmiUser, r.wmiPassword, &wmiAnswered);
      r.softwareFromWmi = wmiAnswered && !list.empty();
      if (!list.empty()) r.fields.RegSoftWare = dat::Variant(list);
      // The class list is only a fallback for an empty software field. Text from it leaves
      // softwareFromWmi as the first call set it.
      if (TextOf(r.fields.RegSoftWare).empty()) {
        r.fields.RegSoftWare = dat::Variant(
            b.WmiClassList(address, r.wmiUser, r.wmiPassword, "Win32_Product", &wmiAnswered));
      }
      Log(2, "Discovery - WMI finished " + address);
    } else {
      Log(2, "Discovery - WMI Not Connected " + address);
    }
  }
  // Jobs limited to agents save nothing for a host that only answers the ping.
  if (!snmpAnswered && !wmiAnswered && r.OnlyAgents) {
    DoEvents();
    return;
  }
  if (TextOf(r.fields.Datamaskinnavn).empty())
    r.fields.Datamaskinnavn = dat::Variant(wsock::HostNameOf(address));
  const std::string mac = text::UCase(macvendor::GetMacAddress(address));
  // A MAC address found by the lookup replaces one from the browsers; an empty result keeps
  // theirs. The vendor is looked up after this, so it belongs to whichever address was kept.
  if (!mac.empty()) r.fields.PCMAC = dat::Variant(mac);
  r.fields.SNMPStat = dat::Variant(snmpAnswered ? "2" : "0");
  r.fields.WBEMStat = dat::Variant(wmiAnswered ? "2" : "0");
  r.fields.MacVendor = dat::Variant(macvendor::LookupMacVendor(TextOf(r.fields.PCMAC)));
  // Set again after the copying above, so that the unit is saved under the address that was
  // scanned, whatever the browser records put there.
  r.fields.ipAdr = dat::Variant(address);
  SaveUnit(r);
  DoEvents();
}

namespace {

bool Answers(const std::string& address) {
  return EchoIPAddress(address, nullptr) == "Success";
}

// Both ends are included, and a range whose first number is above its last does nothing. The
// numbers are scanned in turn, with a check for a stop request before each.
void RangePass(RunState& r, const JobRange& range) {
  Log(2, "Discovery - " + range.prefix + std::to_string(range.first) + " to " + range.prefix +
             std::to_string(range.last));
  for (int n = range.first; n <= range.last; ++n) {
    CheckStop();
    const std::string address = range.prefix + std::to_string(n);
    // Both values belong to one address; left over, they would be saved with the next unit that
    // does not set them.
    r.snmpTreeText.clear();
    r.softwareFromWmi = false;
    DoEvents();
    // Asked before the ping, so that a job for new units spends no waiting time on known ones.
    if (r.OnlyNewUnits && StoredAddress(r, address)) continue;
    if (!Answers(address)) continue;
    RunAddressSteps(address);
  }
}

void StatusPass(RunState& r) {
  Log(1, "Starter Discovery - SNMPStatus");
  std::vector<discovery::StatusRow> rows;
  Check(r.rsUnits->Requery());
  // The rows are copied out first, because the refresh then works on the same recordset.
  Check(discovery::ReadStatusRows(*r.rsUnits, &rows));
  discovery::StatusPassHooks hooks;
  hooks.running = [] { return !jet::StopRequested(); };
  hooks.pinging = [](const std::string&) { DoEvents(); };
  hooks.ping = Answers;
  hooks.echoed = [&r](const std::string&) { units::ClearUnitRecord(r.fields); };
  hooks.answered = [](const std::string& address, std::int16_t state) {
    Log(2, "Discovery - SNMPStatus " + address + " to level " + std::to_string(state));
  };
  discovery::RefreshSystemStates(*r.rsUnits, rows, r.SnmpAvailable ? r.browsers.get() : nullptr,
                                 hooks);
  // The running hook only ends the refresh quietly. This check turns the stop request into the
  // exception that also keeps the remaining jobs from starting.
  CheckStop();
}

// A job handed over takes the place of the stored ones. Otherwise each registry value becomes one
// slot, the unreadable ones included, so that they can be named in the log.
void BuildJobTable(RunState& r) {
  r.jobs.clear();
  if (!r.CommandJob.empty()) {
    // Works on a copy: CommandJob has to stay filled, since RunDiscoveryJobs uses it to skip the
    // test for the due time.
    std::string record = r.CommandJob;
    cipher::CryptText(record, "", "decrypt", false);
    r.jobs.push_back({"(command line)", record});
    return;
  }
  reg::HKey key = 0;
  if (reg::RegOpenKeyEx(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, 0, reg::kKeyRead, &key) !=
      0)
    return;
  std::vector<reg::RegistryProvider::Value> values;
  const long st = reg::RegReadValues(key, &values);
  reg::RegCloseKey(key);
  // Too many values leave the table empty instead of cutting it short: 249 are taken, 250 give no
  // jobs at all.
  if (st != 0 || values.empty() || static_cast<long>(values.size()) - 1 >= kMaxJobs) return;
  for (const auto& v : values) {
    JobSlot slot{text::Cp1252ToUtf8(v.name), {}};
    std::string data = v.data.substr(0, v.data.find('\0'));
    // A value of another type or too long keeps an empty record, which has fewer than nine fields
    // and is therefore reported as unreadable.
    if (v.type == reg::kRegSz && v.name.size() <= discovery::kMaxStoredText &&
        data.size() <= discovery::kMaxStoredText) {
      slot.record = text::Cp1252ToUtf8(data);
      cipher::CryptText(slot.record, "", "decrypt", false);
    }
    r.jobs.push_back(std::move(slot));
  }
}

}  // namespace

void RunDiscoveryJobs() {
  RunState& r = Run();
  // Taken once for all jobs. Read anew for each, a long first job would make a later one with the
  // same start time miss its minute.
  r.moment = TakeMoment();
  BuildJobTable(r);
  for (const JobSlot& slot : r.jobs) {
    discovery::DiscoveryJob job;
    bool statusOnly = false;
    if (!RecordIsReadable(slot.record, &job, &statusOnly)) {
      // The job is named, never its fields: they hold a password.
      WriteDiscoveryLog("Discovery job cannot be read: " + slot.name, 0, "", kWarning);
      continue;
    }
    if (r.CommandJob.empty() && !JobIsDue(job, r.moment)) continue;
    r.StatusOnly = statusOnly;
    JobRange range;
    if (!statusOnly) {
      ReadJobRange(job.IPRange, &range);
      ReadFlag(job.AgentsOnly, &r.OnlyAgents);
      ReadFlag(job.NewUnitsOnly, &r.OnlyNewUnits);
    }
    r.wmiUser = job.WmiUser;
    r.wmiPassword = job.WmiPassword;
    r.community = job.Community;
    // Opened only when a job is really to run, so a start with nothing due leaves the database
    // alone. After a failure the next job tries again.
    if (!r.DatabaseOpen) r.DatabaseOpen = OpenUnitDatabase();
    if (!r.DatabaseOpen) {
      WriteDiscoveryLog("Discovery job skipped, no database: " + slot.name, 0, "", kError);
      continue;
    }
    if (statusOnly) {
      StatusPass(r);
    } else {
      RangePass(r, range);
    }
  }
  if (r.DatabaseOpen) {
    Log(2, "Closing Database");
    r.Release();
    Log(2, "Closing Objects");
    r.browsers.reset();
  }
}

namespace {

// The command job: the arguments joined by spaces; "-" reads it from standard input, so that
// the record's password stays out of the process's command line.
std::string CommandJobOf(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  if (joined != "-") return joined;
  std::string in;
  char buf[4096];
  // The size is tested before each read, so short reads can carry the text past the limit by less
  // than one buffer; the resize below cuts that off.
  for (std::size_t n; in.size() < kMaxStdinJob && (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;)
    in.append(buf, n);
  if (in.size() > kMaxStdinJob) in.resize(kMaxStdinJob);
  return in;
}

}  // namespace

// The order matters: the lock comes first, the event source before any log line, and LogLevel
// before the first call of Log, which depends on it.
int Main(int argc, char** argv) {
  RunState& r = Run();
  // A second instance ends before it touches anything; the timed start beside a manual one is
  // no failure.
  if (!eventlog::TakeInstanceLock(fsys::ProgramFolder() / kLockFile)) return kExitAnotherInstance;
  db::StopPassesOnSignals();
  try {
    eventlog::InstallEventSource(kEventSource);
    r.CommandJob = CommandJobOf(argc, argv);
    const std::string level = registry::StripNul(registry::GetRegValueRaw(
        reg::kHkeyLocalMachine, kSettingsKey, "LogLevel", registry::QueryForm::kImportServer));
    r.LogLevel = level.empty() ? "0" : level;
    const std::string raw = registry::GetRegValueRaw(reg::kHkeyLocalMachine, kSettingsKey, "DBFile",
                                                     registry::QueryForm::kImportServer);
    // No value at all: the import server was never set up here.
    if (raw.empty()) return kExitNotRun;
    r.DBFile = registry::StripNul(raw);
    Log(2, "DBFile - " + r.DBFile);
    r.DatabaseFolder = FolderOf(r.DBFile);
    // Reached with an empty path when the value holds nothing before its terminator. Unlike a
    // value that is absent, this is logged.
    if (r.DBFile.empty() || r.DatabaseFolder.empty()) {
      WriteDiscoveryLog("Lumitax Import Server is not configured.", 0, "", kWarning);
      return kExitNotRun;
    }
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined counts as missing and does not
    // throw.
    if (!std::filesystem::exists(r.DBFile, ec)) {
      WriteDiscoveryLog("Cannot find file: " + r.DBFile, 0, "", kError);
      return kExitNotRun;
    }
    Log(2, "Discovery - Start");
    RunDiscoveryJobs();
    Log(2, "Discovery - End");
    Log(2, "End");
    return 0;
  } catch (const EndAtOnce&) {
    return kExitNotRun;
  } catch (const std::exception& e) {
    // A run asked to end stops where it was, as a run that is over. The error's line is one of
    // the progress lines; the exit code tells the service manager at every level. A database
    // error carries the engine's number.
    const bool stopped = jet::StopRequested();
    // Has its own try block because logging and releasing can fail too, and an exception leaving
    // this handler would end the process without the exit code below.
    try {
      const auto* database = dynamic_cast<const DatabaseError*>(&e);
      if (!stopped && r.Level() > 1)
        WriteDiscoveryLog("End because of error", database ? database->number : 0, e.what(),
                          kError);
      Log(2, "Closing Objects");
      r.Release();
      r.browsers.reset();
      Log(2, "End");
    } catch (const std::exception&) {
      // The error path ignores its own errors.
    }
    return stopped ? 0 : kExitNotRun;
  }
}

}  // namespace ltxdiscovery
