#include "common/macvendor/GetMac.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "base/text/VbStrings.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/icmp/Neighbour.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Workspace.h"
#include "platform/net/Sockets.h"

namespace macvendor {

std::string VendorKey(std::string_view mac) {
  return text::UCase(text::Left(mac, 8));
}

namespace {

// The vendor table read once and kept while the file stays the same (the programs only read
// it): an import or a scan asks for one vendor per unit, and the table has no index that a
// search without regard to case could use.
struct VendorCache {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  std::unordered_map<std::string, std::string> vendors;  // first row of each key
};

bool SameFile(const VendorCache& c, const std::string& path, const struct stat& st) {
  return c.path == path && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
         c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

bool LoadTable(const std::string& path, std::unordered_map<std::string, std::string>* out) {
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  if (!ws.OpenDatabase(path, &db).ok()) return false;
  std::unique_ptr<jet::Recordset> rs;
  bool ok = db->OpenRecordset("SELECT * FROM VendorTable", &rs, jet::kOpenDynaset).ok();
  const int key = ok ? rs->FieldIndex("MacID") : -1;
  const int vendor = ok ? rs->FieldIndex("Vendor") : -1;
  ok = ok && key >= 0 && vendor >= 0;
  while (ok && !rs->Eof()) {
    jet::Value k, v;
    if (rs->GetValue(key, &k).ok() && !k.IsNull()) {
      // Keys compare as the engine compares texts: without regard to case.
      out->emplace(jet::UpperText(k.ToText()),
                   rs->GetValue(vendor, &v).ok() && !v.IsNull() ? v.ToText() : std::string());
    }
    ok = rs->MoveNext().ok();
  }
  // The table is read or not: a failed close changes neither.
  if (rs) (void)rs->Close();
  (void)db->Close();
  return ok;
}

}  // namespace

std::string LookupMacVendorIn(const std::filesystem::path& folder, std::string_view mac) {
  // One stat a lookup when the file has its own name: a run asks once per unit.
  std::filesystem::path file = folder / kVendorDatabase;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    file = fsys::FindNoCase(folder, kVendorDatabase);
    if (file.empty() || ::stat(file.c_str(), &st) != 0) return {};
  }
  if (!S_ISREG(st.st_mode)) return {};
  static std::mutex mutex;
  static VendorCache cache;
  std::lock_guard<std::mutex> lock(mutex);
  if (!SameFile(cache, file.string(), st)) {
    VendorCache fresh;
    if (!LoadTable(file.string(), &fresh.vendors)) return {};
    fresh.path = file.string();
    fresh.dev = st.st_dev;
    fresh.ino = st.st_ino;
    fresh.size = st.st_size;
    fresh.mtime = st.st_mtim;
    cache = std::move(fresh);
  }
  auto it = cache.vendors.find(jet::UpperText(VendorKey(mac)));
  return it == cache.vendors.end() ? std::string() : it->second;
}

std::string LookupMacVendor(std::string_view mac) {
  return LookupMacVendorIn(fsys::ProgramFolder(), mac);
}

bool SendArpMac(const std::string& address, std::string& mac) {
  const std::uint32_t to = net::InetAddr(address);
  if (to == 0 || to == net::kInaddrNone) return false;
  const std::vector<std::uint8_t> bytes = icmp::NeighbourAddress(to);
  if (bytes.empty()) return false;
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ':';
    text += kHex[b >> 4];
    text += kHex[b & 0x0F];
  }
  mac = text;
  return true;
}

std::string GetMacAddress(const std::string& address) {
  std::string mac;
  return SendArpMac(address, mac) ? mac : std::string();
}

}  // namespace macvendor
