#include "snmpbrowser/SnmpSettings.h"

namespace snmpbrowser {
namespace {

SnmpSettings& Current() {
  static SnmpSettings settings;
  return settings;
}

}  // namespace

const SnmpSettings& GetSnmpSettings() {
  return Current();
}
void SetSnmpSettings(const SnmpSettings& settings) {
  Current() = settings;
}

}  // namespace snmpbrowser
