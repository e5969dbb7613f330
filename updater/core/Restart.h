#pragma once
// Every way out of the updater: the services the run left stopped started, the product's
// program started again when it is not running, and the end.

namespace updater {

// The exit code is 1 after a run that failed, else 0.
[[noreturn]] void RestartPrograms(bool skipStart, bool dbCheck);

}  // namespace updater
