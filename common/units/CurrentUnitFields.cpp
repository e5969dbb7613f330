/*
 * Resets a unit record in place, walking its variant members by index.
 */
#include "common/units/CurrentUnitFields.h"

namespace units {

void ClearUnitRecord(dat::UnitRecord& currentUnitFields) {
  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    dat::Variant* member = dat::UnitVariantMember(currentUnitFields, i);
    // Indexes without a variant are skipped; SNMPCommunity is recognised by its address.
    if (member == nullptr || member == &currentUnitFields.SNMPCommunity) continue;
    *member = dat::Variant(std::string());
  }
  currentUnitFields.SystemStatus = 0;
  currentUnitFields.SNMPClient = 0;
}

}  // namespace units
