#pragma once
// The running manager's forms: every window of the program registered by name with what it
// needs of the main window, and the main window's commands handed to the dispatcher. The
// window program and the tests that walk the real main window share it.

#include <filesystem>
#include <memory>
#include <string>

#include "manager/commands/Commands.h"
#include "manager/commands/Forms.h"

namespace ctlhost {
class FormRegistry;
}

namespace manager {

class MDIForm1;

struct WiringOptions {
  std::filesystem::path program;  // the running program file
  std::filesystem::path folder;   // the program's folder
  std::string uiFontName;
};

// What the wired commands share for as long as the main window lives: the manager's globals
// SWCacheOn and EditGroupKey, the dispatcher's environment and the report writers.
struct MainWiring {
  bool swCacheOn = false;
  std::string editGroupKey;
  commands::CommandEnv env;
  std::unique_ptr<commands::ReportServices> reports;
};

std::unique_ptr<MainWiring> WireMainWindow(ctlhost::FormRegistry& forms, MDIForm1& main,
                                           const WiringOptions& options);

}  // namespace manager
