#pragma once
// The manager's entry procedure. For now only the database check works: "/dbCheck" anywhere in
// the command line (exactly this case) upgrades the databases named by LastFile and DBFile and
// ends without a window.

#include <string>

namespace db {
class DbShell;
}

namespace manager {

// The keys of the settings, formed from the program file's name.
std::string ManagerKey(const std::string& programName);
std::string ImportServerKey(const std::string& programName);

// Upgrades the file of LastFile (current user) and then of DBFile (machine); a missing or empty
// value is skipped.
void DatabaseCheck(const std::string& programName, db::DbShell& shell);

// The command line is argv[1..] joined with single blanks. The process's exit code.
int Main(int argc, char** argv);

}  // namespace manager
