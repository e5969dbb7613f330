#pragma once
// The agent's global state: one object with the names the programs' modules give their
// variables, reached through State().

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dat/UnitRecord.h"
#include "common/dat/Variant.h"
#include "common/smbios/m_SMBiosBios.h"
#include "platform/com/WMIBrowser.h"
#include "platform/net/Sockets.h"

class QSocketNotifier;

namespace ui {
class KeyedList;
class Prompt;
}  // namespace ui

namespace agent {

class SnmpClient;
class SoftwareWindowView;

// Where the server exchange talks; only tests change these.
struct ExchangeSettings {
  std::uint16_t serverPort = 18088;  // the server service: settings requests and uploads
  std::uint16_t agentPort = 18089;   // the settings reply comes here
  int attemptWaitMs = 1000;          // between two settings requests
  int uploadSettleWaitMs = 2000;     // after the temporary DAT file is written
  int sendAttempts = 1800;           // a send that would block: attempts, and the wait between
  int sendWaitMs = 500;
};

// The WMI host record of the local PC, in the WMI browser's member order.
using WMIInfo = com::BasicWMIInfo<dat::Variant>;

// What the start window holds for the run, kept without a window.
struct StartWindow {
  std::string Label2;    // the status text
  std::string ShowLogo;  // "0" when an unattended run shows no progress
  int ProgressValue = 0;
  int ProgressMax = 0;
  std::string NetworkOS = "NT";
  std::int32_t ApiResult = 0;  // the last NetWare or volume call's result
  std::string OSFamily;        // "NT", "WIN95", "WIN98" or empty
  bool IsWin2000OrLater = false;
  std::string RegValueText;  // the last registry value read, a text keeping its NUL
  std::string FixedDrives;   // the fixed drives' roots run together ("C:D:"); never cleared
  bool Hidden = false;       // the software search hides the window before its disk search
  // The shown window follows the status text and the bar through this, when it is there.
  std::function<void()> Changed;
};

// The BIOS reader's module state: the dump it works on and what its search found.
struct BiosReaderState {
  std::string BiosDump;  // bytes, one character each
  std::string BiosModelText;
  std::string BiosSerialText;
  double CompanionWaitSeconds = 30;  // the wait for a companion program; only tests change it
};

// The software inventory's module state.
struct SoftInfoState {
  static constexpr std::size_t kTableSize = 256;
  struct Program {
    std::string DisplayName, DisplayVersion, InstallLocation, Publisher, ParentDisplayName,
        ReleaseType;
  };
  std::vector<std::string> ProgramNames;  // distinct file-name patterns, at most kTableSize
  std::vector<Program> Installed;         // at most kTableSize
  bool SearchRunning = false;
  // The interactive run's question box, result list and search window; none in other runs.
  ui::Prompt* Prompt = nullptr;
  ui::KeyedList* ListView2 = nullptr;
  SoftwareWindowView* Window = nullptr;
};

// What the software search window holds, kept without a window.
struct SoftwareWindow {
  bool Loaded = false;
  bool Visible = false;
  std::string Label1;                      // the folder being searched
  std::vector<std::string> lstFoundFiles;  // full paths, in the order found
};

struct AgentState {
  AgentState();
  ~AgentState();
  AgentState(const AgentState&) = delete;
  AgentState& operator=(const AgentState&) = delete;

  // The agent's one UDP socket (0 or -1: none): the settings exchange's listening socket, the
  // SNMP client's socket, and for the time of an upload the upload socket.
  net::SocketHandle AgentSocket = -1;
  // Read notifications of AgentSocket while it listens.
  std::unique_ptr<QSocketNotifier> AgentSocketNotifier;
  // The settings reply, marker included; empty until one is taken.
  std::string ReplyText;

  // The agent's own folder, where the settings files are written.
  std::filesystem::path ProgramFolder;
  ExchangeSettings Exchange;
  // The agent's SNMP client, which takes the answers that reach AgentSocket; none by default.
  SnmpClient* Snmp = nullptr;

  // Settings exchange bookkeeping: a reply is taken only while a fetch runs, only from where
  // the last request went, and only once.
  bool FetchRunning = false;
  std::uint32_t RequestAddress = 0;
  bool InReceiveHandler = false;

  // The program's file name without extension, which names its settings file.
  std::string ProgramName = "lumitax";
  // The command line, argv[1..] joined with blanks.
  std::string CommandLine;
  StartWindow Form1;
  // The collectors' results: the information array (indices 0 to 255), the local SNMP values in
  // the SNMP host record's layout (MonitorEDID unused), the local WMI values, and whether the
  // local SNMP agent and WMI answered.
  std::array<dat::Variant, 256> Info;
  dat::UnitRecord AgentFields;
  WMIInfo LocalWMIInfo;
  bool SnmpAgentAnswered = false;
  bool WmiAnswered = false;
  // The system's standard beep (the custom registry search sounds it); empty: the terminal's
  // bell when standard error is one.
  std::function<void()> Beep;
  BiosReaderState Kovrinde;
  SoftInfoState SoftInfo;
  SoftwareWindow Form5;
  // The agent's SMBIOS walker, whose table and version the unit record reads.
  smbios::SMBiosDecoder SMBios;
  // Steps of the collector run that failed, "step: what", in the order they failed.
  std::vector<std::string> CollectorErrors;

  // Closes AgentSocket (ignoring the result) and sets it to -1.
  void CloseAgentSocket();
};

// The agent's state.
AgentState& State();

}  // namespace agent
