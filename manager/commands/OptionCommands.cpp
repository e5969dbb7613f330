#include "manager/commands/OptionCommands.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <QCoreApplication>
#include <QTimer>

#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/commands/Call.h"
#include "manager/commands/Forms.h"
#include "platform/process/Spawn.h"

namespace commands {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Switches the item's check mark and stores it as a DWORD under the user's settings key.
bool Toggle(Call& call, OptionItem item, const char* valueName) {
  MainWindow& main = call.main();
  const bool checked = !main.OptionChecked(item);
  main.SetOptionChecked(item, checked);
  const long status =
      registry::SetRegValue(reg::kHkeyCurrentUser, "SOFTWARE\\Zenvolta\\" + call.env.programName,
                            valueName, std::int32_t{checked ? 1 : 0}, 4);
  if (status != 0) call.Fail(static_cast<std::int32_t>(status), valueName);
  return checked;
}

// The program on PATH, as the shell would find it; empty when there is none.
std::filesystem::path OnPath(const char* program) {
  return proc::FindOnPath(program);
}

// The box that says the help could not be shown: no program hands the address to a browser.
void ShowNoBrowser(ui::Prompt& prompt, const std::string& title, const std::string& address) {
  const bool norwegian = strings::CurrentLanguage() == strings::Language::kNorwegian;
  prompt.MsgBox(std::string(norwegian ? "Fant ingen nettleser som kan vise hjelpen:"
                                      : "No web browser could show the help:") +
                    "\r\n" + address,
                ui::kVbOkOnly | ui::kVbExclamation, title);
}

}  // namespace

void ToggleSplitUnits(Call& call) {
  Toggle(call, OptionItem::kSplitUnits, "ShowSplitItems");
  call.main().LoadTreeView();
}

void ToggleShowValidItems(Call& call) {
  Toggle(call, OptionItem::kShowValidItems, "ShowValidItems");
  std::int32_t id = 0;
  if (call.key.find('@') == std::string::npos || !UnitIdOfKey(call.key, &id)) return;
  if (auto* hardware = call.LoadedAs<HardwareForm>("frmHardware")) {
    hardware->ShowUnitHardware(id, true, true);
  }
}

void ToggleStateRefresh(Call& call) {
  Toggle(call, OptionItem::kRefreshSystemState, "RefreshSystemState");
}

void ToggleSoftwareCache(Call& call) {
  const bool on = Toggle(call, OptionItem::kSoftwareCache, "SoftwareCache");
  if (call.env.swCacheOn != nullptr) *call.env.swCacheOn = on;
}

void ExportToFile(Call& call) {
  if (call.env.reports == nullptr) return;
  std::string path = call.env.reports->SaveHtmlDialog();
  if (path.empty()) return;
  // No chosen name is dropped in silence: "html" in any case is written as it stands (the
  // dialog's own filter is "*.HTML"), any other name gets ".html" as the dialog gives it.
  if (path.size() < 4 || Lower(path.substr(path.size() - 4)) != "html") path += ".html";
  if (!call.env.reports->WriteSystemReportHtml(path)) call.Fail(0, "WriteSystemReportHtml");
}

void OpenHelp(Call& call) {
  std::string address = registry::GetRegValue(reg::kHkeyLocalMachine, "Software\\Zenvolta\\Manager",
                                              kHelpAddressValue);
  if (address.empty()) address = kDefaultHelpAddress;
  const std::string lower = Lower(address);
  // Only web addresses reach the opener, and as one argument.
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
    call.Fail(0, "not a web address");
    return;
  }
  ui::Prompt& prompt = call.main().Prompt();
  const std::string title = call.main().ProgramTitle();
  const std::filesystem::path opener = OnPath(kUrlOpener);
  if (opener.empty()) {
    call.Fail(ENOENT, kUrlOpener);
    ShowNoBrowser(prompt, title, address);
    return;
  }
  const proc::SpawnResult started = proc::Spawn(opener, {address});
  if (started.pid < 0) {
    call.Fail(started.error, kUrlOpener);
    ShowNoBrowser(prompt, title, address);
    return;
  }
  // The opener ends at once with a failure when it finds no browser; one that is still running
  // after the watch has handed the address on and is left to end on its own. The watch
  // belongs to the main window, whose prompt it uses, so it ends with the window (with the
  // application where the window is no object of Qt's).
  constexpr int kWatchMs = 20000, kPollMs = 100;
  QObject* owner = dynamic_cast<QObject*>(&call.main());
  auto* watch = new QTimer(owner != nullptr ? owner : QCoreApplication::instance());
  auto waited = std::make_shared<int>(0);
  const pid_t pid = started.pid;
  QObject::connect(watch, &QTimer::timeout, [watch, waited, pid, &prompt, title, address] {
    const int code = proc::TryExitCode(pid);
    if (code == proc::kStillActive) {
      *waited += kPollMs;
      if (*waited < kWatchMs) return;
      proc::ReapWhenEnded(pid);
    } else if (code != 0) {
      ShowNoBrowser(prompt, title, address);
    }
    watch->stop();
    watch->deleteLater();
  });
  watch->start(kPollMs);
}

void StartUpdalink(Call& call) {
  const std::filesystem::path updater = call.ProgramFolder() / "Updalink";
  const proc::SpawnResult started = proc::Spawn(updater, {"ltx30", "fromParent"});
  if (started.pid < 0) {
    call.Fail(started.error, updater.string());  // the manager ends all the same
  } else {
    proc::ReapWhenEnded(started.pid);
  }
  call.main().EndApplication();
}

void ExitProgram(Call& call) {
  call.main().EndApplication();
}

}  // namespace commands
