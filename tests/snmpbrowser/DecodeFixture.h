#pragma once
// The fixture of single-answer decoder tests: a fresh host state, pinned forms (the language
// given, 17 December 2026 10:00) and one call of the decoder with the tree caller's presets.

#include <gtest/gtest.h>

#include <string>

#include "common/text/VbDate.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/AnswerDecoder.h"
#include "snmpbrowser/device/DeviceSettings.h"

namespace snmptest {

// The decoder's outputs for one answer.
struct Decoded {
  std::string caption, value, parent, image, nodeKey, parentImage;
  bool prepend = false, replace = false;
};

class DecodeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    snmpbrowser::ResetSnmpState();
    snmpbrowser::State().DebugOpt = false;
    UseLocale(text::Locale::kEnUs);
  }
  void TearDown() override {
    snmpbrowser::State().DebugOpt = false;
    snmpdevice::SetDeviceSettings({});
    snmpbrowser::ResetSnmpState();
  }
  static void UseLocale(text::Locale locale) {
    snmpdevice::SetDeviceSettings(
        {[locale] { return locale; },
         [] { return text::DateSerial(2026, 12, 17) + text::TimeSerial(10, 0, 0); }});
  }
  static Decoded Decode(std::string oid, std::string value) {
    Decoded o;
    o.image = "default";
    o.caption = snmpdevice::DecodeDeviceInfo(oid, value, o.parent, o.image, o.nodeKey,
                                             o.parentImage, o.prepend, o.replace);
    o.value = value;
    return o;
  }
  static std::string Member(const dat::Variant& v) { return v.text(); }
  static snmpbrowser::Record& R() { return snmpbrowser::State().HostRecord; }
};

}  // namespace snmptest
