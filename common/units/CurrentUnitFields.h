#pragma once
// The record of the unit being discovered (the manager's CurrentUnitFields, kept in its state
// object): the unit record's 76 members.

#include "common/dat/UnitRecord.h"

namespace units {

// Empties the record before the next discovered unit: every variant member but SNMPCommunity
// becomes the empty text (not Empty), SystemStatus and SNMPClient 0.
void ClearUnitRecord(dat::UnitRecord& currentUnitFields);

}  // namespace units
