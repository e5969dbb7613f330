/*
 * Holds the one DeviceSettings shared by the whole program; CurrentLocale and CurrentTime consult
 * it at each call, so a replacement takes effect at once, and an empty function selects the
 * default.
 */
#include "snmpbrowser/device/DeviceSettings.h"

#include "common/strings/StringTables.h"

namespace snmpdevice {
namespace {

DeviceSettings& Settings() {
  static DeviceSettings settings;
  return settings;
}

}  // namespace

void SetDeviceSettings(DeviceSettings settings) {
  Settings() = std::move(settings);
}

text::Locale CurrentLocale() {
  const DeviceSettings& s = Settings();
  return s.locale ? s.locale() : strings::CurrentLocale(strings::kManager);
}

text::VbDate CurrentTime() {
  const DeviceSettings& s = Settings();
  return s.now ? s.now() : text::Now();
}

}  // namespace snmpdevice
