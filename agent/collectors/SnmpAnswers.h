#pragma once
// What the agent's SNMP answers mean for LocalSNMPInfo: the System MIB, the interface table,
// the host memory and the Compaq and Dell server agents, matched on the answers' raw names.

#include <string>

#include "common/dat/UnitRecord.h"

namespace agent {

// Applies every row whose text the raw name contains, in order.
void SnmpSystemReport(dat::UnitRecord& info, const std::string& rawName, const std::string& value);
// A sysObjectID under Novell's enterprise names the operating system.
void SnmpVendorOf(dat::UnitRecord& info, const std::string& value);

}  // namespace agent
