#include "manager/main/StartupChecks.h"

#include <cctype>
#include <chrono>
#include <ctime>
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
constexpr int kFileNotFound = 1442;
constexpr std::int32_t kStopped = 1;

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

int Ask(StartupEnv& env, int id) {
  if (env.splashNotTopMost) env.splashNotTopMost();
  return env.prompt->MsgBox(Res(id), ui::kVbYesNo | ui::kVbQuestion, env.title);
}

void StoreProgFile(const StartupEnv& env, const std::string& key) {
  registry::StoreSetting(reg::kHkeyCurrentUser, key, "ProgFile", ProgFileText(env.programPath),
                         reg::kRegSz);
}

// Days since 1970-01-01 of a civil date.
long DaysFromCivil(Ymd d) {
  const int y = d.month <= 2 ? d.year - 1 : d.year;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool LeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::string ManagerKey(const std::string& programName) {
  return "Software\\Zenvolta\\" + programName;
}

std::optional<Ymd> ParseYmd(const std::string& text) {
  if (text.size() != 8) return std::nullopt;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  Ymd d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2))};
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
  const int last = kDays[d.month - 1] + (d.month == 2 && LeapYear(d.year) ? 1 : 0);
  if (d.day > last) return std::nullopt;
  return d;
}

std::string FormatYmd(const Ymd& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

Ymd Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool UpdateCheckDue(const std::string& stored, const Ymd& today) {
  const std::optional<Ymd> last = ParseYmd(stored);
  if (!last) return true;
  return DaysFromCivil(today) - DaysFromCivil(*last) > 13;
}

std::string ProgFileText(const std::filesystem::path& program) {
  std::string text = (program.parent_path() / program.stem()).string() + ".EXE";
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool StartUpdater(const std::filesystem::path& programFolder,
                  const std::vector<std::string>& args) {
  const proc::SpawnResult started = proc::Spawn(programFolder / "Updalink", args);
  if (started.pid < 0) return false;
  proc::ReapWhenEnded(started.pid);
  return true;
}

void StartupChecks(StartupEnv& env) {
  const std::string key = ManagerKey(env.programPath.stem().string());
  const std::filesystem::path folder = env.programPath.parent_path();
  const auto updater = [&](const std::vector<std::string>& args) {
    if (StartUpdater(folder, args)) return true;
    env.prompt->MsgBox(Res(kFileNotFound) + " " + (folder / "Updalink").string(),
                       ui::kVbOkOnly | ui::kVbCritical, env.title);
    return false;
  };

  // 1. Services.
  const bool serverStopped = services::GetServiceState(services::kServerService) == kStopped;
  const bool importStopped = services::GetServiceState(services::kImportService) == kStopped;
  if ((serverStopped || importStopped) && Ask(env, kServicesQuestion) == ui::kVbYes) {
    if (serverStopped) services::StartNTService(services::kServerService);
    if (importStopped) services::StartNTService(services::kImportService);
  }

  // 2. First run.
  if (registry::GetRegValue(reg::kHkeyCurrentUser, key, "ProgFile").empty()) {
    StoreProgFile(env, key);
    if (Ask(env, kFirstRunQuestion) == ui::kVbYes) {
      // When the updater cannot start, the manager stays: ending with nothing started helps no one.
      if (updater({"ltx30", "fromParent"})) {
        if (env.endApplication) env.endApplication();
        return;
      }
    }
  }

  // 3. Program path, at every start.
  StoreProgFile(env, key);

  // 4. Update check.
  const std::string stored = registry::GetRegValue(reg::kHkeyCurrentUser, kUpdaterKey, "1");
  if (stored.empty()) {
    registry::StoreSetting(reg::kHkeyCurrentUser, kUpdaterKey, "1", FormatYmd(env.today),
                           reg::kRegSz);
  } else if (UpdateCheckDue(stored, env.today)) {
    updater({"ltx30", "fromParent", "CheckUpdates"});
  }

  // 5. Start-up wizard.
  const std::string wizard = registry::GetRegValue(reg::kHkeyCurrentUser, key, "StartupWizard");
  std::error_code ec;
  const bool discovery =
      std::filesystem::is_regular_file(folder / ".." / "server" / "discovery", ec);
  if (env.databaseOpen && env.unitsEmpty && discovery && wizard != "0") {
    if (env.splashNotTopMost) env.splashNotTopMost();
    if (env.showWizard) env.showWizard();
  }
}

}  // namespace manager
