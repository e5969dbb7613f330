#include "platform/sysinfo/InstalledPrograms.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "base/text/Cp1252.h"
#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

constexpr std::size_t kMaxStatusFile = 256u << 20;

using Stanza = std::map<std::string, std::string, std::less<>>;

std::string_view Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Calls each with the single-line fields of one paragraph; continuation lines are passed over.
template <typename Each>
void ForEachStanza(std::string_view text, Each each) {
  Stanza fields;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    if (Trim(line).empty()) {
      if (!fields.empty()) each(fields);
      fields.clear();
    } else if (line[0] != ' ' && line[0] != '\t') {
      const auto colon = line.find(':');
      if (colon != std::string_view::npos) {
        fields[std::string(line.substr(0, colon))] = std::string(Trim(line.substr(colon + 1)));
      }
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (!fields.empty()) each(fields);
}

std::string Field(const Stanza& s, std::string_view key) {
  const auto it = s.find(key);
  return it == s.end() ? std::string() : it->second;
}

bool Installed(const std::string& status) {
  // "<want> <error> <state>": ii and hi are the installed packages.
  const auto first = status.find(' ');
  const auto last = status.rfind(' ');
  if (first == std::string::npos || last == std::string::npos) return false;
  const std::string want = status.substr(0, first);
  return (want == "install" || want == "hold") && status.substr(last + 1) == "installed";
}

std::string MaintainerName(const std::string& maintainer) {
  return std::string(Trim(std::string_view(maintainer).substr(0, maintainer.find('<'))));
}

class Uninstall : public reg::RegistryProvider {
 public:
  std::vector<std::string> SubKeys(std::string_view path) const override {
    std::vector<std::string> keys;
    if (!path.empty()) return keys;
    for (const auto& p : Programs()) keys.push_back(p.name);
    return keys;
  }
  std::vector<Value> Values(std::string_view path) const override {
    for (const auto& p : Programs()) {
      if (p.name != path) continue;
      std::vector<Value> values;
      auto add = [&](const char* name, const std::string& utf8) {
        if (!utf8.empty()) {
          values.push_back({name, reg::kRegSz, text::Utf8ToCp1252(utf8) + std::string(1, '\0')});
        }
      };
      add("DisplayName", p.name);
      add("DisplayVersion", p.version);
      add("Publisher", p.publisher);
      return values;
    }
    return {};
  }

 private:
  const std::vector<InstalledProgram>& Programs() const {
    std::call_once(once_, [this] {
      programs_ = ReadInstalledPrograms();
      // Subkeys are listed by name, as the registry lists its own.
      std::sort(programs_.begin(), programs_.end(),
                [](const auto& a, const auto& b) { return a.name < b.name; });
    });
    return programs_;
  }
  mutable std::once_flag once_;
  mutable std::vector<InstalledProgram> programs_;
};

}  // namespace

std::vector<InstalledProgram> ParseInstalledPrograms(std::string_view status,
                                                     std::string_view extendedStates) {
  std::set<std::pair<std::string, std::string>> automatic;  // package, architecture
  ForEachStanza(extendedStates, [&](const Stanza& s) {
    if (Field(s, "Auto-Installed") == "1") {
      automatic.insert({Field(s, "Package"), Field(s, "Architecture")});
    }
  });

  // The native architecture is dpkg's own.
  std::string native;
  ForEachStanza(status, [&](const Stanza& s) {
    if (native.empty() && Field(s, "Package") == "dpkg") native = Field(s, "Architecture");
  });

  std::vector<InstalledProgram> out;
  ForEachStanza(status, [&](const Stanza& s) {
    const std::string package = Field(s, "Package");
    if (package.empty() || !Installed(Field(s, "Status"))) return;
    const std::string priority = Field(s, "Priority");
    if (priority == "required" || priority == "important") return;
    const std::string arch = Field(s, "Architecture");
    // apt keeps an "all" package's record under the native architecture.
    const std::string aptArch = arch == "all" && !native.empty() ? native : arch;
    if (automatic.count({package, aptArch}) || automatic.count({package, arch})) return;
    InstalledProgram p;
    p.name = package;
    if (arch != "all" &&
        (Field(s, "Multi-Arch") == "same" || (!native.empty() && arch != native))) {
      p.name += ":" + arch;
    }
    p.version = Field(s, "Version");
    p.publisher = MaintainerName(Field(s, "Maintainer"));
    out.push_back(std::move(p));
  });
  return out;
}

std::vector<InstalledProgram> ReadInstalledPrograms() {
  std::string status, states;
  if (!ReadSysFile("var/lib/dpkg/status", &status, kMaxStatusFile)) return {};
  ReadSysFile("var/lib/apt/extended_states", &states, kMaxStatusFile);
  return ParseInstalledPrograms(status, states);
}

std::shared_ptr<reg::RegistryProvider> UninstallProvider() {
  return std::make_shared<Uninstall>();
}

}  // namespace sysinfo
