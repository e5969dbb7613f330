#pragma once
// The browser objects' host records into the unit buffer of the scan: the SNMP record copied
// member by member, the WMI record merged over it. Members are read by name, late-bound.

#include "common/dat/UnitRecord.h"

namespace com {
class Dispatch;
}

namespace discovery {

// Copies the SNMP host record's members over the buffer, empty ones included. A member that
// cannot be read ends the copy; what was copied stays.
void GetSNMPData(com::Dispatch& snmpRecord, dat::UnitRecord& fields);

// Merges the WMI host record: fills empty members, replaces a few, raises SystemStatus, joins
// its messages to the buffer's and makes a portable chassis "Portable". A member that cannot
// be read ends the merge.
void GetWMIObjInfo(com::Dispatch& wmiRecord, dat::UnitRecord& fields);

// Joins two ErrorMessage texts (each a list of ";"-led entries) without a doubled ";".
std::string JoinMessages(const std::string& first, const std::string& second);

}  // namespace discovery
