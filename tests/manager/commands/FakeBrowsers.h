#pragma once
// Browser objects for the monitor command: the SNMP one answers one object identifier per
// host, the WMI one an OSLanguage per host; both record the questions.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/NullBrowsers.h"

namespace cmdtest {

struct BrowserAnswers {
  std::map<std::string, std::string> snmp;  // host -> value of 1.3.6.1.4.1.9.3.6.1.0
  std::map<std::string, std::string> wmi;   // host -> OSLanguage
  std::vector<std::string> asked;
};

class FakeSnmp : public testsupport::NullSnmpBrowser {
 public:
  explicit FakeSnmp(BrowserAnswers& a) : a_(a) {}
  std::optional<std::string> GetSingleSNMPValue(const std::string& oid, const std::string& host,
                                                const std::string& community) override {
    a_.asked.push_back("snmp " + oid + " " + host + " " + community);
    auto it = a_.snmp.find(host);
    if (it == a_.snmp.end()) return std::nullopt;
    return it->second;
  }

 private:
  BrowserAnswers& a_;
};

class FakeWmi : public testsupport::NullWmiBrowser {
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

 private:
  BrowserAnswers& a_;
};

}  // namespace cmdtest
