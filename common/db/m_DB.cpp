/*
 * Opens the inventory database, swaps it into the shared state behind Db(), and supplies helpers
 * for code that handles its rows. Opening has a fixed order: the file is found or asked for,
 * upgraded, opened into a local DbState, and copied into Db() before the shell is told to rebuild
 * its trees. RequeryRecordsets later works on that same state and does nothing while no database
 * is open. The field helpers accept an unset recordset, which matters because only rsUnits has to
 * open.
 */
#include "common/db/m_DB.h"

#include <sys/random.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>

#include "base/text/VbStrings.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "platform/fs/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace db {
namespace {

constexpr int kFileNotFoundString = 1442;

// The existing regular file the path names: itself, else a file of that name in any case.
std::string FindDatabaseFile(const std::string& path) {
  namespace fs = std::filesystem;
  // With an error code, a file system error in these checks counts as "not a regular file" instead
  // of throwing.
  std::error_code ec;
  const fs::path p(path);
  if (fs::is_regular_file(p, ec)) return path;
  if (!p.has_filename()) return {};
  const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const fs::path found = fsys::FindNoCase(parent, p.filename().string());
  if (found.empty() || !fs::is_regular_file(found, ec)) return {};
  // A bare name is searched for in the current folder and comes back bare: "units.mdb" may return
  // "Units.MDB", not "./Units.MDB".
  return p.has_parent_path() ? found.string() : found.filename().string();
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  // Normalizing works on the text alone: "/data/a/../x.mdb" becomes "/data/x.mdb".
  return ec ? path : p.lexically_normal().string();
}

// Null when the query cannot be opened; the caller decides whether that matters.
RecordsetPtr OpenShared(jet::Database& db, const char* sql) {
  std::unique_ptr<jet::Recordset> rs;
  if (!db.OpenRecordset(sql, &rs, jet::kOpenDynaset).ok()) return nullptr;
  return RecordsetPtr(std::move(rs));
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The slash is kept, so a file name can be appended directly: "/data/x.mdb" gives "/data/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool OpenDatabase(std::string& path, DbShell& shell) {
  if (!path.empty()) {
    const std::string found = FindDatabaseFile(path);
    if (found.empty()) {
      shell.SplashNotTopMost();
      shell.Prompt().MsgBox(
          strings::LoadResString(strings::kManager, kFileNotFoundString) + " " + path,
          ui::kVbCritical, shell.ProgramTitle());
      return false;
    }
    // The caller's path takes the spelling found on disk, and keeps it even if a later step fails.
    path = found;
  } else {
    path = shell.OpenDatabaseDialog("");
    if (path.empty()) return false;
  }

  // Only a refusal ends the opening. After kStopped the file is still opened, with whatever tables
  // it has.
  if (UpgradeDatabase(path, shell) == UpgradeResult::kRefused) return false;

  // Everything is opened aside first: the state changes only when the file and its units
  // are open, so a failed open leaves the previous database in use.
  const std::string fullPath = AbsolutePath(path);
  auto ws = std::make_shared<jet::Workspace>();
  std::unique_ptr<jet::Database> opened;
  jet::Status s = ws->OpenDatabase(fullPath, &opened);
  // Only a password error leads to the second attempt; any other failure returns with Db()
  // untouched.
  if (s.Number() == jet::kNotValidPassword) s = ws->OpenDatabase(fullPath, &opened, true);
  if (!s.ok()) return false;
  std::shared_ptr<jet::Database> database(std::move(opened));
  DbState next;
  next.rsUnits = OpenShared(*database, kSqlUnits);
  // The units are the one required recordset. The others may stay null, for instance when a
  // stopped upgrade left their table uncreated.
  if (!next.rsUnits) return false;
  next.rsUnits2 = OpenShared(*database, kSqlUnits);
  next.rsMessages = OpenShared(*database, kSqlMessages);
  next.rsGroups = OpenShared(*database, kSqlGroups);
  next.rsCustomDef = OpenShared(*database, kSqlCustomDef);
  next.rsCustomVal = OpenShared(*database, kSqlCustomVal);
  next.rsReports = OpenShared(*database, kSqlReports);
  next.rsLicense = OpenShared(*database, kSqlLicense);
  next.rsImportRules = OpenShared(*database, kSqlImportRules);
  next.DatabasePath = fullPath;
  next.DatabaseFolder = FolderOf(fullPath);
  next.WS = std::move(ws);
  next.DB = std::move(database);

  registry::StoreSetting(reg::kHkeyCurrentUser, kManagerKey, "LastFile", fullPath, reg::kRegSz);

  // The old recordsets go before the old database that they read.
  DbState& state = Db();
  state.rsUnits = next.rsUnits;
  state.rsUnits2 = next.rsUnits2;
  state.rsMessages = next.rsMessages;
  state.messagesOrder = kMessagesOrder;
  state.rsGroups = next.rsGroups;
  state.rsCustomDef = next.rsCustomDef;
  state.rsCustomVal = next.rsCustomVal;
  state.rsReports = next.rsReports;
  state.rsLicense = next.rsLicense;
  state.rsImportRules = next.rsImportRules;
  // The database is replaced before the workspace that opened it, the same order as in Release().
  state.DB = next.DB;
  state.WS = next.WS;
  state.DatabasePath = next.DatabasePath;
  state.DatabaseFolder = next.DatabaseFolder;
  // Drops the second reference to each object, so that a recordset replaced during the shell calls
  // below is not kept alive by this local.
  next = DbState();

  shell.DoEvents();
  shell.LockMainWindowUpdate(true);
  shell.LoadTreeView();
  shell.LoadtvwMenu2();
  if (shell.MainWindowVisible()) shell.zvBNav_Click(0);
  shell.LockMainWindowUpdate(false);
  shell.DoEvents();
  return true;
}

void RequeryRecordsets() {
  DbState& state = Db();
  if (!state.DB) return;
  for (RecordsetPtr* rs : {&state.rsUnits, &state.rsUnits2}) {
    // The new recordset is opened before the old one is let go, so a failure leaves the member
    // usable.
    if (RecordsetPtr fresh = OpenShared(*state.DB, kSqlUnits)) *rs = std::move(fresh);
  }
  if (RecordsetPtr fresh = OpenShared(*state.DB, kSqlMessages)) {
    state.rsMessages = std::move(fresh);
    state.messagesOrder = kMessagesOrder;
  }
}

std::string NewGUID() {
  unsigned char b[16];
  size_t got = 0;
  while (got < sizeof b) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from the bytes already filled.
    const ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      std::random_device rd;
      for (; got < sizeof b; ++got) b[got] = static_cast<unsigned char>(rd());
    }
  }
  // A random GUID: version 4, variant 10.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // The masks keep the random low bits: 0xFF in byte 6 becomes 0x4F, and in byte 8 it becomes
  // 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "{";
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0x0F]);
  }
  out.push_back('}');
  return out;
}

