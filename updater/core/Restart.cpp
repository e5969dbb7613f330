#include "updater/core/Restart.h"

#include <cstdlib>

#include "platform/process/Spawn.h"
#include "updater/core/ProcessID.h"
#include "updater/core/Products.h"
#include "updater/core/UpdateRun.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/UpdaterView.h"

namespace updater {

void RestartPrograms(bool skipStart, bool dbCheck) {
  UpdaterState& s = State();
  StartStoppedServices(true);
  s.UpdateEntries.clear();
  const Product* p = ProductAt(s.ProductIndex);
  if (p && s.ProductIndex != 4) {
    const std::string file = LinuxFileName(p->programFile);
    const std::filesystem::path program = s.AppPath / file;
    // A program that is missing or cannot be started is skipped without a message.
    if (!skipStart && FindProcessByName(file) == 0) (void)proc::Spawn(program, {});
    if (s.ProductIndex == 1 && dbCheck && FindProcessByName(file) == 0)
      (void)proc::Spawn(program, {"/dbCheck"});
  }
  View().EndProgram(s.RunFailed ? 1 : 0);
  std::abort();  // a view's EndProgram does not come back
}

}  // namespace updater
