/*
 * Finds processes by program name and ends them by id. FindProcessByName reduces both the wanted
 * name and each listed program to a ProcessNameKey, which is built with the two delimited-field
 * helpers, so folder and letter case do not count. Its id, or 0 for none, can go straight to
 * TerminateProcessById or ProgramOfProcess.
 */
#include "updater/core/ProcessID.h"

#include "base/text/VbStrings.h"
#include "platform/process/ProcessTable.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/UpdaterView.h"

namespace updater {

std::int16_t CountDelimitedFields(std::string_view text, std::string_view delimiter) {
  if (text.empty()) return 0;
  if (delimiter.empty()) return 1;
  const std::string s = std::string(text) + std::string(delimiter);
  std::int32_t count = 0;
  for (std::size_t at = s.find(delimiter); at != std::string::npos; at = s.find(delimiter, at + 1))
    ++count;
  return static_cast<std::int16_t>(count);
}

std::string GetDelimitedField(std::string_view text, std::string_view delimiter, std::int32_t k) {
  if (delimiter.empty()) return k == 0 ? std::string(text) : std::string();
  std::string rest = std::string(text) + std::string(delimiter);
  for (std::int32_t i = 0; i < k; ++i) {
    const std::size_t at = rest.find(delimiter);
    // The appended delimiter ends the last field too: "a#b" with k = 2 shrinks from "a#b#" to "b#"
    // to nothing, which means past the end.
    rest.erase(0, at + delimiter.size());
    if (rest.empty()) return {};
  }
  return rest.substr(0, rest.find(delimiter));
}

std::string ProcessNameKey(std::string_view path) {
  std::string p = text::UCase(text::Trim(path));
  std::erase(p, '\0');
  // Trimmed again, since blanks in front of a NUL become the end only once the NUL is gone.
  p = text::Trim(p);
  for (char& c : p)
    if (c == '/') c = '\\';
  const std::int16_t count = CountDelimitedFields(p, "\\");
  // "/opt/x/manager" has 4 fields by now, so field 3, "MANAGER", is the key.
  return GetDelimitedField(p, "\\", count - 1);
}

std::int32_t GetPlatformId() {
  return 2;
}

std::int32_t FindProcessByName(std::string_view name) {
  const std::string key = ProcessNameKey(name);
  if (GetPlatformId() != 2 || key.empty()) return 0;
  for (const proc::ProcessEntry& e : proc::ListProcesses([] { View().Yield(); })) {
    if (e.program.empty()) continue;
    if (ProcessNameKey(e.program.string()) == key) return static_cast<std::int32_t>(e.pid);
  }
  return 0;
}

bool TerminateProcessById(std::int32_t id, std::int32_t window) {
  if (window != 0 || id <= 0) return false;
  return proc::EndProcess(static_cast<pid_t>(id), CurrentWaits().endGrace, [] { View().Yield(); });
}

std::filesystem::path ProgramOfProcess(std::int32_t id) {
  return id > 0 ? proc::ProgramOf(static_cast<pid_t>(id)) : std::filesystem::path();
}

}  // namespace updater
