#pragma once
// The updater's values kept while it runs, with the names the window, the list and the run
// share, reached through State().

#include "updater/core/ProgressBar.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace updater {

class UpdaterView;

struct UpdaterState {
  bool QuietMode = false;
  bool FromParent = false;
  bool SelfUpdated = false;
  int ProductIndex = 0;
  int ConnectionType = 0;
  std::string ProxyAddress;
  // The list lines to fetch, each the line's index as text (the text is its own key).
  std::vector<std::string> UpdateEntries;
  std::vector<std::string> UpdateLines;
  int UpdateLineCount = -1;
  bool UpdatesFound = false;
  double UpdateTotalBytes = 0;
  // The last list failed its signature (or came back incomplete): it reads as empty.
  bool ListRejected = false;

  ProgressBar ProgressBar1;  // the file being fetched
  ProgressBar ProgressBar2;  // the whole run

  // The service states before the run (0 for products 2 to 4), and the services the run stopped
  // and has not started again, in the order server, import, web agent.
  int ServerState = 0;
  int ImportState = 0;
  int WebAgentState = 0;
  std::vector<std::string> StoppedServices;
  // A row of the run failed: the run ends with the failure text and the program with 1.
  bool RunFailed = false;

  std::vector<std::string> Arguments;  // argv[1..], for the second updater
  std::string CommandLine;             // the arguments joined by single blanks
  std::filesystem::path AppPath;       // the updater's own folder
  std::string UpdateHost;              // "host[:port]"; empty: no server
  std::string UpdatePublicKey;         // PEM text of the list's Ed25519 key
  UpdaterView* View = nullptr;
};

UpdaterState& State();

// The view of the state; a view that shows nothing when none is set.
UpdaterView& View();

// Reads UpdateHost and UpdatePublicKey of the machine's key Software\Zenvolta\Updalink.
void ReadMachineSettings();

// Waits that only tests shorten: the pause before a run looks at programs (2000 ms), the HTTP
// connect and idle time-outs, the grace given to a program asked to end.
struct Waits {
  std::chrono::milliseconds startPause{2000};
  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds idleTimeout{30000};
  std::chrono::milliseconds endGrace{5000};
};
Waits CurrentWaits();

// Waits with the window's messages running.
void WaitWithYield(std::chrono::milliseconds wait);

inline constexpr const char* kUpdaterKey = "Software\\Zenvolta\\Updalink";

}  // namespace updater
