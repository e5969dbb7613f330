#pragma once
// The agent's log writer, lumitax.err in the temporary folder, and its debug switch.

#include <cstdint>
#include <filesystem>
#include <string>

namespace agent {

// "1" when the agent writes its progress lines; the start-up sets it from the setting Debug of
// section Options. Empty at program start. To move into the agent's state object with the
// rest of its global state.
extern std::string DebugOption;

// The log file: lumitax.err in TEMP, else TMP, else the user's private temporary folder
// (which stands where the agent once fell back to drive C:). Empty when there is no folder.
std::filesystem::path AgentLogPath();

// Appends one line, opened and closed within the call and never through a symbolic link: the
// text alone when the number is 0 and the source empty, else the text, ": ", the number, ":"
// and the source; CR LF ends it, Windows-1252 bytes. Then lets pending events run once.
// 0, or the error number of the file (76 no folder, 70 permission denied, 61 disk full, 75 any
// other failure to open or write) for the caller's error handling.
int WriteAgentLog(const std::string& text, std::int16_t errorNumber, const std::string& source);

// The present date and time in the general date form of the agent's language, as log lines
// carry it.
std::string LogDateText();

// A progress line of debug runs: written only while DebugOption is "1", with an empty source.
void DebugLog(const std::string& text, std::int16_t errorNumber = 0);

}  // namespace agent
