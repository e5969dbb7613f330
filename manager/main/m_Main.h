#pragma once
// The manager's entry procedure: "/dbCheck" anywhere in the command line (exactly this case)
// upgrades the databases named by LastFile and DBFile and ends without a window; any other
// command line needs a display and starts the window program.

#include <string>

#include "manager/main/StartupChecks.h"

namespace db {
class DbShell;
}

namespace manager {

// Upgrades the file of LastFile (current user) and then of DBFile (machine); a missing or empty
// value is skipped. A refused upgrade or repair of the first ends the check there.
void DatabaseCheck(const std::string& programName, db::DbShell& shell);

// Whether DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set (not empty).
bool HasDisplay();

// The window program: the splash, then the main window and its message loop.
int RunWindowProgram(int argc, char** argv);

// The command line is argv[1..] joined with single blanks. The process's exit code.
int Main(int argc, char** argv);

}  // namespace manager
