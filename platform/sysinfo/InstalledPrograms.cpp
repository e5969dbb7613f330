/*
 * Turns dpkg's status text and apt's record of automatic installs into a list of programs, and
 * serves that list as read-only registry keys. Both texts pass through one paragraph reader, fed
 * either from memory or line by line from a file. Parse collects the automatic packages first,
 * then filters the status paragraphs, and names the survivors last, because naming depends on
 * dpkg's own architecture, which may turn up anywhere in the text. The registry provider runs this
 * once, on first use, and answers later calls from the sorted list and its two indexes.
 */
#include "platform/sysinfo/InstalledPrograms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/text/Ascii.h"
#include "base/text/Cp1252.h"
#include "platform/registry/RegistryStore.h"
#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

// 256 MiB, compared with the size fstat reports; a larger file is treated like one that cannot be
// opened.
constexpr std::size_t kMaxStatusFile = 256u << 20;

// Only the fields the list needs are kept of a paragraph.
using Stanza = std::map<std::string, std::string, std::less<>>;
constexpr std::string_view kFields[] = {"Package", "Status",     "Priority",   "Architecture",
                                        "Version", "Maintainer", "Multi-Arch", "Auto-Installed"};

// The carriage return is in the set so that a line holding only "\r" still counts as blank and
// ends a paragraph.
std::string_view Trim(std::string_view s) {
  return text::TrimSet(s, " \t\r");
}

// Calls each with the single-line fields of one paragraph; continuation lines are passed over.
// nextLine gives one line (without its end) at a time and false at the end.
template <typename NextLine, typename Each>
void ForEachStanza(NextLine nextLine, Each each) {
  // The fields are copied into strings because the line view may point into a buffer that the next
  // call of nextLine overwrites.
  Stanza fields;
  std::string_view line;
  while (nextLine(&line)) {
    if (Trim(line).empty()) {
      // Several blank lines in a row, or a paragraph with none of the kept fields, produce no
      // call.
      if (!fields.empty()) each(fields);
      fields.clear();
    } else if (line[0] != ' ' && line[0] != '\t') {
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string_view key = line.substr(0, colon);
      if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields)) continue;
      // Only the first colon splits the line, so a version such as "1:2.3-4" stays whole. A field
      // repeated within a paragraph keeps its last value.
      fields[std::string(key)] = std::string(Trim(line.substr(colon + 1)));
    }
  }
  // The last paragraph may end with the text instead of a blank line.
  if (!fields.empty()) each(fields);
}

// The lines of a text.
auto TextLines(std::string_view text) {
  // The position moves one past each line end, so it exceeds the size only after the last line has
  // been given. "a\n" yields "a" and then an empty line, which ForEachStanza passes over.
  return [text, pos = std::size_t{0}](std::string_view* line) mutable {
    if (pos > text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    *line = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
}

// The lines of a regular file below the system root, read a line at a time (the status file
// can be large); no lines when it cannot be opened.
class FileLines {
 public:
  explicit FileLines(std::string_view relative) {
    const std::filesystem::path path = SysRoot() / std::filesystem::path(relative);
    // O_NONBLOCK keeps the open from waiting on a FIFO at this path; the S_ISREG test then turns
    // it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kMaxStatusFile) {
      ::close(fd);
      return;
    }
    file_ = ::fdopen(fd, "r");
    // After a successful fdopen the stream owns the descriptor and fclose closes it; only on
    // failure must it be closed here.
    if (!file_) ::close(fd);
  }
  ~FileLines() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
  }
  // The object owns the stream and the getline buffer, so a copy would release both twice. Callers
  // hand it on with std::ref.
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;
  bool ok() const { return file_ != nullptr; }
  bool operator()(std::string_view* line) {
    if (!file_) return false;
    // getline reuses and may move buffer_, so the view given out holds only until the next call.
    const ssize_t n = ::getline(&buffer_, &size_, file_);
    if (n < 0) return false;
    std::size_t len = static_cast<std::size_t>(n);
    if (len > 0 && buffer_[len - 1] == '\n') --len;
    *line = std::string_view(buffer_, len);
    return true;
  }

 private:
  FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
};

// A missing field reads as empty text, the same as a field with no value. The transparent
// comparator of Stanza lets find take the view without building a string.
std::string Field(const Stanza& s, std::string_view key) {
  const auto it = s.find(key);
  return it == s.end() ? std::string() : it->second;
}

// "install ok installed" splits into want "install" and state "installed" and passes; "deinstall
// ok config-files" fails on both.
bool Installed(const std::string& status) {
  // "<want> <error> <state>": ii and hi are the installed packages.
  const auto first = status.find(' ');
  const auto last = status.rfind(' ');
  if (first == std::string::npos || last == std::string::npos) return false;
  const std::string want = status.substr(0, first);
  return (want == "install" || want == "hold") && status.substr(last + 1) == "installed";
}

// Without a "<", find gives npos and the whole text is kept.
std::string MaintainerName(const std::string& maintainer) {
  return std::string(Trim(std::string_view(maintainer).substr(0, maintainer.find('<'))));
}

