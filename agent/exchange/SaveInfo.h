#pragma once
// The end of every run: the unit record built from what the collectors found, written as the
// DAT file (or to a chosen path), or packed and sent to the server service.

#include <functional>
#include <string>

#include "agent/state/AgentState.h"

namespace ui {
class Prompt;
}

namespace agent {

struct SaveInfoContext {
  // The collectors' two software lists: first the file-scan list, then the installed programs.
  std::function<void(std::string& files, std::string& installed)> buildSoftwareLists;
  ui::Prompt* prompt = nullptr;  // the message of an interactive run
  std::string title;             // the agent's title, for that message
};

enum class SaveInfoResult {
  kNoIdentity,   // no identity value: nothing written, sent or shown
  kBuildFailed,  // a member could not be built (its name in *error); nothing written
  kSaved,        // the file was written and read back
  kNotSaved,     // the file could not be written; what was there stays
  kSent,         // the upload went out
  kNotSent,
};

// folder: where the DAT file goes; path: the file to write instead (folder empty); server: the
// server service, for the upload. An interactive run (empty command line) is told the path
// once the file is written and verified, or why it was not.
SaveInfoResult SaveInfo(AgentState& state, const std::string& folder, const std::string& path,
                        const std::string& server, const SaveInfoContext& context,
                        std::string* error = nullptr);

}  // namespace agent
