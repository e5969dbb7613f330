/*
 * Reads the shares from smb.conf and its includes, then adds the usershares. ConfigReader fills
 * the caller's list while it parses and also collects the two usershare settings of the global
 * section. ReadUsershares needs those settings and the finished list, so it must run after the
 * whole configuration has been read. If the main file cannot be read, no usershares are looked for
 * and the list stays empty.
 */
#include "platform/netapi/SambaConfig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

#include "base/text/VbStrings.h"
#include "platform/netapi/RootFiles.h"
#include "platform/sysinfo/SysRoot.h"

namespace netapi {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kConfigLimit = 1 << 20;
constexpr std::size_t kUsershareLimit = 1 << 16;

// Parameter names compare without case and without blanks ("usershare path", "UsersharePath").
std::string ParameterKey(std::string_view name) {
  std::string key;
  for (char c : name)
    if (c != ' ' && c != '\t') key += c;
  return text::LCase(key);
}

bool BooleanValue(const std::string& value) {
  const std::string v = text::LCase(value);
  return v == "yes" || v == "true" || v == "1" || v == "on";
}

// Parser state that lasts across included files. index_ maps upper-cased section names to
// positions in the borrowed list, since pointers would not survive its growth; the list must
// therefore start empty and only be appended to meanwhile.
class ConfigReader {
 public:
  explicit ConfigReader(std::vector<SambaShare>* shares) : shares_(shares) {}

  bool ReadFile(const std::string& relative, int depth) {
    // ReadSysFile opens regular files only, so a FIFO or a device cannot stall the read.
    std::string data;
    // The depth limit ends files that include each other in a circle. A failed include is ignored;
    // only the result for the main file reaches ReadSambaShares.
    if (depth > kMaxIncludeDepth || !sysinfo::ReadSysFile(relative, &data, kConfigLimit))
      return false;
    const std::string folder = fs::path(relative).parent_path().string();
    // Lines are joined before comments are dropped, so a comment that ends in a backslash takes
    // the next line with it.
    for (const std::string& raw : LogicalLines(data)) {
      const std::string line = text::Trim(raw);
      if (line.empty() || line[0] == '#' || line[0] == ';') continue;
      if (line[0] == '[') {
        const std::size_t close = line.find(']');
        if (close == std::string::npos) continue;
        OpenSection(text::Trim(line.substr(1, close - 1)));
        continue;
      }
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = ParameterKey(line.substr(0, eq));
      const std::string value = text::Trim(line.substr(eq + 1));
      if (key == "include") {
        // A relative include starts at the including file's folder: "extra.conf" in
        // etc/samba/smb.conf reads etc/samba/extra.conf. The current section stays open into the
        // included file, and one opened there stays open afterwards.
        if (!value.empty() && text::LCase(value) != "registry")
          ReadFile(BelowRoot(value, "/" + folder), depth + 1);
        continue;
      }
      Set(key, value);
    }
    return true;
  }

  // These defaults hold unless the global section sets the values.
  std::string usersharePath = "/var/lib/samba/usershares";
  long usershareMaxShares = 100;

 private:
  void OpenSection(const std::string& name) {
    const std::string key = text::UCase(name);
    if (key == "GLOBAL" || key.empty()) {
      current_ = -1;
      return;
    }
    auto it = index_.find(key);
    // A section that appears again continues its first entry: [Data] and later [DATA] fill one
    // share named Data, and later values win.
    if (it == index_.end()) {
      it = index_.emplace(key, shares_->size()).first;
      shares_->push_back(SambaShare{name, {}, {}, false});
    }
    current_ = static_cast<long>(it->second);
  }

  void Set(const std::string& key, const std::string& value) {
    // Parameters ahead of the first section header count as global, because current_ starts at -1.
    if (current_ < 0) {
      if (key == "usersharepath") usersharePath = value;
      // A text that is not a number gives 0, which turns usershares off.
      if (key == "usersharemaxshares") usershareMaxShares = std::strtol(value.c_str(), nullptr, 10);
      return;
    }
    SambaShare& share = (*shares_)[static_cast<std::size_t>(current_)];
    if (key == "path" || key == "directory") share.path = value;
    if (key == "comment") share.comment = value;
    if (key == "printable" || key == "printok") share.printable = BooleanValue(value);
  }

  std::vector<SambaShare>* shares_;
  std::map<std::string, std::size_t> index_;
  long current_ = -1;
};

// One usershare file: "#VERSION" lines, then key=value lines (path, comment, sharename).
bool ReadUsershare(const std::string& relative, const std::string& fileName, SambaShare* share) {
  std::string data;
  if (!sysinfo::ReadSysFile(relative, &data, kUsershareLimit)) return false;
  share->name = fileName;
  for (const std::string& line : LogicalLines(data)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "path") share->path = value;
    if (key == "comment") share->comment = value;
    // The file name serves as share name unless the file gives its own.
    if (key == "sharename" && !value.empty()) share->name = value;
  }
  // A usershare without a path is dropped.
  return !share->path.empty();
}

void ReadUsershares(const ConfigReader& config, std::vector<SambaShare>* shares) {
  if (config.usershareMaxShares <= 0 || config.usersharePath.empty()) return;
  const std::string folder = BelowRoot(config.usersharePath, "/");
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(sysinfo::SysRoot() / folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // symlink_status looks at the entry itself, so symbolic links are skipped.
    if (!name.empty() && name[0] != '.' && it->symlink_status(ec).type() == fs::file_type::regular)
      names.push_back(name);
  }
  // Sorting makes the limit below keep the same shares on each run.
  std::sort(names.begin(), names.end());
  long taken = 0;
  for (const std::string& name : names) {
    if (taken >= config.usershareMaxShares) break;
    SambaShare share;
    if (!ReadUsershare(folder + "/" + name, name, &share)) continue;
    // A share of smb.conf outranks a usershare of the same name.
    const std::string key = text::UCase(share.name);
    // Accepted usershares are in this list too, so of two with the same name the first in file
    // order wins. Skipped ones do not count towards the limit.
    if (std::any_of(shares->begin(), shares->end(),
                    [&](const SambaShare& s) { return text::UCase(s.name) == key; }))
      continue;
    shares->push_back(share);
    ++taken;
  }
}

}  // namespace

bool SambaInstalled() {
  return ProgramBelowRoot("usr/sbin/smbd");
}

bool ReadSambaShares(std::vector<SambaShare>* shares) {
  shares->clear();
  ConfigReader reader(shares);
  if (!reader.ReadFile("etc/samba/smb.conf", 0)) return false;
  ReadUsershares(reader, shares);
  return true;
}

}  // namespace netapi
