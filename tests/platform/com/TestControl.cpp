// A control library for the tests: an SNMP and a WMI browser that only record what they are
// told. Built a second time with SLOW_REGISTER, whose registration entry takes 20 s.

#include "platform/com/ClassId.h"
#include "platform/com/ControlLibrary.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "snmpbrowser/Record.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

class TestSnmpBrowser : public com::SNMPBrowser {
 public:
  void Broadcast(const std::string&) override {}
  void AddHostObject(const std::string&, const std::string&) override {}
  void AddHost(const std::string& hostName, const std::string& community, bool& answered) override {
    answered = hostName == "127.0.0.1" && community == "public";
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
    getRes = false;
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
  bool DetailView() const override { return detailView_; }
  void SetDetailView(bool value) override { detailView_ = value; }
  std::string AddOid() const override { return {}; }
  void SetAddOid(const std::string&) override {}
  bool DisableRefreshView() const override { return false; }
  void SetDisableRefreshView(bool) override {}
  int BorderStyle() const override { return borderStyle_; }
  void SetBorderStyle(int value) override { borderStyle_ = value; }
  int Appearance() const override { return 1; }
  void SetAppearance(int) override {}
  QWidget* Widget(QWidget*) override { return nullptr; }

 private:
  bool detailView_ = true;
  int borderStyle_ = 1;
};

class TestWmiBrowser : public com::WMIBrowser {
 public:
  std::string host() const override { return host_; }
  void SetHost(const std::string& value) override { host_ = value; }
  std::string User() const override { return {}; }
  void SetUser(const std::string&) override {}
  std::string UserPassword() const override { return {}; }
  void SetUserPassword(const std::string&) override {}
  void Connect() override { host_ = "connected:" + host_; }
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
    getRes = false;
    return {};
  }
  std::int16_t GetHostSystemStatus(const std::string&, const std::string&, std::string&,
                                   bool& getRes) override {
    getRes = false;
    return 0;
  }
  int BorderStyle() const override { return borderStyle_; }
  void SetBorderStyle(int value) override { borderStyle_ = value; }
  int Appearance() const override { return 1; }
  void SetAppearance(int) override {}
  std::string GetEDIDData(std::string&, std::string&) override { return {}; }
  std::string GetInstalledSoftware(const std::string&, const std::string&, std::string&,
                                   bool& getRes) override {
    getRes = false;
    return {};
  }
  QWidget* Widget(QWidget*) override { return nullptr; }

 private:
  std::string host_ = ".";
  int borderStyle_ = 1;
};

#ifdef SLOW_REGISTER
// Its own identifiers, so that its late registration touches nothing another test uses.
const com::ClassEntry kClasses[] = {
    {"SNMPBrowser", "zvSlowControl.SNMPBrowser", "{6A1D3C20-0B47-4C6E-9E21-5A0F3B7C1D11}",
     "SNMPBrowser"},
    {"WMIBrowser", "zvSlowControl.WMIBrowser", "{6A1D3C20-0B47-4C6E-9E21-5A0F3B7C1D12}",
     "WMIBrowser"},
};
#else
const com::ClassEntry kClasses[] = {
    {"SNMPBrowser", "zvTestControl.SNMPBrowser", "{6A1D3C20-0B47-4C6E-9E21-5A0F3B7C1D01}",
     "SNMPBrowser"},
    {"WMIBrowser", "zvTestControl.WMIBrowser", "{6A1D3C20-0B47-4C6E-9E21-5A0F3B7C1D02}",
     "WMIBrowser"},
};
#endif
constexpr std::size_t kCount = sizeof kClasses / sizeof kClasses[0];

}  // namespace

extern "C" int DllListClasses(const com::ClassEntry** classes) {
  *classes = kClasses;
  return static_cast<int>(kCount);
}

extern "C" int DllCreateObject(const std::uint8_t* classId, const char* interfaceId,
                               void** object) {
  *object = nullptr;
  std::size_t index = 0;
  if (const int status = com::FindClass(kClasses, kCount, classId, interfaceId, &index))
    return status;
  if (kClasses[index].ClassName == std::string("SNMPBrowser")) {
    *object = static_cast<com::SNMPBrowser*>(new TestSnmpBrowser);
  } else {
    *object = static_cast<com::WMIBrowser*>(new TestWmiBrowser);
  }
  return com::kSOk;
}

extern "C" int DllRegisterServer() {
#ifdef SLOW_REGISTER
  std::this_thread::sleep_for(std::chrono::seconds(20));
#endif
  return com::RegisterClasses(reinterpret_cast<const void*>(&DllRegisterServer), kClasses, kCount);
}

extern "C" int DllUnregisterServer() {
  return com::UnregisterClasses(kClasses, kCount);
}
