#include "common/units/UnitTypeImageKey.h"

#include "platform/jet/Value.h"

namespace units {
namespace {

struct TypeKey {
  const char* unitType;
  const char* key;
};

constexpr TypeKey kTypeKeys[] = {
    {"Server", "server"},   {"PC", "workstation"},    {"Portable", "portable"},
    {"Printer", "printer"}, {"Network", "network"},   {"ThinClient", "thinclient"},
    {"VM", "vm"},           {"IP-Phone", "ip-phone"}, {"PDA", "pda"},
    {"GPS", "gps"},
};

}  // namespace

std::string UnitTypeKey(std::string_view unitType) {
  for (const TypeKey& t : kTypeKeys) {
    if (unitType == t.unitType) return t.key;
  }
  return "unknown";
}

std::string UnitTypeImageKey(std::string_view unitType, const jet::Value& systemStatus,
                             long activeState, std::string* typeKey) {
  std::string key = UnitTypeKey(unitType);
  if (typeKey != nullptr) *typeKey = key;
  if (activeState == 0) return key + "-inactive";
  double status = 0;
  if (systemStatus.kind() == jet::Value::Kind::kBoolean || !systemStatus.ToDouble(&status)) {
    return key;
  }
  if (status == 1) return key + "-ok";
  if (status == 2) return key + "-warning";
  if (status == 3 || status == 4 || status == 5) return key + "-failure";
  return key;
}

}  // namespace units
