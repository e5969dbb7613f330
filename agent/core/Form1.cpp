/*
 * Runs the agent after start-up: it parses the command line, collects the data, delivers it in the
 * form asked for and cleans up. LoadForm1 sets the NetworkOS value that Start tests, so it belongs
 * before Start. Start fills the state through GetInfo and, except for a web run, the custom
 * searches and software inventory, then hands over to the viewer or to Output. Standard exceptions
 * from these steps are caught in Start, logged with the current step and turned into exit code 1.
 * EndOfRun follows unless the viewer has taken over.
 */
#include "agent/core/Form1.h"

#include <exception>

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/CustomSearch.h"
#include "agent/collectors/GetInfo.h"
#include "agent/collectors/SoftInfo.h"
#include "agent/core/HardwareList.h"
#include "agent/core/Lumitax.h"
#include "agent/core/TextReport.h"
#include "agent/exchange/SaveInfo.h"
#include "agent/log/AgentLog.h"
#include "base/text/VbStrings.h"
#include "common/net/wsockbas.h"
#include "platform/netware/NetWare.h"

namespace agent {

namespace {

constexpr int kProgressSteps = 19;
constexpr int kErrorInvalidUseOfNull = 94;

void StartError(const std::string& step, int number, const std::string& description) {
  WriteAgentLog("Starterror/" + step + ":", static_cast<std::int16_t>(number), description);
}

int Output(AgentState& state, const CommandLine& cl) {
  const SaveInfoContext context = SaveContext(state);
  switch (cl.kind) {
    case RunKind::kServer: {
      std::string error;
      const SaveInfoResult r = SaveInfo(state, "", "", cl.argument, context, &error);
      if (r == SaveInfoResult::kBuildFailed) {
        StartError("TXTLagre", kErrorInvalidUseOfNull, "Invalid use of Null (" + error + ")");
      } else if (r == SaveInfoResult::kNotSent) {
        WriteAgentLog("Upload - the unit record did not reach " + cl.argument, 0, "");
      }
      // Only a completed upload counts as success here; a web or folder run succeeds with kSaved
      // instead.
      return r == SaveInfoResult::kSent ? 0 : 1;
    }
    case RunKind::kWeb:
    case RunKind::kFolder: {
      const std::string path =
          cl.kind == RunKind::kWeb ? (state.ProgramFolder / "lumitax.web").string() : "";
      const std::string folder = cl.kind == RunKind::kFolder ? cl.argument : "";
      std::string error;
      const SaveInfoResult r = SaveInfo(state, folder, path, "", context, &error);
      if (r == SaveInfoResult::kBuildFailed)
        StartError("TXTLagre", kErrorInvalidUseOfNull, "Invalid use of Null (" + error + ")");
      return r == SaveInfoResult::kSaved ? 0 : 1;
    }
    case RunKind::kText: {
      HardwareList list;
      LoadHWData(state, list);
      return LagreFil(state, list.rows(), "Fil", cl.argument) == 0 ? 0 : 1;
    }
    // Reached when an interactive run was given no windows; it has no output of its own, so the
    // run ends with 1.
    case RunKind::kInteractive:
      break;
  }
  return 1;
}

}  // namespace

namespace {

// The switches that a command line holds. A word (a run without blanks) that is a path of
// more than one part, as a folder or a report's path is, holds none: "/srv/web/inv" is a
// folder, not "/WEB". A report's path after "/TXT:" is such a word too; elsewhere each switch
// counts wherever it stands.
struct Switches {
  bool ip = false;       // "IP:", with or without the slash
  bool slashIp = false;  // "/IP:"
  bool web = false;
  bool txt = false;
};

// The search starts at the second character, so a leading slash alone makes no path: "/WEB" stays
// a switch, "/srv/web" does not. An empty word gives false.
bool IsPath(std::string_view word) { return word.find('/', 1) != std::string_view::npos; }

Switches FindSwitches(const std::string& upper) {
  Switches found;
  for (const std::string& whole : text::Split(upper, " ")) {
    std::string_view word = whole;
    if (word.starts_with("/TXT:")) {
      found.txt = true;
      word.remove_prefix(5);
      // The report's path is judged without its switch: "/TXT:/tmp/web/a.txt" leaves
      // "/TMP/WEB/A.TXT", which is skipped so that the "/WEB" in it does not count.
      if (IsPath(word)) continue;
    } else if (word.starts_with("/IP:")) {
      found.ip = found.slashIp = true;
      word.remove_prefix(4);
    } else if (IsPath(word)) {
      continue;
    }
    const auto holds = [word](std::string_view s) { return word.find(s) != word.npos; };
    found.ip = found.ip || holds("IP:");
    found.slashIp = found.slashIp || holds("/IP:");
    found.web = found.web || holds("/WEB");
    found.txt = found.txt || holds("/TXT:");
  }
  return found;
}

}  // namespace

CommandLine ParseCommandLine(const std::string& commandLine) {
  CommandLine cl;
  if (commandLine.empty()) return cl;
  const Switches found = FindSwitches(text::UCase(commandLine));
  cl.web = found.web;
  cl.folder = !found.slashIp && !found.web && !found.txt;
  if (found.ip) {
    cl.kind = RunKind::kServer;
    // Mid counts from 1, so 5 skips the four characters of "/IP:". The argument is cut from the
    // original line because the upper-cased copy would change the case of names and paths.
    cl.argument = text::Mid(commandLine, 5);
  } else if (cl.web) {
    cl.kind = RunKind::kWeb;
  } else if (found.txt) {
    cl.kind = RunKind::kText;
    cl.argument = text::Mid(commandLine, 6);
  } else {
    cl.kind = RunKind::kFolder;
    cl.argument = commandLine;
  }
  return cl;
}

SaveInfoContext SaveContext(AgentState& state, ui::Prompt* prompt, const std::string& title) {
  SaveInfoContext context;
  // Holds the state by reference, so the context must not outlive it; the lists are built only
  // when the function is called.
  context.buildSoftwareLists = [&state](std::string& files, std::string& installed) {
    BuildSoftwareLists(state, files, installed);
  };
  context.prompt = prompt;
  context.title = title;
  return context;
}

void LoadForm1(AgentState& state) {
  if (ProgressActive(state)) state.Form1.ProgressMax = kProgressSteps;
  state.Form1.NetworkOS = ReadAgentSetting(state, "NetworkOS", "NT");
}

void EndOfRun(AgentState& state) {
  // The agent's socket is closed before the socket layer it depends on is ended.
  state.CloseAgentSocket();
  wsock::EndWinsock();
}

int VisSkjerm(AgentState& state, RunWindows& windows) {
  ProgressStep(state, 121, kBar | kLog | kYield);
  std::string description;
  const int number = windows.ShowViewer(&description);
  if (number == 0) return 0;
  StatusFailure(state, number, description);
  return 1;
}

int Start(AgentState& state, RunWindows* windows) {
  const CommandLine cl = ParseCommandLine(state.CommandLine);
  // Declared outside the try so that the handler can name the step that failed. Failures in the
  // custom searches and the software inventory are logged under "GetInfo" too, since step does not
  // change there.
  std::string step = "Nwcalls";
  int code = 1;
  try {
    // Only the file-not-found result falls back to "NT"; other results keep "NW".
    if (state.Form1.NetworkOS == "NW" && netware::NWCallsInit() == netware::kErrorFileNotFound)
      state.Form1.NetworkOS = "NT";
    step = "GetInfo";
    DebugLog("Start - GetInfo");
    GetInfo(state);
    if (!cl.web) {
      DebugLog("Start - SoftInfo");
      ProgressStep(state, 122, kBar);
      RunCustomSearch(state);
      CollectSoftware(state);
    }
    if (cl.kind == RunKind::kInteractive && windows) {
      step = "Vis";
      code = VisSkjerm(state, *windows);
      if (code == 0) {
        windows->HideForm1();
        return 0;  // the run belongs to the viewer now
      }
      EndOfRun(state);
      return code;
    }
    step = "TXTLagre";
    DebugLog("Start - Save");
    code = Output(state, cl);
  } catch (const std::exception& e) {
    StartError(step, 0, e.what());
    code = 1;
  }
  EndOfRun(state);
  return code;
}

}  // namespace agent
