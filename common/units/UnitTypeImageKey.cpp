/*
 * Maps a unit type text to a row of a fixed table and builds an image key from that row's key and
 * the unit's state, such as server-warning. The lookups go through UnitTypeIndex, so a type not in
 * the table gets the last row, unknown. The overload with output strings adds the captions from
 * the string tables.
 */
#include "common/units/UnitTypeImageKey.h"

#include "common/strings/StringTables.h"
#include "platform/jet/Value.h"

namespace units {
namespace {

constexpr UnitTypeInfo kTypes[] = {
    {"Server", "server", 270, 1434, "Server"},
    {"PC", "workstation", 200, 1433, "Workstation"},
    {"Portable", "portable", 200, 1440, "Portable"},
    {"ThinClient", "thinclient", 200, 1447, "ThinClient"},
    {"Printer", "printer", 272, 1436, "Printer"},
    {"Network", "network", 274, 1437, "Network"},
    {"VM", "vm", 200, 1455, "VM"},
    {"IP-Phone", "ip-phone", 274, 1456, "IP-Phone"},
    {"PDA", "pda", 274, 1457, "PDA"},
    {"GPS", "gps", 274, 1466, "GPS"},
    {"", "unknown", 274, 1438, "Unknown"},
};
// The fallback must stay the last row; new types go before it.
constexpr std::size_t kUnknown = std::size(kTypes) - 1;

}  // namespace

std::span<const UnitTypeInfo> UnitTypes() {
  return kTypes;
}

std::size_t UnitTypeIndex(std::string_view unitType) {
  // The match is exact and case-sensitive: "server" is not found and gives the fallback.
  for (std::size_t i = 0; i < kUnknown; ++i) {
    if (unitType == kTypes[i].unitType) return i;
  }
  return kUnknown;
}

std::string UnitTypeKey(std::string_view unitType) {
  return kTypes[UnitTypeIndex(unitType)].key;
}

std::string UnitTypeImageKey(std::string_view unitType, const jet::Value& systemStatus,
                             long activeState, std::string* typeKey) {
  std::string key = UnitTypeKey(unitType);
  if (typeKey != nullptr) *typeKey = key;
  // Inactive outranks the status: a Server with status 3 and activeState 0 gives server-inactive.
  if (activeState == 0) return key + "-inactive";
  double status = 0;
  // A Boolean, or a value that does not convert to a number, is no status and leaves the plain
  // key.
  if (systemStatus.kind() == jet::Value::Kind::kBoolean || !systemStatus.ToDouble(&status)) {
    return key;
  }
  if (status == 1) return key + "-ok";
  if (status == 2) return key + "-warning";
  if (status == 3 || status == 4 || status == 5) return key + "-failure";
  return key;
}

void UnitTypeImageKey(std::string_view unitType, std::string& imageKey, std::string& typeKey,
                      std::string& nameCaption, const jet::Value& systemStatus,
                      std::string& folderCaption, long activeState) {
  const UnitTypeInfo& t = kTypes[UnitTypeIndex(unitType)];
  // Also fills typeKey, with the key before a state suffix is added.
  imageKey = UnitTypeImageKey(unitType, systemStatus, activeState, &typeKey);
  nameCaption = strings::LoadResString("manager", t.nameCaption);
  folderCaption = strings::LoadResString("manager", t.folderCaption);
}

}  // namespace units
