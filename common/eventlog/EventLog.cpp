/*
 * Hands single entries to the platform's event log and ties an event source to the library that
 * holds its message texts. WriteEventLog opens and closes the source within one call, so no handle
 * is kept between entries. InstallEventSource takes its path from MessageLibraryPath and touches
 * the registry only after checking the file and the stored value; neither procedure reports a
 * failure to its caller.
 */
#include "common/eventlog/EventLog.h"

#include <system_error>

#include "base/text/VbStrings.h"
#include "common/registry/Registry.h"
#include "platform/eventlog/EventLog.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace eventlog {

void WriteEventLog(const std::string& message, std::int16_t eventType, std::int32_t eventId,
                   const std::string& source) {
  const evlog::EventSourceHandle h = evlog::RegisterEventSource(source);
  if (h == 0) return;
  // A failure loses the entry and nothing else; the caller's log file has the line.
  (void)evlog::ReportEvent(h, static_cast<std::uint16_t>(eventType), 0,
                           static_cast<std::uint32_t>(eventId), {message});
  evlog::DeregisterEventSource(h);
}

std::filesystem::path MessageLibraryPath() {
  const std::filesystem::path folder = fsys::CommonFilesFolder();
  if (folder.empty()) return {};
  return folder / "Zenvolta" / kMessageLibrary;
}

void InstallEventSource(const std::string& source) {
  const std::filesystem::path library = MessageLibraryPath();
  if (library.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(library, ec)) return;
  const std::string key = evlog::SourceKeyPath(source);
  // The raw registry text can carry its terminating NUL, which would make an equal path compare as
  // different below.
  const std::string stored =
      registry::StripNul(registry::GetRegValueRaw(reg::kHkeyLocalMachine, key, "EventMessageFile"));
  const std::string wanted = library.string();
  // A stored path that matches ends the call here, so neither value is written again.
  if (!stored.empty() && text::LCase(stored) == text::LCase(wanted)) return;
  // A source that cannot be registered shows its entries without their texts.
  registry::StoreSetting(reg::kHkeyLocalMachine, key, "EventMessageFile", wanted,
                         reg::kRegExpandSz);
  registry::StoreSetting(reg::kHkeyLocalMachine, key, "TypesSupported", std::int32_t{7},
                         reg::kRegDword);
}

}  // namespace eventlog
