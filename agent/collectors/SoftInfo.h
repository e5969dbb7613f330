#pragma once
// The software inventory: the program files that the administrator's definitions (SOFTINFO.INI)
// name, searched for on every fixed drive, and the programs the machine lists as installed in
// its Uninstall key; and the two list texts of the unit record built from them.

#include <string>

#include "agent/state/AgentState.h"

namespace agent {

// Once per run, after the custom searches: reads the settings, records the installed programs
// and searches the fixed drives. A failing step is logged as "SoftInfo StartErr" and skipped.
void CollectSoftware(AgentState& state);

// The SoftWare text (";" path ";" size ";" last write ";" version per found file) and the
// RegSoftWare text (";" name "|" version "|" location "|" publisher "||" per program that is
// not part of another). On a failure both are left as they were.
void BuildSoftwareLists(AgentState& state, std::string& software, std::string& regSoftware);

// The installed programs of the Uninstall key, at most 256; a key that cannot be listed gives
// none. A program is a subkey with a DisplayName and without SystemComponent 1.
void ReadInstalledPrograms(AgentState& state);

// The distinct ProgName patterns of the definitions Software1, Software2, ... up to the first
// without one (at most 1000 read, 256 kept).
void ReadProgramNames(AgentState& state);

// Searches the folder and, depth first, its subfolders for the program file names. Links are
// never followed and the walk stays on the folder's own mount. Stops at the start of a folder
// once the search-running flag is clear.
void ScanFolder(AgentState& state, const std::string& folder);

}  // namespace agent
