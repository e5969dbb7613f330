#pragma once
// The text report: a header line, the date and time, a rule of 53 underscores and one line per
// row of the hardware list with a label column of 23 characters, every line ended by CR LF and
// every row followed by an empty line. Written as Windows-1252 text.

#include <string>
#include <vector>

#include "agent/core/HardwareList.h"
#include "agent/state/AgentState.h"

namespace agent {

// The report's text (UTF-8) for the rows.
std::string ReportText(const std::vector<ListRow>& rows);

// Turns the identity values (user, MAC, IP address, host name) back into plain text, in place.
void DecryptIdentity(AgentState& state);

// Writes the report of the rows to the path (mode "Fil"), replacing a file that is there. 0,
// or the error number of the write, whose description goes to the agent log and to *error.
int LagreFil(AgentState& state, const std::vector<ListRow>& rows, const std::string& mode,
             const std::string& path, std::string* error = nullptr);

// The program's version numbers, as the report and the viewer show them.
int ProgramMajorVersion();
int ProgramMinorVersion();

}  // namespace agent
