#include "agent/core/Lumitax.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/GetInfo.h"
#include "agent/core/Form1.h"
#include "agent/exchange/ServerExchange.h"
#include "agent/log/AgentLog.h"
#include "base/text/VbStrings.h"
#include "common/controls/m_zvControl.h"
#include "common/net/wsockbas.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/text/VbFormat.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace agent {

namespace {

constexpr const char* kBadFolderText = "Feil kommando parameter. Sjekk banen!";
constexpr std::size_t kMaxSettingsFile = 16 << 20;

// A failure of start-up, written only in debug runs.
void DebugFailure(const AgentState& state, int number, const std::string& description) {
  if (DebugOption == "1") StatusFailure(state, number, description);
}

// A message that a window would have shown: nobody may be there to see it, so it goes to the
// agent log, and to standard error for whoever started the agent.
void Tell(const std::string& message) {
  WriteAgentLog(message, 0, "");
  std::cerr << "lumitax: " << message << std::endl;
}

// Reads a regular file, never through a link; false with errno when it cannot.
bool ReadRegular(const std::filesystem::path& file, std::string* bytes) {
  return fsys::ReadRegularFile(file, kMaxSettingsFile, bytes, /*followLinks=*/false);
}

}  // namespace

void StatusFailure(const AgentState& state, int number, const std::string& description) {
  WriteAgentLog("   " + LogDateText() + " " + state.Form1.Label2, static_cast<std::int16_t>(number),
                description);
}

std::int64_t StartDelayMs(const std::string& setting) {
  const double ms =
      std::nearbyint(text::Val(setting) * 1000.0);  // the default mode: halves to even
  // A count that does not fit a signed 32-bit number fails its conversion: no wait.
  if (!(ms > 0) || ms > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return 0;
  return static_cast<std::int64_t>(ms);
}

void TakeOverSettingsFiles(AgentState& state, const std::string& folder) {
  if (text::UCase(folder + "/LUMITAX.INI") ==
      text::UCase(state.ProgramFolder.string() + "/LUMITAX.INI"))
    return;
  for (const char* name : {"LUMITAX.INI", "SOFTINFO.INI", "KOVRINDE.LTX"}) {
    const std::filesystem::path source = fsys::FindNoCase(folder, name);
    std::string bytes;
    if (source.empty()) {
      DebugFailure(state, 53, "File not found: " + (std::filesystem::path(folder) / name).string());
    } else if (!ReadRegular(source, &bytes)) {
      DebugFailure(state, 75, "Path/File access error: " + source.string());
    } else {
      std::filesystem::path target = fsys::FindNoCase(state.ProgramFolder, name);
      if (target.empty()) target = state.ProgramFolder / name;
      if (fsys::WriteFileAtomic(target, bytes) != 0)
        DebugFailure(state, 75, "Path/File access error: " + target.string());
    }
    wsock::LetEventsRun();
  }
}

InstanceLock::InstanceLock() {
  const std::filesystem::path folder = fsys::PrivateTempFolder();
  if (folder.empty()) return;  // no private folder: nothing to share a lock through
  fd_ = open((folder / "lumitax.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

int Main(AgentState& state, const std::vector<std::string>& args, RunWindows* windows) {
  state.CommandLine = text::Join(args, " ");
  InstanceLock lock;
  if (!lock.held()) return 0;  // another instance runs: end at once, silently

  if (ReadAgentSetting(state, "Debug") == "1") {
    DebugOption = "1";
    WriteAgentLog("Starter Lumitax agent med debug option", 1, " " + LogDateText());
  }

  const CommandLine cl = ParseCommandLine(state.CommandLine);
  if (cl.kind == RunKind::kInteractive) {
    if (!windows) {
      Tell(strings::LoadResString(strings::kAgent, 1020));
      return 1;
    }
    controls::InstallControl("zvControl1.ocx");  // the viewer's drawn controls
  }
  if (cl.folder) {
    const std::string& folder = state.CommandLine;
    wsock::LetEventsRun();
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
      if (windows) {
        windows->ErrorMSG(kBadFolderText);
      } else {
        Tell(std::string(kBadFolderText).append(" (").append(folder).append(")"));
      }
      return 1;
    }
    TakeOverSettingsFiles(state, folder);
  }

  // An interactive run starts at once.
  const std::int64_t delay =
      state.CommandLine.empty() ? 0 : StartDelayMs(ReadAgentSetting(state, "StartDelay"));
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));

  const bool showLogo = ReadAgentSetting(state, "Logo", "0") != "0";
  if (windows) {
    windows->LoadForm1(cl.kind == RunKind::kInteractive || (showLogo && !cl.web));
  } else {
    LoadForm1(state);
  }
  ProgressStep(state, 124, kLog);
  wsock::LetEventsRun();
  if (!showLogo) state.Form1.ShowLogo = "0";

  if (cl.kind == RunKind::kServer) {
    ProgressStep(state, 125, kLog);
    std::string description;
    // Its result is not used: sockets work without it, and the exchange logs its own failures.
    (void)wsock::StartWinsock(description);
    GetINIFiles(state, cl.argument);
    FetchServerConfig(state, cl.argument);
  }
  return Start(state, windows);
}

}  // namespace agent