std::string LocalDateText(std::string& dateText) {
  const std::string code = strings::LoadResString(strings::kManager, 100);
  const size_t blank = dateText.find(' ');
  if (blank != std::string::npos) dateText.erase(blank);
  auto reorder = [&](const char* from, const char* to) {
    const std::vector<std::string> parts = text::Split(dateText, from);
    // Swaps the first two parts: under "us", "24.12.2005 10:30" becomes "12/24/2005". The
    // separator changes too, so a second call leaves the text alone. With fewer than three parts
    // only the cut at the blank remains.
    if (parts.size() >= 3) dateText = parts[1] + to + parts[0] + to + parts[2];
  };
  if (code == "us" && dateText.find('.') != std::string::npos) {
    reorder(".", "/");
  } else if (code == "no" && dateText.find('/') != std::string::npos) {
    reorder("/", ".");
  }
  return dateText;
}

jet::Value FieldValue(const jet::Recordset* rs, std::string_view name) {
  if (rs == nullptr) return jet::Value();
  return rs->ValueOrNull(name);
}

bool FieldExists(const jet::Recordset* rs, std::string_view name) {
  if (rs == nullptr) return false;
  const std::string wanted = text::LCase(name);
  bool found = false;
  for (int i = 0; i < rs->FieldCount(); ++i) {
    // Both names are lowered, so "uguid" matches a column "uGUID".
    if (text::LCase(rs->FieldInfo(i).Name()) == wanted) found = true;
  }
  return found;
}

}  // namespace db
