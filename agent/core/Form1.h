#pragma once
// The run after start-up: the collectors, then the output the command line asks for (upload to
// the server service, the web file, the text report or the DAT file in a folder), then the
// clean-up. Kept without the start window, whose state lives in AgentState::Form1.

#include <string>

#include "agent/core/RunWindows.h"
#include "agent/exchange/SaveInfo.h"
#include "agent/state/AgentState.h"

namespace agent {

// What the command line asks for. Each switch counts wherever it stands in the upper-cased
// text, except inside a path (a folder, or the report's path after "/TXT:"), and its argument
// is the text after the switch's own length (so it works only at the start, with nothing
// after it). The output is chosen by "IP:", then "/WEB", then "/TXT:"; a line with none of
// "/IP:", "/WEB" and "/TXT:" is a folder.
enum class RunKind { kInteractive, kServer, kWeb, kText, kFolder };

struct CommandLine {
  RunKind kind = RunKind::kInteractive;
  std::string argument;  // the server, the report's path or the folder; empty otherwise
  bool web = false;     // "/WEB" anywhere: no custom searches, no software inventory
  bool folder = false;  // the whole line is a folder to check and take the settings from
};

CommandLine ParseCommandLine(const std::string& commandLine);

// What every save of the run's record hands SaveInfo: the collectors' software lists, and for
// an interactive run the prompt and title of its message.
SaveInfoContext SaveContext(AgentState& state, ui::Prompt* prompt = nullptr,
                            const std::string& title = "");

// The start window's load: the progress bar's range and the network client setting.
void LoadForm1(AgentState& state);

// Carries out the run. The exit code: 0 when the record (or the report) was delivered, or the
// viewer of an interactive run is shown; 1 when the run failed (every failure has its line in
// the agent log).
int Start(AgentState& state, RunWindows* windows = nullptr);

// The hand-over to the result viewer: its status text, then the viewer. 0, or 1 after the
// failure's line when it cannot be shown.
int VisSkjerm(AgentState& state, RunWindows& windows);

// Closes the agent's sockets and ends the use of the socket layer; failures are ignored.
void EndOfRun(AgentState& state);

}  // namespace agent
