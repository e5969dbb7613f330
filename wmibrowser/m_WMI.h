#pragma once
// The WMI browser's module state and connection: one set per thread, shared by every control
// object of that thread. A host operation clears the record, releases the connections, yields,
// connects quietly, runs its collector and releases the connections again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/WMIBrowser.h"
#include "platform/net/Sockets.h"
#include "platform/wmi/Services.h"

namespace ui {
class Prompt;
}

namespace wmibrowser {

// Settings that only tests change.
struct WmiSettings {
  int probeWaitMs = 3000;  // the probe of port 135 gives up after this
};
WmiSettings& Settings();

// The logon window: it reads and writes the module's host, user, password and LogonCancelled.
class LogonDialog {
 public:
  virtual ~LogonDialog() = default;
  virtual void ShowModal() = 0;
};
using LogonDialogFactory = std::function<std::unique_ptr<LogonDialog>()>;

struct WmiModule {
  std::shared_ptr<wmi::Services> CimService;
  std::shared_ptr<wmi::Services> WmiService;
  std::shared_ptr<wmi::StdRegProv> RegProvider;
  std::string host;
  std::string user;
  std::string password;
  bool LogonCancelled = false;
  bool apDebug = false;
  com::WMIInfo HostInfo;
  // Where the interactive connect shows its window and its message box; none: nothing is shown
  // and a refused logon counts as cancelled.
  LogonDialogFactory logonDialog;
  ui::Prompt* prompt = nullptr;
  int controls = 0;  // the thread's live control objects
  // The probe's socket while it is open; -1 none.
  net::SocketHandle ProbeSocket = net::kInvalidSocket;
  int winsockStarts = 0;  // one per live control
};

// The state of the calling thread.
WmiModule& Module();

// Overwrites the password's characters before it is dropped.
inline void WipeText(std::string& text) {
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = '\0';
  text.clear();
}

void ReleaseConnections();
// Every variant member the empty text, SystemStatus 0.
void ClearWMIInfo();
void RaiseSystemStatus(std::int16_t level);
// True when a TCP connection to port 135 of the host (empty: 127.0.0.1) could be made; like
// any socket call it fails while the thread's controls hold no Winsock start.
bool ProbeWMIPort(std::string host);
// A control's Winsock start, and its end: the last one closes the probe's socket, when one is
// open, and ends Winsock.
void StartControlWinsock();
void ShutdownWinsock();
// Opens the CIM, WMI and registry connections; see the module's description of the roads.
bool ConnectWMI(std::string& host, std::string& user, std::string& password, bool& quiet);
// The road of every host operation: release the connections, yield once, connect quietly to
// the host (copies of host and user; the password by reference), run the work while connected
// and release once. A failed connection has released everything itself and runs no work.
bool RunHostOperation(const std::string& hostName, const std::string& userName,
                      std::string& passWord, const std::function<void()>& work);

}  // namespace wmibrowser
