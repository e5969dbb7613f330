/*
 * Turns the folder tokens of update list rows into real paths and reads the version and size of
 * files as text. ResolveListFolder is the gate for folders: it expands the token, resolves links
 * and lets through just what lies in the installed tree or the Common Files folder. A path,
 * version or size that cannot be had comes back empty, and callers test for that.
 */
#include "updater/core/mFileInfo.h"

#include "base/text/VbStrings.h"
#include "platform/fs/FileFacts.h"
#include "platform/fs/FileVersion.h"
#include "platform/fs/Folders.h"
#include "updater/core/UpdaterState.h"

#include <unistd.h>

#include <cstdlib>

namespace updater {

namespace fs = std::filesystem;

namespace {

std::string Folder(const fs::path& p) {
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s == "/") s.clear();  // the root: "/x", not "//x"
  return s;
}

// Compares whole path components, so /opt/ab is not inside /opt/a, while the root itself counts as
// inside. An empty root must fail here, since it would otherwise match every path.
bool Inside(const fs::path& path, const fs::path& root) {
  if (root.empty()) return false;
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// An error gives an empty path, which ResolveListFolder and Inside both refuse.
fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? fs::path() : c;
}

}  // namespace

std::string GetFileVersionText(const fs::path& path) {
  std::optional<fsys::FileVersion> v = fsys::ReadFileVersion(path);
  if (!v) v = fsys::ReadElfVersionNote(path);
  if (!v) return {};
  return std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
         std::to_string(v->build) + "." + std::to_string(v->revision);
}

std::string GetFileSizeText(const fs::path& path) {
  const std::optional<fsys::FileFacts> facts = fsys::FindFirstFileFacts(path);
  return facts ? std::to_string(facts->size) : std::string();
}

std::string ExpandPathToken(std::string_view text) {
  const std::size_t slash = text.find('\\');
  const std::string_view token = text.substr(0, slash);
  const std::string upper = text::UCase(token);
  std::string folder;
  if (upper == "APPPATH") {
    folder = Folder(State().AppPath);
    // Folder() returns "" both for the root and for an unset AppPath; the second test tells them
    // apart.
    if (folder.empty() && State().AppPath.empty()) return {};
    if (folder.empty()) folder = "";  // the root
  } else if (upper == "COMMONFILES") {
    folder = Folder(fsys::CommonFilesFolder());
    if (folder.empty()) return {};
  } else if (upper == "SYSDIR") {
    // A root process is not steered by its environment.
    const char* root = geteuid() != 0 ? std::getenv("SystemRoot") : nullptr;
    if (!root || !*root) return {};
    folder = Folder(root) + "/system32";
  } else {
    return {};
  }
  std::string rest =
      slash == std::string_view::npos ? std::string() : std::string(text.substr(slash));
  for (char& c : rest)
    if (c == '\\') c = '/';
  // A bare token that stands for the root must give "/", as "" means failure to the caller.
  if (folder.empty() && rest.empty()) return "/";
  return folder + rest;
}

fs::path ResolveListFolder(std::string_view field0) {
  const std::string expanded = ExpandPathToken(field0);
  if (expanded.empty() || expanded.find('\0') != std::string::npos) return {};
  // ".." is folded before the check: with AppPath /opt/z/upd and no links, APPPATH\..\lib becomes
  // /opt/z/lib and lies in the tree, while APPPATH\..\..\lib becomes /opt/lib and does not.
  const fs::path folder = Canonical(fs::path(expanded).lexically_normal());
  if (folder.empty()) return {};
  const fs::path tree = Canonical(State().AppPath.parent_path());
  const fs::path common = Canonical(fsys::CommonFilesFolder());
  if (Inside(folder, tree) || Inside(folder, common)) return folder;
  return {};
}

bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 5 is spelled out because the set ends in a NUL, which a plain C string would lose.
  return name.find_first_of(std::string_view("/\\*?\0", 5)) == std::string_view::npos;
}

}  // namespace updater
