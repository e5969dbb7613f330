/*
 * Appends single lines to the log file and turns system errors into the error numbers its callers
 * handle. WriteAgentLog builds and converts the line, opens the file, writes, closes and then lets
 * Qt events run; DebugLog is a switch in front of it.
 */
#include "agent/log/AgentLog.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>

#include "base/text/Cp1252.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace agent {

std::string DebugOption;

namespace {

constexpr int kDiskFull = 61;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;

int FileError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return kPathFileAccessError;
  }
}

}  // namespace

std::filesystem::path AgentLogPath() {
  std::filesystem::path folder = fsys::TempFolder();
  // An empty folder is returned as it is; joined with the name it would give a relative path in
  // the current directory.
  return folder.empty() ? folder : folder / "lumitax.err";
}

int WriteAgentLog(const std::string& text, std::int16_t errorNumber, const std::string& source) {
  std::string line = text;
  // Either one brings in both: text "Send", number 0 and source "Net" give "Send: 0:Net".
  if (!source.empty() || errorNumber != 0) {
    line += ": " + std::to_string(errorNumber) + ":" + source;
  }
  line = text::Utf8ToCp1252(line) + "\r\n";

  const std::filesystem::path path = AgentLogPath();
  if (path.empty()) return kPathNotFound;
  int fd = fsys::OpenForWrite(path, fsys::WriteMode::kAppend);
  if (fd < 0) return FileError(errno);
  int result = 0;
  std::string_view rest = line;
  // write may take only part of the line, so the rest is offered again; an interrupted call is
  // simply repeated.
  while (!rest.empty()) {
    ssize_t n = write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result = FileError(n < 0 ? errno : EIO);
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // A close can report a late write error, but an earlier error is kept.
  if (close(fd) != 0 && result == 0) result = FileError(errno);
  // Event handlers may run before this returns, so callers must expect state to change across a
  // log call. The early returns above skip it.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  return result;
}

std::string LogDateText() {
  return text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                          strings::CurrentLocale(strings::kAgent));
}

void DebugLog(const std::string& text, std::int16_t errorNumber) {
  if (DebugOption == "1") WriteAgentLog(text, errorNumber, "");
}

}  // namespace agent
