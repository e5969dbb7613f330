#include "importserver/DBBase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/text/Cp1252.h"
#include "common/dat/DatFile.h"
#include "common/db/StopSignals.h"
#include "common/db/m_Manager.h"
#include "common/eventlog/EventLog.h"
#include "common/eventlog/ProgramLog.h"
#include "common/fileinfo/FileInfoModule.h"
#include "common/import/UnitImport.h"
#include "common/macvendor/GetMac.h"
#include "common/registry/Registry.h"
#include "common/rules/ImportRules.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/text/VbFormat.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"

namespace intakvo {
namespace {

constexpr int kUnrecognizedFormat = 3343;
// Failures of one file that pass unlogged before the rest are written.
constexpr int kSilentFailures = 50;

jet::Status OpenAll(RunState& r) {
  r.Release();
  r.WS = std::make_shared<jet::Workspace>("", "admin", "");
  std::unique_ptr<jet::Database> db;
  jet::Status st = r.WS->OpenDatabase(r.DBFile, &db);
  if (!st.ok()) return st;
  r.DB = std::move(db);
  // Read before the keyset is taken: a commit meanwhile only makes the first batch read again.
  const std::int64_t version = r.DB->ChangeCounter();
  std::unique_ptr<jet::Recordset> units, messages;
  st = r.DB->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset);
  if (!st.ok()) return st;
  r.rsUnits = std::move(units);
  st = r.DB->OpenRecordset("SELECT * FROM Messages", &messages, jet::kOpenDynaset);
  if (!st.ok()) return st;
  r.rsMessages = std::move(messages);
  st = r.index.Build(*r.rsUnits);
  if (st.ok()) r.index.SetVersion(version);
  return st;
}

}  // namespace

int RunState::Level() const {
  return static_cast<int>(text::Val(LogLevel));
}

void RunState::Release() {
  batch.reset();  // commits what it holds, before its recordsets go
  rsImportRules.reset();
  rsUnits.reset();
  rsMessages.reset();
  if (DB) (void)DB->Close();  // the run is over; a failed close leaves nothing to undo
  DB.reset();
  WS.reset();
}

RunState& Run() {
  static RunState state;
  return state;
}

void WriteImportLog(const std::string& text, int number, const std::string& source,
                    std::int16_t type) {
  const std::string line = eventlog::ProgramLogLine(text, number, source);
  eventlog::AppendProgramLog(fsys::ProgramFolder() / kLogFile, line);
  eventlog::WriteEventLog(line, type, kEventIdBase + Run().Level(), kEventSource);
}

bool RunDBRepair(const std::string& path) {
  WriteImportLog("Running DB Repair", 0, "", kWarning);
  Run().Release();
  const jet::Status st = db::CompactDatabaseFile(path);
  if (!st.ok()) {
    WriteImportLog("DB Repair failed: " + path, st.Number(), st.Description(), kError);
    return false;
  }
  return true;
}

std::string MacVendorOf(const std::string& mac) {
  return macvendor::LookupMacVendorIn(fsys::ProgramFolder(), mac);
}

namespace {

void FileDone(const import::ImportResult& result) {
  Run().failures.erase(result.dat);
  if (result.outcome != import::ImportOutcome::kKept) return;
  ++Run().kept;
  WriteImportLog("File kept for the next run: " + result.file.string(), result.number,
                 result.description, kError);
}

void StartBatches(RunState& r) {
  // The batch holds the hooks: a batch still open commits with its own before they change.
  r.batch.reset();
  r.failures.clear();
  import::ImportHooks& hooks = r.hooks;
  hooks = {};
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.decryptSerial = true;
  hooks.progress = [&r](const std::string& line) {
    if (r.Level() > 1) WriteImportLog(line, 0, "", kProgress);
  };
  hooks.forFile = [&r](const std::filesystem::path& dat) { r.current = dat; };
  // A stored file's deletion fails only after its batch's commit, while later files are being
  // read: the count is kept for each file until its outcome is final.
  hooks.failure = [&r](int number, const std::string& description) {
    if (++r.failures[r.current] > kSilentFailures) {
      WriteImportLog(eventlog::LogNowText() + " Import-error: ", number, description, kError);
    }
  };
  hooks.vendorOf = MacVendorOf;
  hooks.companionOf = [&r](const std::filesystem::path& p) {
    return r.companions ? r.companions->Find(p) : import::FindCompanion(p);
  };
  hooks.applyRules = [&r](const jet::Recordset& units, bool newUnit) {
    return rules::ApplyImportRules(*r.DB, r.rsImportRules, units, newUnit);
  };
  hooks.database = r.DB.get();
  r.kept = 0;
  r.batch =
      std::make_unique<import::ImportBatch>(*r.rsUnits, *r.rsMessages, &r.index, hooks, FileDone);
}

}  // namespace

