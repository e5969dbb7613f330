/*
 * Formats the log lines, appends each one with its own open and close of the file, and takes a
 * file lock that lasts as long as the process.
 */
#include "common/eventlog/ProgramLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/text/Cp1252.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "platform/fs/Files.h"

namespace eventlog {

std::string LogNowText() {
  return text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                          strings::CurrentLocale(strings::kManager));
}

std::string ProgramLogLine(const std::string& text, int number, const std::string& source) {
  // Either part alone brings the suffix: "Stopped" with 0 and "Main" gives "Stopped: 0:Main".
  if (source.empty() && number == 0) return text;
  return text + ": " + std::to_string(number) + ":" + source;
}

void AppendProgramLog(const std::filesystem::path& log, const std::string& line) {
  const int fd = fsys::OpenForWrite(log, fsys::WriteMode::kAppend, 0644);
  if (fd < 0) return;
  const std::string bytes = text::Utf8ToCp1252(LogNowText() + ": " + line) + "\r\n";
  (void)!::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

bool TakeInstanceLock(const std::filesystem::path& lock) {
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return true;
  // LOCK_NB makes a held lock fail at once instead of waiting. The lock goes with the open
  // descriptor, so closing it on success would let a second run in.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // the descriptor stays open until the process ends
}

}  // namespace eventlog
