#pragma once
// The tools page, the message window and the about and news windows, registered with what they
// need of the main window.

#include <filesystem>

#include "platform/ctlhost/Form.h"

namespace manager {

class MDIForm1;

void RegisterToolsWindows(ctlhost::FormRegistry& forms, MDIForm1& main,
                          const std::filesystem::path& programFolder);

}  // namespace manager
