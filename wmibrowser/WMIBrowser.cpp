#include "wmibrowser/WMIBrowser.h"

#include "wmibrowser/m_WMI.h"

namespace wmibrowser {

WMIBrowser::WMIBrowser() {
  WmiModule& m = Module();
  ++m.controls;
  StartControlWinsock();
  // The default host: the local computer's name as WMI reports it; the last one stays. Only
  // while the thread has none, so that a second control keeps the first one's host.
  wmi::Connection c;
  if (m.host.empty() && wmi::GetObject("winmgmts:", &c).ok()) {
    std::vector<wmi::Object> systems;
    if (c.services->InstancesOf("Win32_ComputerSystem", &systems).ok()) {
      for (const wmi::Object& o : systems) m.host = o.Get("Name").ToText();
    }
  }
}

WMIBrowser::~WMIBrowser() {
  WmiModule& m = Module();
  ReleaseConnections();
  ShutdownWinsock();
  // The thread's last control takes the credentials with it.
  if (--m.controls <= 0) {
    m.controls = 0;
    WipeText(m.password);
  }
}

std::string WMIBrowser::host() const {
  return Module().host;
}
void WMIBrowser::SetHost(const std::string& value) {
  Module().host = value;
}
std::string WMIBrowser::User() const {
  return Module().user;
}
void WMIBrowser::SetUser(const std::string& value) {
  Module().user = value;
}
std::string WMIBrowser::UserPassword() const {
  return Module().password;
}
void WMIBrowser::SetUserPassword(const std::string& value) {
  WipeText(Module().password);
  Module().password = value;
}
bool WMIBrowser::apDebug() const {
  return Module().apDebug;
}
void WMIBrowser::SetapDebug(bool value) {
  Module().apDebug = value;
}

void WMIBrowser::Connect() {
  core_.Connect();
}

void WMIBrowser::Clear() {
  core_.Clear();
}

com::WMIInfo WMIBrowser::GetHostWMIInfo(const std::string& hostName, const std::string& userName,
                                        std::string& passWord, bool& getRes) {
  return core_.GetHostWMIInfo(hostName, userName, passWord, getRes);
}

wmi::Value WMIBrowser::GetHostWMIValue(const std::string& hostName, const std::string& userName,
                                       std::string& passWord, bool& getRes, std::string& cimString,
                                       std::string& mData) {
  return core_.GetHostWMIValue(hostName, userName, passWord, getRes, cimString, mData);
}

std::int16_t WMIBrowser::GetHostSystemStatus(const std::string& hostName,
                                             const std::string& userName, std::string& passWord,
                                             bool& getRes) {
  return core_.GetHostSystemStatus(hostName, userName, passWord, getRes);
}

std::string WMIBrowser::GetEDIDData(std::string& strMonitor, std::string& strEDID) {
  return core_.GetEDIDData(strMonitor, strEDID);
}

std::string WMIBrowser::GetInstalledSoftware(const std::string& hostName,
                                             const std::string& userName, std::string& passWord,
                                             bool& getRes) {
  return core_.GetInstalledSoftware(hostName, userName, passWord, getRes);
}

}  // namespace wmibrowser
