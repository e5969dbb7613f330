#pragma once
// What the unattended programs (the import server, the discovery run) share of their logging
// and start: the log line's form, its append to the program's log file, and the one-instance
// lock of the machine.

#include <filesystem>
#include <string>

namespace eventlog {

// The date and time as the log lines begin, in the manager's language.
std::string LogNowText();

// text, then ": number:source" unless source is empty and number 0.
std::string ProgramLogLine(const std::string& text, int number, const std::string& source);

// Appends "<now>: line" in Windows-1252 with CR LF. A log that cannot be written loses the
// line and nothing else; a link or another kind of file in its place is never written through.
void AppendProgramLog(const std::filesystem::path& log, const std::string& line);

// Takes the lock file for the life of the process: false when another process holds it, true
// also when no lock file can be made (then there is nothing to tell another run by).
bool TakeInstanceLock(const std::filesystem::path& lock);

}  // namespace eventlog
