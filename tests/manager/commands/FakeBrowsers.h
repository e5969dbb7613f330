#pragma once
// Browser objects for the monitor command: the SNMP one answers one object identifier per
// host, the WMI one an OSLanguage per host; both record the questions.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "snmpbrowser/Record.h"

namespace cmdtest {

struct BrowserAnswers {
  std::map<std::string, std::string> snmp;  // host -> value of 1.3.6.1.4.1.9.3.6.1.0
  std::map<std::string, std::string> wmi;   // host -> OSLanguage
  std::vector<std::string> asked;
};

class FakeSnmp : public com::SNMPBrowser {
 public:
  explicit FakeSnmp(BrowserAnswers& a) : a_(a) {}
  std::optional<std::string> GetSingleSNMPValue(const std::string& oid, const std::string& host,
                                                const std::string& community) override {
    a_.asked.push_back("snmp " + oid + " " + host + " " + community);
    auto it = a_.snmp.find(host);
    if (it == a_.snmp.end()) return std::nullopt;
    return it->second;
  }
  void Broadcast(const std::string&) override {}
  void AddHostObject(const std::string&, const std::string&) override {}
  void AddHost(const std::string&, const std::string&, bool&) override {}
  snmpbrowser::Record GetHostSNMPInfo(const std::string&, const std::string&, bool&) override {
    return {};
  }
  std::optional<std::int16_t> GetSNMPSystemState(std::int16_t, const std::string&,
                                                 const std::string&, bool&) override {
    return std::nullopt;
  }
  void Clear() override {}
  void AddTreeview(std::string&, std::string&, std::string&, std::string&, std::string&) override {}
  std::string GetDataFile() override { return {}; }
  snmpbrowser::Record GetSNMPRecord() override { return {}; }
  void SaveToFile() override {}
  void OpenFile(std::string&) override {}
  bool DebugOpt() const override { return false; }
  void SetDebugOpt(bool) override {}
  bool DetailView() const override { return false; }
  void SetDetailView(bool) override {}
  std::string AddOid() const override { return {}; }
  void SetAddOid(const std::string&) override {}
  bool DisableRefreshView() const override { return false; }
  void SetDisableRefreshView(bool) override {}
  int BorderStyle() const override { return 0; }
  void SetBorderStyle(int) override {}
  int Appearance() const override { return 0; }
  void SetAppearance(int) override {}
  QWidget* Widget(QWidget*) override { return nullptr; }

 private:
  BrowserAnswers& a_;
};

class FakeWmi : public com::WMIBrowser {
 public:
  explicit FakeWmi(BrowserAnswers& a) : a_(a) {}
  wmi::Value GetHostWMIValue(const std::string& host, const std::string& user,
                             std::string& password, bool&, std::string& cim,
                             std::string& data) override {
    a_.asked.push_back("wmi " + host + " [" + user + "] [" + password + "] " + cim + " " + data);
    auto it = a_.wmi.find(host);
    if (it == a_.wmi.end()) return {};
    return wmi::Value::Integer(std::stoll(it->second));
  }
  std::string host() const override { return {}; }
  void SetHost(const std::string&) override {}
  std::string User() const override { return {}; }
  void SetUser(const std::string&) override {}
  std::string UserPassword() const override { return {}; }
  void SetUserPassword(const std::string&) override {}
  void Connect() override {}
  void Clear() override {}
  bool apDebug() const override { return false; }
  void SetapDebug(bool) override {}
  com::WMIInfo GetHostWMIInfo(const std::string&, const std::string&, std::string&,
                              bool&) override {
    return {};
  }
  std::int16_t GetHostSystemStatus(const std::string&, const std::string&, std::string&,
                                   bool&) override {
    return 0;
  }
  int BorderStyle() const override { return 0; }
  void SetBorderStyle(int) override {}
  int Appearance() const override { return 0; }
  void SetAppearance(int) override {}
  QWidget* Widget(QWidget*) override { return nullptr; }
  std::string GetEDIDData(std::string&, std::string&) override { return {}; }
  std::string GetInstalledSoftware(const std::string&, const std::string&, std::string&,
                                   bool&) override {
    return {};
  }

 private:
  BrowserAnswers& a_;
};

}  // namespace cmdtest
