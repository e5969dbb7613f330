#pragma once
// The suite's event-log procedures, for every event source of the suite: one entry per call,
// and the registration of a source with the message library zvEventMsg.

#include <cstdint>
#include <filesystem>
#include <string>

namespace eventlog {

inline constexpr const char* kMessageLibrary = "zvEventMsg.DLL";

// Reports one entry: the type, category 0, the id and the message as its one insertion string.
// Failures lose the entry and nothing else.
void WriteEventLog(const std::string& message, std::int16_t eventType, std::int32_t eventId,
                   const std::string& source);

// The message library's path: the suite's folder under Common Files and kMessageLibrary.
std::filesystem::path MessageLibraryPath();

// Registers the source with the message library (EventMessageFile, expandable text, and
// TypesSupported 7 under the source's key of the machine root), but only when the library
// exists and the stored EventMessageFile is empty or differs from it without regard to case.
// Every failure is ignored.
void InstallEventSource(const std::string& source);

}  // namespace eventlog
