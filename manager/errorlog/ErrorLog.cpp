/*
 * Builds one log line, converts it to Windows-1252 and appends it with a single write call. The
 * version that takes a folder does the work; the other passes it the program folder.
 */
#include "manager/errorlog/ErrorLog.h"

#include <unistd.h>

#include <cerrno>

#include "base/text/Cp1252.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace manager {

int WriteErrorLogIn(const std::filesystem::path& folder, const std::string& text,
                    std::int32_t number, const std::string& source) {
  std::string line = text;
  if (!(number == 0 && source.empty())) line += ": " + std::to_string(number) + ":" + source;
  const std::string bytes = text::Utf8ToCp1252(line) + "\r\n";
  const int fd = fsys::OpenForWrite(folder / kErrorLogFile, fsys::WriteMode::kAppend, 0644);
  if (fd < 0) return errno;
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  // A partial write is reported as EIO, and errno is taken before close can change it.
  const int err = n == static_cast<ssize_t>(bytes.size()) ? 0 : (n < 0 ? errno : EIO);
  ::close(fd);
  return err;
}

int WriteErrorLog(const std::string& text, std::int32_t number, const std::string& source) {
  return WriteErrorLogIn(fsys::ProgramFolder(), text, number, source);
}

}  // namespace manager
