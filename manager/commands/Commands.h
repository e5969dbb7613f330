#pragma once
// ExecuteCommand: the one road by which menus, toolbar, navigation tree and tool windows run a
// command, recognised by its localised text (or the literal "Homepage"), with the key of the
// node or row it was chosen on.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace com {
class SNMPBrowser;
class WMIBrowser;
}  // namespace com

namespace db {
struct DbState;
}

namespace software {
class clsSWCache;
}

namespace commands {

class MainWindow;
class ReportServices;

// What the commands work on besides their arguments: the main window, the open database, the
// software cache, the report writers and the manager's globals EditGroupKey and SWCacheOn.
struct CommandEnv {
  MainWindow* main = nullptr;
  db::DbState* db = nullptr;
  software::clsSWCache* cache = nullptr;
  ReportServices* reports = nullptr;
  std::string* editGroupKey = nullptr;
  bool* swCacheOn = nullptr;
  // The browser objects, made for one call; null when they cannot be created.
  std::function<std::unique_ptr<com::SNMPBrowser>()> snmpBrowser;
  std::function<std::unique_ptr<com::WMIBrowser>()> wmiBrowser;
  // The manager's folder: Updalink and manager.err are there.
  std::filesystem::path programFolder;
  // The program file's name; its settings lie under Software\Zenvolta\<name>.
  std::string programName = "Manager";
};

// The ProgIDs of the browser objects, and factories that create them by ProgID.
inline constexpr const char* kSnmpBrowserProgId = "zvSNMPBrowser.SNMPBrowser";
inline constexpr const char* kWmiBrowserProgId = "zvWMIBrowser.WMIBrowser";
std::unique_ptr<com::SNMPBrowser> CreateSnmpBrowser();
std::unique_ptr<com::WMIBrowser> CreateWmiBrowser();

// Runs the command of the text. second is passed through untouched; the list-driven commands
// leave in key the key of the last item they processed. Failures never reach the caller: each
// is one line of manager.err.
void ExecuteCommand(CommandEnv& env, const std::string& commandText, std::string& second,
                    std::string& key);

}  // namespace commands
