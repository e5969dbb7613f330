#pragma once
// The manager's error log manager.err in the program folder: one line appended per call, so
// that failures of a long run are recorded without a message box.

#include <cstdint>
#include <filesystem>
#include <string>

namespace manager {

inline constexpr const char* kErrorLogFile = "manager.err";

// Appends the text alone when the number is 0 and the source empty, else the text, ": ", the
// number, ":" and the source; Windows-1252, CR LF. 0, or the errno of the open or write, which
// the caller handles (the file is then unchanged).
int WriteErrorLog(const std::string& text, std::int32_t number, const std::string& source);
int WriteErrorLogIn(const std::filesystem::path& folder, const std::string& text,
                    std::int32_t number, const std::string& source);

}  // namespace manager
