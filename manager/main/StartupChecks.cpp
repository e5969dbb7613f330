/*
 * Runs the manager's start-up checks in a fixed order and talks to the user through the prompt and
 * hooks in StartupEnv. Settings in the registry decide which steps apply, and some steps write
 * them for the next start. Accepting the first-run question ends the sequence, so the later steps
 * are then not reached. The date helpers serve the update check, and the updater is started as a
 * separate process from the program's own folder.
 */
#include "manager/main/StartupChecks.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/registry/Registry.h"
#include "common/services/m_NTService.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "platform/process/Spawn.h"
#include "platform/registry/Registry.h"

namespace manager {
namespace {

constexpr const char* kUpdaterKey = "Software\\Zenvolta\\Updalink";
constexpr int kServicesQuestion = 299;
constexpr int kFirstRunQuestion = 295;
constexpr std::int32_t kStopped = 1;

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

// The splash gives up its topmost place first, as it could otherwise cover the box. The hook may
// be unset, but the prompt must be there.
int Ask(StartupEnv& env, int id) {
  if (env.splashNotTopMost) env.splashNotTopMost();
  return env.prompt->MsgBox(Res(id), ui::kVbYesNo | ui::kVbQuestion, env.title);
}

void StoreProgFile(const StartupEnv& env, const std::string& key) {
  registry::StoreSetting(reg::kHkeyCurrentUser, key, "ProgFile", ProgFileText(env.programPath),
                         reg::kRegSz);
}

}  // namespace

// The settings hang on the program file's name, so a renamed program starts with a key of its own.
std::string ManagerKey(const std::string& programName) {
  return "Software\\Zenvolta\\" + programName;
}

// The padding with zeros keeps eight digits, so 7 March 2024 is "20240307" and the texts compare
// as numbers.
std::string FormatYmd(const Ymd& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

// Takes the local date; tm counts years from 1900 and months from 0.
Ymd Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool UpdateCheckDue(const std::string& stored, const Ymd& today) {
  // The numbers yyyymmdd are subtracted, not the days: across a month's end the difference
  // jumps, and the check then comes sooner.
  std::size_t end = 0;
  long long last = 0;
  try {
    // Empty text and a number too large for long long both throw, and so both count as due.
    last = std::stoll(stored, &end);
  } catch (const std::exception&) {
    return true;  // not a number: due
  }
  while (end < stored.size() && std::isspace(static_cast<unsigned char>(stored[end]))) ++end;
  if (end != stored.size()) return true;
  const long long now = today.year * 10000LL + today.month * 100LL + today.day;
  // Stored 20240101 is not due on 20240114 (13) but is on 20240115 (14). Stored 20240131 is due on
  // 20240201 already, as the difference is 70. A stored date in the future gives a negative
  // difference and is not due.
  return now - last > 13;
}

// The stem drops an extension before ".EXE" is added, so /opt/suite/manager gives
// /OPT/SUITE/MANAGER.EXE, and manager.exe does not get the ending twice.
std::string ProgFileText(const std::filesystem::path& program) {
  std::string text = (program.parent_path() / program.stem()).string() + ".EXE";
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool StartUpdater(const std::filesystem::path& programFolder,
                  const std::vector<std::string>& args) {
  const proc::SpawnResult started = proc::Spawn(programFolder / "Updalink", args);
  if (started.pid < 0) return false;
  // The manager does not wait for the updater, so the ended child has to be collected separately
  // or it would remain as a zombie.
  proc::ReapWhenEnded(started.pid);
  return true;
}

void StartupChecks(StartupEnv& env) {
  const std::string key = ManagerKey(env.programPath.stem().string());
  const std::filesystem::path folder = env.programPath.parent_path();
  // A start that fails is passed over in silence: a box here would come at every start
  // while the check stays due, and could open behind the splash.
  const auto updater = [&](const std::vector<std::string>& args) {
    (void)StartUpdater(folder, args);
  };

  // 1. Services.
  const bool serverStopped = services::GetServiceState(services::kServerService) == kStopped;
  const bool importStopped = services::GetServiceState(services::kImportService) == kStopped;
  // One question covers both services, and a yes starts just those found stopped.
  if ((serverStopped || importStopped) && Ask(env, kServicesQuestion) == ui::kVbYes) {
    if (serverStopped) services::StartNTService(services::kServerService);
    if (importStopped) services::StartNTService(services::kImportService);
  }

  // 2. First run.
  if (registry::GetRegValue(reg::kHkeyCurrentUser, key, "ProgFile").empty()) {
    // Written before the box opens, so a manager that is ended while the question stands does not
    // ask again.
    StoreProgFile(env, key);
    if (Ask(env, kFirstRunQuestion) == ui::kVbYes) {
      // The manager ends whether or not the updater started; ProgFile keeps the question
      // from coming again.
      updater({"ltx30", "fromParent"});
      if (env.endApplication) env.endApplication();
      // Needed where the hook is unset or returns; otherwise the later checks would run in a
      // manager that is ending.
      return;
    }
  }

  // 3. Program path, at every start.
  StoreProgFile(env, key);

  // 4. Update check.
  const std::string stored = registry::GetRegValue(reg::kHkeyCurrentUser, kUpdaterKey, "1");
  // The first start only notes today's date, and the waiting time counts from there.
  if (stored.empty()) {
    registry::StoreSetting(reg::kHkeyCurrentUser, kUpdaterKey, "1", FormatYmd(env.today),
                           reg::kRegSz);
  } else if (UpdateCheckDue(stored, env.today)) {
    updater({"ltx30", "fromParent", "CheckUpdates"});
  }

  // 5. Start-up wizard.
  const std::string wizard = registry::GetRegValue(reg::kHkeyCurrentUser, key, "StartupWizard");
  std::error_code ec;
  // The path leads to the server folder beside the program's folder. With the error code a missing
  // file gives false instead of an exception.
  const bool discovery =
      std::filesystem::is_regular_file(folder / ".." / "server" / "discovery", ec);
  // A missing StartupWizard value is empty and so lets the wizard appear; only the exact text "0"
  // holds it back.
  if (env.databaseOpen && env.unitsEmpty && discovery && wizard != "0") {
    if (env.splashNotTopMost) env.splashNotTopMost();
    if (env.showWizard) env.showWizard();
  }
}

}  // namespace manager
