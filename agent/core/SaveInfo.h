#pragma once
// The end of every run: the unit record built from the collected information, written as a
// DAT file into a folder, to a file of a given path, or packed and sent to the server service.

#include <string>

#include "agent/state/AgentState.h"
#include "common/dat/UnitRecord.h"

namespace agent {

struct SaveStatus {
  enum Code {
    kOk,
    kNoIdentity,   // no MAC address, computer name, IP address, host name or user: nothing done
    kBuildFailed,  // a value the record cannot take; nothing written
    kWriteFailed,
    kSendFailed,
  };
  Code code = kOk;
  std::string message;
  bool ok() const { return code == kOk; }
};

// Builds the record from Info, the host fields, the SMBIOS walker and the WMI record.
bool BuildAgentRecord(const AgentState& state, dat::UnitRecord* record, std::string* error);

// folder: the DAT file goes there, named by the unit's identity; path: the file to write (when
// no folder and no server is given); server: the record is packed and sent there instead.
// Failures other than the build's are written to the agent log.
SaveStatus SaveInfo(AgentState& state, const std::string& folder, const std::string& path,
                    const std::string& server);

}  // namespace agent
