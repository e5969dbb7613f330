// A control library for the tests: an SNMP and a WMI browser that only record what they are
// told. Built a second time with SLOW_REGISTER, whose registration entry takes 20 s.

#include "platform/com/ClassId.h"
#include "platform/com/ControlLibrary.h"
#include "tests/support/NullBrowsers.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

class TestSnmpBrowser : public testsupport::NullSnmpBrowser {
 public:
  void AddHost(const std::string& hostName, const std::string& community, bool& answered) override {
    answered = hostName == "127.0.0.1" && community == "public";
  }
};

class TestWmiBrowser : public testsupport::NullWmiBrowser {
 public:
  TestWmiBrowser() { hostName.assign(1, '.'); }  // gcc 12 warns falsely on = "."
  void Connect() override { hostName = "connected:" + hostName; }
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
