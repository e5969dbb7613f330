#pragma once
// The discovery program's run: single instance, the import server's two settings, the stored
// discovery jobs (or one handed over), the import database with its recordsets and the two
// browser objects, the address steps and the unit save of each answering address, the log file
// LTXDiscovery.err beside the program and the event log under the source LTXDiscovery.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/dat/UnitRecord.h"
#include "common/db/m_DB.h"
#include "common/discovery/DiscoveryJob.h"
#include "common/registry/Registry.h"
#include "common/text/VbDate.h"

namespace jet {
class Workspace;
class Database;
class Recordset;
}  // namespace jet

namespace discovery {
class ScanBrowsers;
}

namespace ltxdiscovery {

inline constexpr const char* kSettingsKey = registry::kImportServerKey;
inline constexpr const char* kEventSource = "LTXDiscovery";
inline constexpr const char* kLogFile = "LTXDiscovery.err";
inline constexpr const char* kLockFile = "discovery.lock";
inline constexpr std::int32_t kEventIdBase = 1000;
// Exit codes: another instance runs (sysexits' EX_TEMPFAIL, which the service unit counts as
// success); the run ended before its jobs (not configured, no database file) or through its
// error path.
inline constexpr int kExitAnotherInstance = 75;
inline constexpr int kExitNotRun = 1;
// At most this many stored jobs are worked on.
inline constexpr long kMaxJobs = 249;
// A job handed over on standard input is read up to this size.
inline constexpr std::size_t kMaxStdinJob = 64 * 1024;

// Entry types of the log lines.
inline constexpr std::int16_t kProgress = 0;
inline constexpr std::int16_t kError = 1;
inline constexpr std::int16_t kWarning = 2;

// One job of the run's table: its record and the name it is told by in the log.
struct JobSlot {
  std::string name;
  std::string record;  // decrypted; empty when it could not be read
};

// The state of one run; one per process, reached through Run().
struct RunState {
  std::string LogLevel;
  std::string DBFile;
  std::string DatabaseFolder;
  std::string CommandJob;
  std::vector<JobSlot> jobs;
  text::VbDate moment = 0;
  bool OnlyAgents = false;
  bool OnlyNewUnits = false;
  bool StatusOnly = false;
  bool DatabaseOpen = false;
  int repairCount = 0;
  std::shared_ptr<jet::Workspace> WS;
  std::shared_ptr<jet::Database> DB;
  std::shared_ptr<jet::Recordset> rsUnits;
  std::shared_ptr<jet::Recordset> rsMessages;
  std::shared_ptr<jet::Recordset> rsImportRules;
  std::unique_ptr<discovery::ScanBrowsers> browsers;
  bool SnmpAvailable = false;
  bool WmiAvailable = false;
  // Per job and address.
  std::string community, wmiUser, wmiPassword;
  std::string snmpTreeText;
  bool softwareFromWmi = false;
  dat::UnitRecord fields;

  // The level as a number, from its leading digits.
  int Level() const;
  void Release();
};

RunState& Run();

// The entry procedure with the program's arguments; the process's exit code.
int Main(int argc, char** argv);
void RunDiscoveryJobs();
bool OpenUnitDatabase();
// The steps of one address that answered its echo: the browser objects, name, MAC address and
// vendor into the unit buffer, then the save.
void RunAddressSteps(const std::string& address);
// Text alone when the number is 0 and the source empty, else text: number:source; the line
// goes to the log file with the date and time, then to the event log.
void WriteDiscoveryLog(const std::string& text, int number, const std::string& source,
                       std::int16_t type);
// The echo handle's failures: events of the program's source, type 1.
void ReportEchoFailure(const std::string& text);

// Whether a job is due at the moment: DayCode 8 on the hour, else on its day (0 every day, 1
// Sunday .. 7 Saturday) at exactly its start time.
bool JobIsDue(const discovery::DiscoveryJob& job, text::VbDate moment);
using db::FolderOf;  // the database folder

// A job's range as the run reads it; false when the record cannot be run.
struct JobRange {
  std::string prefix;  // "a.b.c."
  int first = 0, last = 0;
};
bool ReadJobRange(const std::string& ipRange, JobRange* range);
// Whether a record has the fields and values the run needs.
bool RecordIsReadable(const std::string& record, discovery::DiscoveryJob* job, bool* statusOnly);

}  // namespace ltxdiscovery
