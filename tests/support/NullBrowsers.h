/*
 * Stands in for the SNMP and WMI browser interfaces so that code using them can run with no host
 * to ask. Queries ignore what they are asked and fail at once through whatever their signature
 * offers: a false flag, an empty optional or an empty value. Commands do nothing, so the order of
 * calls doesn't matter. A getter gives back what its setter took only where a public field lies
 * behind the pair. The two classes share no state, and a derived fake overrides just the calls its
 * test needs.
 */
#pragma once
// Browser objects that answer nothing: every question fails, every setting is kept only where
// a form reads it back. Test fakes derive from them and answer what their test asks.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "snmpbrowser/Record.h"

namespace testsupport {

class NullSnmpBrowser : public com::SNMPBrowser {
 public:
  void Broadcast(const std::string&) override {}
  void AddHostObject(const std::string&, const std::string&) override {}
  void AddHost(const std::string&, const std::string&, bool& answered) override {
    // Written even on failure, so a true left in the caller's variable by an earlier call can't
    // pass for an answer.
    answered = false;
  }
  snmpbrowser::Record GetHostSNMPInfo(const std::string&, const std::string&,
                                      bool& getRes) override {
    getRes = false;
    return {};
  }
  std::optional<std::string> GetSingleSNMPValue(const std::string&, const std::string&,
                                                const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::int16_t> GetSNMPSystemState(std::int16_t, const std::string&,
                                                 const std::string&, bool& getRes) override {
    // Flag and empty optional agree, so a caller that checks either one sees the failure.
    getRes = false;
    return std::nullopt;
  }
  void Clear() override {}
  // The strings come in by reference and are left as the caller had them.
  void AddTreeview(std::string&, std::string&, std::string&, std::string&, std::string&) override {}
  std::string GetDataFile() override { return {}; }
  snmpbrowser::Record GetSNMPRecord() override { return {}; }
  void SaveToFile() override {}
  void OpenFile(std::string&) override {}
  bool DebugOpt() const override { return false; }
  void SetDebugOpt(bool) override {}
  bool DetailView() const override { return detail; }
  void SetDetailView(bool value) override { detail = value; }
  std::string AddOid() const override { return {}; }
  void SetAddOid(const std::string&) override {}
  bool DisableRefreshView() const override { return false; }
  void SetDisableRefreshView(bool) override {}
  int BorderStyle() const override { return border; }
  void SetBorderStyle(int value) override { border = value; }
  // Fixed: after SetAppearance(0) this still gives 1.
  int Appearance() const override { return 1; }
  void SetAppearance(int) override {}
  QWidget* Widget(QWidget*) override { return nullptr; }

  // Public, so a test can preset or check them without going through the setters; Clear() doesn't
  // reset them.
  bool detail = true;
  int border = 1;
};

class NullWmiBrowser : public com::WMIBrowser {
 public:
  std::string host() const override { return hostName; }
  // Kept for host() alone; the queries below never look at it.
  void SetHost(const std::string& value) override { hostName = value; }
  std::string User() const override { return {}; }
  void SetUser(const std::string&) override {}
  std::string UserPassword() const override { return {}; }
  void SetUserPassword(const std::string&) override {}
  void Connect() override {}
  void Clear() override {}
  bool apDebug() const override { return false; }
  void SetapDebug(bool) override {}
  com::WMIInfo GetHostWMIInfo(const std::string&, const std::string&, std::string&,
                              bool& getRes) override {
    getRes = false;
    return {};
  }
  wmi::Value GetHostWMIValue(const std::string&, const std::string&, std::string&, bool& getRes,
                             std::string&, std::string&) override {
    // Only the flag is written; the string references keep the caller's text.
    getRes = false;
    return {};
  }
  std::int16_t GetHostSystemStatus(const std::string&, const std::string&, std::string&,
                                   bool& getRes) override {
    // The 0 returned below is no status: only the false flag tells it from a real zero.
    getRes = false;
    return 0;
  }
  int BorderStyle() const override { return border; }
  void SetBorderStyle(int value) override { border = value; }
  int Appearance() const override { return 1; }
  void SetAppearance(int) override {}
  std::string GetEDIDData(std::string&, std::string&) override { return {}; }
  std::string GetInstalledSoftware(const std::string&, const std::string&, std::string&,
                                   bool& getRes) override {
    getRes = false;
    return {};
  }
  QWidget* Widget(QWidget*) override { return nullptr; }

  std::string hostName;
  int border = 1;
};

}  // namespace testsupport
