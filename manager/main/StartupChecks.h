#pragma once
// The checks at the end of the main window's load: the suite's two services, the first run,
// the due update check and the start-up wizard. Each may ask one question; the first run may
// hand over to the updater and end the manager. Failing steps are skipped.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Prompt;
}

namespace manager {

// The key of the manager's own settings, formed from the program file's name.
std::string ManagerKey(const std::string& programName);

// A date, written as yyyymmdd.
struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};
std::string FormatYmd(const Ymd& date);
Ymd Today();

// The update check is due when today's number yyyymmdd less the stored number is above 13;
// a stored text that is not a number is due too.
bool UpdateCheckDue(const std::string& stored, const Ymd& today);

// ProgFile's text: the program's path upper-cased, with ".EXE" after its file name.
std::string ProgFileText(const std::filesystem::path& program);

// What the checks touch besides the registry and the services.
struct StartupEnv {
  ui::Prompt* prompt = nullptr;
  std::string title = "Zenvolta Lumitax Manager";
  std::filesystem::path programPath;  // the running program file
  Ymd today;
  // SetTopMost(frmSplash, False) before each box.
  std::function<void()> splashNotTopMost;
  // Whether a database is open and its units recordset holds rows.
  bool databaseOpen = false;
  bool unitsEmpty = false;
  // frmWizard, modal, owned by the main window.
  std::function<void()> showWizard;
  // EndApplication; does not return in the program.
  std::function<void()> endApplication;
};

// Starts programFolder/Updalink with the arguments, detached; false when it could not start.
bool StartUpdater(const std::filesystem::path& programFolder, const std::vector<std::string>& args);

// Runs the four checks in order.
void StartupChecks(StartupEnv& env);

}  // namespace manager