void ImportDatFile(const std::string& path) {
  RunState& r = Run();
  if (!r.batch) StartBatches(r);
  r.batch->Add(path);
}

bool RunImport() {
  RunState& r = Run();
  r.repairCount = 0;
  const std::string level = registry::StripNul(registry::GetRegValueRaw(
      reg::kHkeyLocalMachine, kSettingsKey, "LogLevel", registry::QueryForm::kImportServer));
  r.LogLevel = level.empty() ? "0" : level;
  const std::string raw = registry::GetRegValueRaw(reg::kHkeyLocalMachine, kSettingsKey, "DBFile",
                                                   registry::QueryForm::kImportServer);
  if (raw.empty()) return true;  // not set up at all: nothing to do
  r.DBFile = registry::StripNul(raw);
  if (r.Level() > 1) WriteImportLog("DBFile - " + r.DBFile, 0, "", kProgress);
  r.DatabaseFolder = FolderOf(r.DBFile);
  if (r.Level() > 1) WriteImportLog("DBPath - " + r.DatabaseFolder, 0, "", kProgress);
  if (r.DBFile.empty() || r.DatabaseFolder.empty()) {
    WriteImportLog("Lumitax Import Server is not configured.", 0, "", kWarning);
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::exists(r.DBFile, ec)) {
    WriteImportLog("Cannot find file: " + r.DBFile, 0, "", kError);
    return false;
  }
  r.files = fileinfo::ListDatFiles(r.DatabaseFolder, static_cast<std::int64_t>(std::time(nullptr)));
  const int count = static_cast<int>(r.files.size());
  if (count <= 0) {
    if (r.Level() > 1) WriteImportLog("No DAT-files found.", 0, "", kProgress);
    return true;
  }
  if (r.Level() > 1) {
    WriteImportLog(std::to_string(count) + "DAT-files found on " + r.DatabaseFolder, 0, "",
                   kProgress);
    WriteImportLog("Starting import of " + std::to_string(count) + " record(s).", 0, "", kProgress);
  }
  if (!std::filesystem::exists(r.DBFile, ec)) {
    WriteImportLog("No access to databasefile: " + r.DBFile, 0, "", kError);
    return false;
  }
  for (;;) {
    const jet::Status st = OpenAll(r);
    if (st.ok()) break;
    r.Release();
    // Asked to end while the database was busy: the files wait for the next run.
    if (st.Number() == jet::kOperationCanceled) return true;
    if (st.Number() != kUnrecognizedFormat) {
      // The run ends here, so the log says why.
      WriteImportLog("Cannot open the database " + r.DBFile, st.Number(), st.Description(), kError);
      return false;
    }
    WriteImportLog(st.Description(), kUnrecognizedFormat, "", kError);
    ++r.repairCount;
    if (!RunDBRepair(r.DBFile) || r.repairCount >= 2) return false;
  }
  r.companions = std::make_unique<import::CompanionIndex>(r.DatabaseFolder);
  StartBatches(r);
  int tried = 0;
  for (const std::string& name : r.files) {
    // Asked to end: the files imported so far are stored, the others wait for the next run.
    if (jet::StopRequested()) break;
    ImportDatFile(r.DatabaseFolder + name);
    ++tried;
  }
  r.batch->Finish();
  r.batch.reset();
  r.companions.reset();
  r.files.clear();
  r.Release();
  // What was stored or had nothing to store; a file left in the folder was not imported.
  if (r.Level() > 0) {
    WriteImportLog("Imported " + std::to_string(tried - r.kept) + " record(s).", 0, "", kProgress);
  }
  return true;
}

int Main() {
  // A run that ended before its files exits with 1 so that a service manager or a script sees
  // it; the log says why. The files of a start beside a running instance are that run's.
  if (!eventlog::TakeInstanceLock(fsys::ProgramFolder() / kLockFile)) {
    WriteImportLog("Another instance is running.", 0, "", kWarning);
    return kExitAnotherInstance;
  }
  eventlog::InstallEventSource(kEventSource);
  db::StopPassesOnSignals();
  return RunImport() ? 0 : 1;
}

}  // namespace intakvo
