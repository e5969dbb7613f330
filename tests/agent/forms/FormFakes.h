#pragma once
// Fakes of what the agent's windows are given: a scripted save dialog, and browser controls
// that count their calls and can run a step inside them.

#include <functional>
#include <optional>
#include <string>

#include "agent/forms/ComDlg32.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "snmpbrowser/Record.h"

namespace formfakes {

// A save dialog that answers as scripted and keeps what it was asked.
class ScriptedSaveDialog : public agentforms::SaveDialog {
 public:
  explicit ScriptedSaveDialog(agentforms::SaveDialogAnswer answer) : answer_(std::move(answer)) {}
  agentforms::SaveDialogAnswer Show(const agentforms::SaveDialogRequest& request) override {
    asked = request;
    ++shown;
    return answer_;
  }
  agentforms::SaveDialogRequest asked;
  int shown = 0;

 private:
  agentforms::SaveDialogAnswer answer_;
};

// What the fakes report to the test, which outlives them.
struct Calls {
  int addHost = 0, connect = 0;
  std::string host, community;
  bool snmpAlive = false, wmiAlive = false;
  std::function<void()> during;  // runs inside AddHost and Connect
};

class FakeSnmp : public com::SNMPBrowser {
 public:
  explicit FakeSnmp(Calls& calls) : calls_(calls) { calls_.snmpAlive = true; }
  ~FakeSnmp() override { calls_.snmpAlive = false; }
  void AddHost(const std::string& host, const std::string& community, bool& answered) override {
    ++calls_.addHost;
    calls_.host = host;
    calls_.community = community;
    if (calls_.during) calls_.during();
    answered = calls_.snmpAlive;
  }
  void Broadcast(const std::string&) override {}
  void AddHostObject(const std::string&, const std::string&) override {}
  snmpbrowser::Record GetHostSNMPInfo(const std::string&, const std::string&, bool& r) override {
    r = false;
    return {};
  }
  std::optional<std::string> GetSingleSNMPValue(const std::string&, const std::string&,
                                                const std::string&) override {
    return {};
  }
  std::optional<std::int16_t> GetSNMPSystemState(std::int16_t, const std::string&,
                                                 const std::string&, bool& r) override {
    r = false;
    return {};
  }
  void Clear() override {}
  void AddTreeview(std::string&, std::string&, std::string&, std::string&, std::string&) override {}
  std::string GetDataFile() override { return {}; }
  snmpbrowser::Record GetSNMPRecord() override { return {}; }
  void SaveToFile() override {}
  void OpenFile(std::string&) override {}
  bool DebugOpt() const override { return false; }
  void SetDebugOpt(bool) override {}
  bool DetailView() const override { return detail; }
  void SetDetailView(bool v) override { detail = v; }
  std::string AddOid() const override { return {}; }
  void SetAddOid(const std::string&) override {}
  bool DisableRefreshView() const override { return false; }
  void SetDisableRefreshView(bool) override {}
  int BorderStyle() const override { return border; }
  void SetBorderStyle(int v) override { border = v; }
  int Appearance() const override { return 1; }
  void SetAppearance(int) override {}
  QWidget* Widget(QWidget*) override { return nullptr; }
  bool detail = true;
  int border = 1;

 private:
  Calls& calls_;
};

class FakeWmi : public com::WMIBrowser {
 public:
  explicit FakeWmi(Calls& calls) : calls_(calls) { calls_.wmiAlive = true; }
  ~FakeWmi() override { calls_.wmiAlive = false; }
  std::string host() const override { return host_; }
  void SetHost(const std::string& v) override { host_ = v; }
  void Connect() override {
    ++calls_.connect;
    calls_.host = host_;
    if (calls_.during) calls_.during();
  }
  std::string User() const override { return {}; }
  void SetUser(const std::string&) override {}
  std::string UserPassword() const override { return {}; }
  void SetUserPassword(const std::string&) override {}
  void Clear() override {}
  bool apDebug() const override { return false; }
  void SetapDebug(bool) override {}
  com::WMIInfo GetHostWMIInfo(const std::string&, const std::string&, std::string&,
                              bool& r) override {
    r = false;
    return {};
  }
  wmi::Value GetHostWMIValue(const std::string&, const std::string&, std::string&, bool& r,
                             std::string&, std::string&) override {
    r = false;
    return {};
  }
  std::int16_t GetHostSystemStatus(const std::string&, const std::string&, std::string&,
                                   bool& r) override {
    r = false;
    return 0;
  }
  int BorderStyle() const override { return border; }
  void SetBorderStyle(int v) override { border = v; }
  int Appearance() const override { return 1; }
  void SetAppearance(int) override {}
  QWidget* Widget(QWidget*) override { return nullptr; }
  std::string GetEDIDData(std::string&, std::string&) override { return {}; }
  std::string GetInstalledSoftware(const std::string&, const std::string&, std::string&,
                                   bool& r) override {
    r = false;
    return {};
  }
  int border = 1;

 private:
  Calls& calls_;
  std::string host_;
};

}  // namespace formfakes
