#pragma once
// The script that runs a command on an X server of its own, for tests that drive a whole
// program: sh own-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS]. Xvfb picks a free display
// number itself, so two runs of the suite never meet on one.

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace testsupport {

inline std::filesystem::path OwnDisplayScript() {
  return SourceDir() / "tests/support/own-display.sh";
}

}  // namespace testsupport
