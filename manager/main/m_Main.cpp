/*
 * Chooses between the database check and the window program by the command line. The check is
 * tested first, so it works without a display; its questions go through a terminal prompt and a
 * headless shell.
 */
#include "manager/main/m_Main.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/db/DbShell.h"
#include "common/db/m_DB.h"
#include "common/registry/Registry.h"

namespace manager {
namespace {

// Uses the running file's name, since the settings key is formed from it; "manager" stands in when
// the link cannot be read.
std::string ProgramName() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("manager") : exe.stem().string();
}

}  // namespace

void DatabaseCheck(const std::string& programName, db::DbShell& shell) {
  std::string last =
      registry::GetRegValue(reg::kHkeyCurrentUser, ManagerKey(programName), "LastFile");
  // No to an upgrade or a repair ends the program: the next file is not asked about.
  if (!last.empty() && db::UpgradeDatabase(last, shell) == db::UpgradeResult::kRefused) return;
  // Reached also when LastFile is empty or its upgrade ended in anything but a refusal.
  std::string import =
      registry::GetRegValue(reg::kHkeyLocalMachine, registry::kImportServerKey, "DBFile");
  if (!import.empty()) db::UpgradeDatabase(import, shell);
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int Main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  // A plain substring search: "/dbCheckAll" matches too, "/dbcheck" does not.
  if (commandLine.find("/dbCheck") != std::string::npos) {
    // Questions go to the terminal, or take No when nobody can answer.
    ui::TerminalPrompt prompt(
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    db::HeadlessShell shell(prompt);
    DatabaseCheck(ProgramName(), shell);
    // The exit code is 0 even after a refusal, as DatabaseCheck returns no result.
    return 0;
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "The manager needs a display (DISPLAY, WAYLAND_DISPLAY or "
                 "QT_QPA_PLATFORM); only \"/dbCheck\" runs without one.\n");
    return 1;
  }
  return RunWindowProgram(argc, argv);
}

}  // namespace manager
