/*
 * Keeps one WMI state for each thread and opens and releases its three connections.
 * RunHostOperation is the quiet way in: it calls ConnectWMI, runs the caller's work on the open
 * connections and releases them. ConnectWMI first probes port 135, then connects with the thread's
 * own identity or with given credentials, and may ask for a logon. Winsock starts are counted, and
 * the probe reports failure for another host while Winsock is not started.
 */
#include "wmibrowser/m_WMI.h"

#include "common/net/wsockbas.h"
#include "common/ui/Prompt.h"
#include "platform/wmi/HResult.h"

namespace wmibrowser {
namespace {

constexpr const char* kLocalCim = "WinMgmts:";
constexpr const char* kLocalWmi = "WinMgmts:\\\\127.0.0.1\\root\\WMI";
constexpr const char* kLocalReg = "WinMgmts:\\\\127.0.0.1\\root\\default:StdRegProv";

// A refusal can arrive as the Win32 or as the WMI error number, and both lead to the logon window.
bool IsAccessRefused(wmi::HResult hr) {
  return hr == wmi::kWin32AccessDenied || hr == wmi::kAccessDenied;
}

// The slot is written only on success, so after a failure it still reads as not connected.
wmi::Error FetchServices(const std::string& moniker, std::shared_ptr<wmi::Services>* slot) {
  wmi::Connection c;
  wmi::Error e = wmi::GetObject(moniker, &c);
  if (e.ok()) *slot = c.services;
  return e;
}

wmi::Error FetchRegistry(const std::string& moniker, std::shared_ptr<wmi::StdRegProv>* slot) {
  wmi::Connection c;
  wmi::Error e = wmi::GetObject(moniker, &c);
  if (e.ok()) e = c.services->GetStdRegProv(slot);
  return e;
}

// The three local monikers, each connection still unset.
wmi::Error FetchLocal(WmiModule& m) {
  wmi::Error e;
  if (!m.CimService && !(e = FetchServices(kLocalCim, &m.CimService)).ok()) return e;
  if (!m.WmiService && !(e = FetchServices(kLocalWmi, &m.WmiService)).ok()) return e;
  if (!m.RegProvider && !(e = FetchRegistry(kLocalReg, &m.RegProvider)).ok()) return e;
  return e;
}

}  // namespace

WmiSettings& Settings() {
  static WmiSettings settings;
  return settings;
}

WmiModule& Module() {
  // Each thread has its own copy, so connections and records made on one thread are not seen on
  // another.
  thread_local WmiModule module;
  return module;
}

void ReleaseConnections() {
  WmiModule& m = Module();
  m.CimService.reset();
  m.WmiService.reset();
  m.RegProvider.reset();
}

void ClearWMIInfo() {
  WmiModule& m = Module();
  // Members become empty text, not unset values, which gives the summary's appending a clean
  // start.
  m.HostInfo.ForEachMember([](const char*, wmi::Value& v) { v = wmi::Value(std::string()); });
  m.HostInfo.SystemStatus = 0;
}

void RaiseSystemStatus(std::int16_t level) {
  WmiModule& m = Module();
  // The status only rises: after 2, a call with 1 changes nothing. ClearWMIInfo is what brings it
  // back to 0.
  if (level > m.HostInfo.SystemStatus) m.HostInfo.SystemStatus = level;
}

bool ProbeWMIPort(std::string host) {
  if (host.empty()) host = "127.0.0.1";
  // Nothing listens on port 135 of this machine: the layer answers for it.
  if (wmi::AnswersPortProbe(host)) return true;
  if (!wsock::WinsockStarted()) {
    net::SetLastError(10093);  // WSANOTINITIALISED
    return false;
  }
  WmiModule& m = Module();
  std::string peer;
  m.ProbeSocket = wsock::ConnectSock(host, 135, peer, Settings().probeWaitMs);
  const bool open = m.ProbeSocket != net::kInvalidSocket;
  wsock::LetEventsRun();
  // Closed at once; the handle is not kept, so that no later close can hit a reused number.
  if (open) net::CloseSocket(m.ProbeSocket);
  m.ProbeSocket = net::kInvalidSocket;
  wsock::LetEventsRun();
  return open;
}

void StartControlWinsock() {
  std::string description = "zvWMIBrowser";
  // Only a start that succeeded is counted, as ShutdownWinsock counts down from this number.
  if (wsock::StartWinsock(description)) ++Module().winsockStarts;
}

void ShutdownWinsock() {
  WmiModule& m = Module();
  // With two starts the first call only lowers the count to 1 and returns; the second reaches 0
  // and goes on to end Winsock.
  if (m.winsockStarts > 0 && --m.winsockStarts > 0) return;
  m.winsockStarts = 0;
  if (m.ProbeSocket != net::kInvalidSocket) {
    (void)net::Shutdown(m.ProbeSocket, 1);  // the close below ends it either way
    net::CloseSocket(m.ProbeSocket);
  }
  wsock::EndWinsock();
  m.ProbeSocket = net::kInvalidSocket;
}

// Returns true with all three connections set. A refused logon can lead to another round of the
// loop, and the other failures end with nothing connected.
bool ConnectWMI(std::string& host, std::string& user, std::string& password, bool& quiet) {
  WmiModule& m = Module();
  ReleaseConnections();
  for (;;) {
    if (!ProbeWMIPort(host)) return false;
    // A bare user name is taken as an account of the target: admin on server1 becomes
    // server1\admin. The backslash test also keeps a later round from adding the host twice.
    if (!user.empty() && user.find('\\') == std::string::npos && host != "localhost" &&
        host != "127.0.0.1") {
      user = host + "\\" + user;
    }
    wmi::Error e;
    // Without a host, or without both user and password, the monikers connect as the current
    // identity. Otherwise each namespace is opened with the credentials given.
    if (host.empty() || (user.empty() && password.empty())) {
      if (host.empty()) {
        m.host = "127.0.0.1";
        e = FetchLocal(m);
      } else {
        const std::string at = "WinMgmts:\\\\" + host;
        if (!m.CimService) e = FetchServices(at, &m.CimService);
        if (e.ok() && !m.WmiService) e = FetchServices(at + "\\root\\WMI", &m.WmiService);
        if (e.ok() && !m.RegProvider) {
          e = FetchRegistry(at + "\\root\\default:StdRegProv", &m.RegProvider);
        }
      }
    } else {
      wmi::Connection c;
      if (!m.CimService) {
        e = wmi::ConnectServer(host, "root\\CIMV2", user, password, &c);
        if (e.ok()) m.CimService = c.services;
      }
      if (e.ok() && !m.WmiService) {
        e = wmi::ConnectServer(host, "root\\WMI", user, password, &c);
        if (e.ok()) m.WmiService = c.services;
      }
      if (e.ok() && !m.RegProvider) {
        e = wmi::ConnectServer(host, "root\\default:StdRegProv", user, password, &c);
        if (e.ok()) e = c.services->GetStdRegProv(&m.RegProvider);
      }
    }
    if (e.ok()) return true;

    // WMI does not accept explicit credentials for a connection to the same machine.
    if (e.number == wmi::kLocalCredentials) {
      // Credentials for this machine: its own identity through the local monikers.
      if (FetchLocal(m).ok()) return true;
      ReleaseConnections();
      return false;
    }
    if (IsAccessRefused(e.number)) {
      if (!quiet) {
        std::unique_ptr<LogonDialog> dialog = m.logonDialog ? m.logonDialog() : nullptr;
        if (dialog) {
          dialog->ShowModal();
        } else {
          m.LogonCancelled = true;
        }
        // The window writes to the module's texts, so the next round sees new entries only if the
        // caller passed those same strings as arguments.
        if (!m.LogonCancelled) continue;
      }
    } else if (!quiet && m.prompt) {
      m.prompt->MsgBox("WMI Connect error " + std::to_string(e.number) + "\r\n" + e.description,
                       ui::kVbCritical, "");
    }
    ReleaseConnections();
    return false;
  }
}

bool RunHostOperation(const std::string& hostName, const std::string& userName,
                      std::string& passWord, const std::function<void()>& work) {
  ReleaseConnections();
  wsock::LetEventsRun();
  std::string host = hostName, user = userName;
  // Quiet means that a refused logon or an error only returns false, with no window or message.
  bool quiet = true;
  if (!ConnectWMI(host, user, passWord, quiet)) return false;
  work();
  ReleaseConnections();
  return true;
}

}  // namespace wmibrowser
