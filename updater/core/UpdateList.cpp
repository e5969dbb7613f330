#include "updater/core/UpdateList.h"

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/text/VbFormat.h"
#include "platform/fs/FileFacts.h"
#include "platform/http/Http.h"
#include "updater/core/Products.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/mFileInfo.h"
#include "updater/core/mWinInet.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

namespace updater {

namespace fs = std::filesystem;

namespace {

// The considered entry's path, or empty when the row may not be collected: field 1 no bare
// name, field 0 no folder inside the installed tree, a link in the file's place.
fs::path EntryPath(const std::vector<std::string>& f) {
  if (f.size() < 2 || !IsBareFileName(f[1])) return {};
  const fs::path folder = ResolveListFolder(f[0]);
  if (folder.empty()) return {};
  const fs::path path = folder / f[1];
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return {};
  return path;
}

}  // namespace

std::string ServerRoot() {
  const std::string& host = State().UpdateHost;
  std::string name;
  int port = 0;
  if (host.find(':') != std::string::npos) {
    if (!http::ParseProxyAddress(host, &name, &port)) return {};
  } else {
    name = host;
  }
  if (name.empty()) return {};
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return {};
  return "http://" + host;
}

std::string UpdateListUrl() {
  const Product* p = ProductAt(State().ProductIndex);
  const std::string root = ServerRoot();
  if (!p || root.empty()) return {};
  return root + "/update/update.asp?swid=" + p->code;
}

void CheckUpdateReply(std::string_view reply, bool checkOnly) {
  UpdaterState& s = State();
  s.UpdatesFound = false;
  s.UpdateTotalBytes = 0;
  const std::optional<std::string> verified = VerifiedListBytes(reply, s.UpdatePublicKey);
  s.ListRejected = !verified;
  s.UpdateLines.clear();
  s.UpdateLineCount = -1;
  if (!verified) return;
  s.UpdateLines = text::Split(text::Cp1252ToUtf8(*verified), kLineBreak);
  s.UpdateLineCount = static_cast<int>(s.UpdateLines.size()) - 1;
  if (!s.UpdateLines.empty() && s.UpdateLines.back().empty()) --s.UpdateLineCount;
  for (int i = checkOnly ? 3 : 0; i <= s.UpdateLineCount; ++i) {
    const std::string& line = s.UpdateLines[static_cast<std::size_t>(i)];
    // A line without a file name (empty, or without "#") ends the reading there; what was
    // collected before it stays.
    if (text::Split(line, "#").size() < 2) break;
    const std::vector<std::string> f = SplitFields(line);
    if (f.size() < 5 || !IsSha256Hex(f[3])) continue;
    const fs::path path = EntryPath(f);
    if (path.empty()) continue;
    std::error_code ec;
    const bool folderOk = fsys::AttributesOf(path.parent_path()) == fsys::kAttrDirectory;
    if (!folderOk && !fs::exists(fs::symlink_status(path, ec))) continue;
    const std::string version = GetFileVersionText(path);
    const std::string size = version.empty() ? GetFileSizeText(path) : std::string();
    bool collect = false;
    if (!version.empty())
      collect = !f[4].empty() && f[4] != version;
    else if (!size.empty())
      collect = !f[2].empty() && f[2] != size;
    else
      collect = !f[2].empty();
    if (!collect) continue;
    s.UpdatesFound = true;
    s.UpdateTotalBytes += text::Val(f[2]);
    s.UpdateEntries.push_back(std::to_string(i));
  }
}

void CheckUpdateList(bool checkOnly) {
  const std::string url = UpdateListUrl();
  std::string why;
  CheckUpdateReply(url.empty() ? std::string() : DownloadBytes(url, &why), checkOnly);
  if (!State().ListRejected) return;
  // The window shows only that the step failed; the reason goes to the log (the journal when
  // run as a service or by the manager).
  if (why.empty()) why = url.empty() ? "no update server" : "no valid signature";
  std::fprintf(stderr, "Updalink: update list %s rejected: %s\n", url.c_str(), why.c_str());
}

}  // namespace updater
