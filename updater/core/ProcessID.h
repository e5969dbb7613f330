#pragma once
// Finding a running program by its file name, and ending a process by its id.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace updater {

// Fields of a delimited text: 0 for an empty text, else the number of delimiters plus 1.
std::int16_t CountDelimitedFields(std::string_view text, std::string_view delimiter);

// Field k (from 0), or "" past the last.
std::string GetDelimitedField(std::string_view text, std::string_view delimiter, std::int32_t k);

// The comparison key of a program path: blanks trimmed, upper case, NULs removed, and the part
// after the last "\" or "/".
std::string ProcessNameKey(std::string_view path);

// 2: this system counts as the NT family.
std::int32_t GetPlatformId();

// The id of the first process (in id order) whose program file has the name's key; 0 when
// none. Processes whose program this process may not read are skipped.
std::int32_t FindProcessByName(std::string_view name);

// Ends the process: asked with SIGTERM, killed after the grace. True when it ended. A window
// handle names no process here, so a non-zero handle gives false, as does id 0. No privilege is
// raised: another user's process ends only for a caller allowed to signal it.
bool TerminateProcessById(std::int32_t id, std::int32_t window);

// The program file of a running process; empty when gone or unreadable.
std::filesystem::path ProgramOfProcess(std::int32_t id);

}  // namespace updater
