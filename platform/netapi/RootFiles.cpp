/*
 * Turns configured paths into ones relative to the system root, and raw configuration text into
 * logical lines for the callers' parsers.
 */
#include "platform/netapi/RootFiles.h"

#include <sys/stat.h>

#include "base/text/VbStrings.h"
#include "platform/sysinfo/SysRoot.h"

namespace netapi {

std::string BelowRoot(std::string_view path, std::string_view baseFolder) {
  std::string full = !path.empty() && path.front() == '/'
                         ? std::string(path)
                         : std::string(baseFolder) + "/" + std::string(path);
  // A leading slash must go, because joining an absolute path to the root with fs::path would
  // replace the root.
  full.erase(0, full.find_first_not_of('/'));
  return full;
}

bool ProgramBelowRoot(std::string_view relative) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts too.
  return stat((sysinfo::SysRoot() / std::string(relative)).c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

std::vector<std::string> LogicalLines(std::string_view data) {
  std::vector<std::string> lines;
  std::string pending;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    std::string line(data.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = text::RTrim(line);
    if (!trimmed.empty() && trimmed.back() == '\\') {
      // Blanks before the backslash stay: "a \" followed by "b" gives "a b".
      pending += trimmed.substr(0, trimmed.size() - 1);
      continue;
    }
    lines.push_back(pending + line);
    pending.clear();
  }
  // A text that ends in a continuation still yields its last line.
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

}  // namespace netapi
