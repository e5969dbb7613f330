#include "common/macvendor/GetMac.h"

#include <memory>
#include <system_error>

#include "common/text/VbStrings.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/jet/Workspace.h"

namespace macvendor {

std::string VendorKey(std::string_view mac) { return text::UCase(text::Left(mac, 8)); }

std::string LookupMacVendorIn(const std::filesystem::path& folder, std::string_view mac) {
  const std::filesystem::path file = fsys::FindNoCase(folder, kVendorDatabase);
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  if (!ws.OpenDatabase(file.string(), &db).ok()) return {};
  // The key goes in as a quoted literal, so no character of it changes the search.
  std::unique_ptr<jet::Recordset> rs;
  std::string vendor;
  if (db->OpenRecordset("SELECT * FROM VendorTable", &rs, jet::kOpenDynaset).ok() &&
      rs->FindFirst("[MacID] = " + jet::QuoteLiteral(VendorKey(mac))).ok() && !rs->NoMatch()) {
    jet::Value v;
    if (rs->GetValue("Vendor", &v).ok() && !v.IsNull()) vendor = v.ToText();
  }
  if (rs) rs->Close();
  db->Close();
  return vendor;
}

std::string LookupMacVendor(std::string_view mac) {
  return LookupMacVendorIn(fsys::ProgramFolder(), mac);
}

}  // namespace macvendor
