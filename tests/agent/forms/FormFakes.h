#pragma once
// Fakes of what the agent's windows are given: a scripted save dialog, and browser controls
// that count their calls and can run a step inside them.

#include <functional>
#include <string>

#include "agent/forms/ComDlg32.h"
#include "tests/support/NullBrowsers.h"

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

class FakeSnmp : public testsupport::NullSnmpBrowser {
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

 private:
  Calls& calls_;
};

class FakeWmi : public testsupport::NullWmiBrowser {
 public:
  explicit FakeWmi(Calls& calls) : calls_(calls) { calls_.wmiAlive = true; }
  ~FakeWmi() override { calls_.wmiAlive = false; }
  void Connect() override {
    ++calls_.connect;
    calls_.host = hostName;
    if (calls_.during) calls_.during();
  }

 private:
  Calls& calls_;
};

}  // namespace formfakes
