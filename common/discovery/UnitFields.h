#pragma once
// The browser objects' host records into the unit buffer of the scan: the SNMP record copied
// member by member, the WMI record merged over it. Members are read by name, without regard
// to case, as a late-bound caller reads them.

#include <functional>
#include <string>
#include <string_view>

#include "common/dat/UnitRecord.h"
#include "platform/com/WMIBrowser.h"

namespace discovery {

// A host record's member by name; false when the record has no such member.
using MemberReader = std::function<bool(std::string_view name, dat::Variant* value)>;

// The WMI browser's host record by name.
MemberReader WmiInfoReader(const com::WMIInfo& record);

// Whose copy: the manager's scan, or the discovery program's, which trims the serial number,
// passes over a member it cannot read and takes no user name from WMI.
enum class Copier { kManager, kProgram };

// Copies the SNMP host record's members over the buffer, empty ones included. The manager's
// copy ends at a member that cannot be read; what was copied stays.
void GetSNMPData(const MemberReader& snmpRecord, dat::UnitRecord& fields,
                 Copier copier = Copier::kManager);

// Merges the WMI host record: fills empty members, replaces a few, raises SystemStatus, joins
// its messages to the buffer's and makes a portable chassis "Portable". The manager's merge
// ends at a member that cannot be read.
void GetWMIObjInfo(const MemberReader& wmiRecord, dat::UnitRecord& fields,
                   Copier copier = Copier::kManager);

// Joins two ErrorMessage texts (each a list of ";"-led entries) without a doubled ";".
std::string JoinMessages(const std::string& first, const std::string& second);

}  // namespace discovery
