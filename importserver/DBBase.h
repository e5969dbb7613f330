#pragma once
// The import server's run: single instance, the two machine settings, the DAT files of the
// import database's folder, the database with its two recordsets, one import per file, the log
// file Intakvo.log beside the program and the event log under the source LTXIntakvo.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/db/m_DB.h"
#include "common/import/UnitImport.h"
#include "common/import/UnitIndex.h"
#include "common/registry/Registry.h"

namespace jet {
class Workspace;
class Database;
class Recordset;
}  // namespace jet

namespace intakvo {

inline constexpr const char* kSettingsKey = registry::kImportServerKey;
inline constexpr const char* kEventSource = "LTXIntakvo";
inline constexpr const char* kLogFile = "Intakvo.log";
inline constexpr const char* kLockFile = "Intakvo.lock";
inline constexpr std::int32_t kEventIdBase = 1005;

// Entry types of the log lines.
inline constexpr std::int16_t kProgress = 0;
inline constexpr std::int16_t kError = 1;
inline constexpr std::int16_t kWarning = 2;

// The state of one run; one per process, reached through Run().
struct RunState {
  std::string LogLevel;
  std::string DBFile;
  std::string DatabaseFolder;
  std::vector<std::string> files;
  int repairCount = 0;
  std::shared_ptr<jet::Workspace> WS;
  std::shared_ptr<jet::Database> DB;
  std::shared_ptr<jet::Recordset> rsUnits;
  std::shared_ptr<jet::Recordset> rsMessages;
  std::shared_ptr<jet::Recordset> rsImportRules;
  import::UnitIndex index;
  std::unique_ptr<import::CompanionIndex> companions;  // the folder's SOI files, during the run
  // The file loop stores its files in batches; each file's failures are counted on their own,
  // from its first step to its deletion after the batch's commit.
  import::ImportHooks hooks;
  std::unique_ptr<import::ImportBatch> batch;
  std::filesystem::path current;  // the file whose steps run
  std::map<std::filesystem::path, int> failures;
  int kept = 0;  // listed files left in the folder

  // The level as a number, from its leading digits.
  int Level() const;
  void Release();
};

RunState& Run();

// The exit code of a start that found another run under way: not a failure (a manual run beside
// the timed one), but told apart from a run that took place. The service unit counts it as
// success (SuccessExitStatus).
inline constexpr int kExitAnotherInstance = 75;  // sysexits' EX_TEMPFAIL: try again later

// The entry procedure; the process's exit code: kExitAnotherInstance when another instance
// runs, 1 when the run ended before its files (not configured, the database missing,
// unopenable or past repair), else 0.
int Main();
// False when the run ended before its files; the log says why.
bool RunImport();
// Text alone when the number is 0 and the source empty, else text: number:source; the line
// goes to the log file with the date and time, then to the event log.
void WriteImportLog(const std::string& text, int number, const std::string& source,
                    std::int16_t type);
// Compacts the closed database into a separate file and renames it over the original; false
// (logged) when that fails.
bool RunDBRepair(const std::string& path);
// Adds the file to the run's batch; the file's outcome is logged once it is final.
void ImportDatFile(const std::string& path);
std::string MacVendorOf(const std::string& mac);

using db::FolderOf;  // the database folder

}  // namespace intakvo