// The programs of the status file's lines, given apt's record of automatic installs.
template <typename StatusLines, typename StateLines>
std::vector<InstalledProgram> Parse(StatusLines statusLines, StateLines stateLines) {
  std::set<std::pair<std::string, std::string>> automatic;  // package, architecture
  ForEachStanza(stateLines, [&](const Stanza& s) {
    // Stored as a pair, since the same package can be automatic for one architecture and chosen by
    // hand for another.
    if (Field(s, "Auto-Installed") == "1") {
      automatic.insert({Field(s, "Package"), Field(s, "Architecture")});
    }
  });

  struct Candidate {
    InstalledProgram program;
    std::string arch;
    bool multiArchSame = false;
  };
  std::vector<Candidate> candidates;
  std::string native;  // dpkg's own architecture
  ForEachStanza(statusLines, [&](const Stanza& s) {
    const std::string package = Field(s, "Package");
    // Taken before the filters below, which could drop dpkg's own paragraph, for instance for its
    // priority.
    if (native.empty() && package == "dpkg") native = Field(s, "Architecture");
    if (package.empty() || !Installed(Field(s, "Status"))) return;
    const std::string priority = Field(s, "Priority");
    if (priority == "required" || priority == "important") return;
    Candidate c;
    c.program.name = package;
    c.program.version = Field(s, "Version");
    c.program.publisher = MaintainerName(Field(s, "Maintainer"));
    c.arch = Field(s, "Architecture");
    c.multiArchSame = Field(s, "Multi-Arch") == "same";
    candidates.push_back(std::move(c));
  });

  std::vector<InstalledProgram> out;
  for (Candidate& c : candidates) {
    const std::string& package = c.program.name;
    // apt keeps an "all" package's record under the native architecture.
    const std::string aptArch = c.arch == "all" && !native.empty() ? native : c.arch;
    // Both spellings are tried: with native amd64, an "all" package is automatic if recorded under
    // amd64 or under "all".
    if (automatic.count({package, aptArch}) || automatic.count({package, c.arch})) continue;
    // With native amd64, an i386 package "foo" becomes "foo:i386", and a "same" package "bar"
    // becomes "bar:amd64". When the native architecture is unknown, only "same" packages get the
    // suffix.
    if (c.arch != "all" && (c.multiArchSame || (!native.empty() && c.arch != native))) {
      c.program.name += ":" + c.arch;
    }
    out.push_back(std::move(c.program));
  }
  return out;
}

// The tree is one level deep: the empty path is the Uninstall key itself, and a program's name is
// the path of its subkey. The methods are const, so the list they load on demand is mutable.
class Uninstall : public reg::RegistryProvider {
 public:
  std::vector<std::string> SubKeys(std::string_view path) const override {
    std::vector<std::string> keys;
    // Program keys have no subkeys of their own.
    if (!path.empty()) return keys;
    for (const auto& p : Programs()) keys.push_back(p.name);
    return keys;
  }
  std::vector<Value> Values(std::string_view path) const override {
    std::vector<Value> values;
    const InstalledProgram* p = Program(path);
    if (!p) return values;
    auto add = [&](const char* name, const std::string& utf8) {
      // A field the package lacks gives no value at all, not an empty one.
      if (!utf8.empty()) {
        values.push_back({name, reg::kRegSz, text::Utf8ToCp1252(utf8) + std::string(1, '\0')});
      }
    };
    add("DisplayName", p->name);
    add("DisplayVersion", p->version);
    add("Publisher", p->publisher);
    return values;
  }
  // Matches by folded name but hands back the stored spelling, which is what the exact lookup in
  // Program needs.
  bool FindSubKey(std::string_view path, std::string_view name, std::string* found) const override {
    if (!path.empty()) return false;
    // Called for its loading alone; the index is empty until it has run.
    Programs();
    const auto it = byFoldedName_.find(reg::FoldName(name));
    if (it == byFoldedName_.end()) return false;
    *found = programs_[it->second].name;
    return true;
  }
  bool SubKeyAt(std::string_view path, std::size_t index, std::string* name) const override {
    if (!path.empty() || index >= Programs().size()) return false;
    *name = programs_[index].name;
    return true;
  }

 private:
  // The program of a subkey path as SubKeys names it.
  const InstalledProgram* Program(std::string_view path) const {
    Programs();
    const auto it = byName_.find(path);
    return it == byName_.end() ? nullptr : &programs_[it->second];
  }
  const std::vector<InstalledProgram>& Programs() const {
    // call_once makes concurrent first callers wait for one load. Nothing changes the members
    // afterwards, so they are read without a lock.
    std::call_once(once_, [this] {
      programs_ = ReadInstalledPrograms();
      // Subkeys are listed by name, as the registry lists its own.
      std::sort(programs_.begin(), programs_.end(),
                [](const auto& a, const auto& b) { return a.name < b.name; });
      for (std::size_t i = 0; i < programs_.size(); ++i) {
        // The keys are views of the strings in programs_, so the indexes are built after the sort,
        // and the vector must not be reordered or resized from then on.
        byName_.emplace(programs_[i].name, i);
        byFoldedName_.emplace(reg::FoldName(programs_[i].name), i);  // the first of equals
      }
    });
    return programs_;
  }
  mutable std::once_flag once_;
  mutable std::vector<InstalledProgram> programs_;
  // Indexes into programs_, so that each of the layer's calls finds its key at once.
  mutable std::map<std::string_view, std::size_t> byName_;
  mutable std::unordered_map<std::string, std::size_t> byFoldedName_;
};

}  // namespace

std::vector<InstalledProgram> ParseInstalledPrograms(std::string_view status,
                                                     std::string_view extendedStates) {
  return Parse(TextLines(status), TextLines(extendedStates));
}

std::vector<InstalledProgram> ReadInstalledPrograms() {
  FileLines status("var/lib/dpkg/status");
  // Without the status file there is nothing to list, whereas a missing extended_states merely
  // gives no lines, and no package then counts as automatic.
  if (!status.ok()) return {};
  FileLines states("var/lib/apt/extended_states");
  // Parse takes its line sources by value; std::ref lets it pull from these two objects, which
  // cannot be copied.
  return Parse(std::ref(status), std::ref(states));
}

std::shared_ptr<reg::RegistryProvider> UninstallProvider() {
  return std::make_shared<Uninstall>();
}

}  // namespace sysinfo
