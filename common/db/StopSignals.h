#pragma once
// For a window-less program: SIGTERM, SIGINT and SIGHUP ask every database pass to end at its
// next row (jet::RequestStop); the program then ends its run as after its last step.

namespace db {

void StopPassesOnSignals();

}  // namespace db
