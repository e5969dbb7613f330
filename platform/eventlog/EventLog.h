#pragma once
// The event log in the shape of the platform's calls: register a source, report an event of a
// type with an id and insertion strings, deregister. Events go to syslog(3) with the source as
// ident; when ZENVOLTA_EVENTLOG_FILE names a file they are appended to it instead (tests).
// A source's registration lies in the registry layer under kEventLogApplicationKey.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace evlog {

// Event types with the platform's numbers.
constexpr std::uint16_t kEventSuccess = 0;
constexpr std::uint16_t kEventError = 1;
constexpr std::uint16_t kEventWarning = 2;
constexpr std::uint16_t kEventInformation = 4;

// The machine key under which every source of the application log has its own key.
inline constexpr std::string_view kEventLogApplicationKey =
    "SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application";
// The key of one source: kEventLogApplicationKey, "\" and the name.
std::string SourceKeyPath(std::string_view source);

using EventSourceHandle = std::intptr_t;  // 0 is no handle

EventSourceHandle RegisterEventSource(std::string_view source);
// The insertion strings are joined with blanks into the entry's text (the message files of the
// suite hold "%1" alone). False when the handle is not open or the entry could not be written.
[[nodiscard]] bool ReportEvent(EventSourceHandle handle, std::uint16_t type, std::uint16_t category,
                               std::uint32_t eventId, const std::vector<std::string>& strings);
bool DeregisterEventSource(EventSourceHandle handle);  // a close: not marked

// One line of the file sink: source, type, category, id and text separated by TAB; "\" TAB,
// CR and LF in the source and text are written as "\\", "\t", "\r" and "\n".
std::string FormatSinkLine(std::string_view source, std::uint16_t type, std::uint16_t category,
                           std::uint32_t eventId, std::string_view text);

// An entry read back from a sink file.
struct SinkEvent {
  std::string source;
  std::uint16_t type = 0;
  std::uint16_t category = 0;
  std::uint32_t eventId = 0;
  std::string text;
};
// Parses the sink file's lines; lines that do not parse are left out.
std::vector<SinkEvent> ReadSinkFile(const std::string& path);

}  // namespace evlog
