#pragma once
// The answer decoder: one SNMP answer into the description of its tree node, members of the
// host record, the host's status and status messages.

#include <string>

#include "snmpbrowser/device/DecodeRows.h"

namespace snmpdevice {

std::string DecodeDeviceInfo(std::string& snmpObject, std::string& snmpValue,
                             std::string& parentKey, std::string& imageKey, std::string& nodeKey,
                             std::string& parentImage, bool& prependOnMerge, bool& replaceOnMerge);

// The groups of rows, in the order the decoder tests them. Each family of devices is one
// function over its tables; a vendor root suppresses what none of its rows names.
void DecodeSystemGroup(Answer& a);    // system group, single objects, interfaces, routes, UDP
void DecodeLanManager(Answer& a);     // LAN Manager services, users, shares and print queues
void DecodeHostResources(Answer& a);  // host resources
void DecodeCisco(Answer& a);          // Cisco root

}  // namespace snmpdevice
