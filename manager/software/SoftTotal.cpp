/*
 * Lists the units that have a given program file in a given version range. ProgramTotalUnits lets
 * the database narrow the units with a Like criterion, then SjekkFileVer tests each row against
 * the versions that FileVersionsAt cuts out of its Software text. HentFileVer supplies the range
 * from the program's definition. The listing borrows the shared rsUnits2 for its own query, so it
 * has to end with ReopenUnits2.
 */
#include "manager/software/SoftTotal.h"

#include <memory>

#include <algorithm>
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "manager/software/UnitQueries.h"
#include "manager/software/m_Software.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace software {

namespace {

// Bytes outside a to z pass unchanged, so accented letters match only in the same case.
std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

// The views point into software, which must outlive them. For "a.exe;x;y;1.2;z" and "A.EXE*" the
// result is "1.2".
std::vector<std::string_view> FileVersionsAt(std::string_view software, std::string_view progName) {
  std::vector<std::string_view> versions;
  // Letters folded byte by byte, so that places in the copy are places in the text.
  const std::string name = AsciiUpper(progName.substr(0, progName.find('*')));
  // An empty name would be found at every position.
  if (name.empty()) return versions;
  const std::string upper = AsciiUpper(software);
  for (std::size_t pos = upper.find(name); pos != std::string::npos;
       pos = upper.find(name, pos + 1)) {
    std::size_t at = pos;
    // The first search starts at the place itself, the next two one past the semicolon just found.
    for (int i = 0; i < 3 && at != std::string_view::npos; ++i)
      at = software.find(';', at + (i > 0));
    if (at == std::string_view::npos) {
      // With fewer than three semicolons left the place still counts, with an empty version.
      versions.emplace_back();
      continue;
    }
    const std::size_t end = software.find(';', at + 1);
    versions.push_back(software.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
  }
  return versions;
}

bool SjekkFileVer(std::string_view software, std::string_view progName, std::string_view minVer,
                  std::string_view maxVer) {
  // Without bounds the row is accepted unsearched; the database's Like has already chosen it.
  if (minVer.empty() && maxVer.empty()) return true;
  for (std::string_view v : FileVersionsAt(software, progName)) {
    if (VersionInRange(v, minVer, maxVer)) return true;
  }
  return false;
}

VersionRange HentFileVer(const SoftInfo& info, const std::string& title) {
  for (const ProgramDefinition& p : info.programs) {
    if (p.title == title) return {p.minVer, p.maxVer};
  }
  // Empty bounds make SjekkFileVer accept every version.
  return {};
}

std::vector<ui::ListRow> ProgramTotalUnits(db::DbState& s, const std::string& progName,
                                           const VersionRange& range,
                                           const std::string& groupGUID) {
  std::vector<ui::ListRow> rows;
  if (!s.DB) return rows;
  // Agents never search a file without a name.
  if (progName.empty()) {
    ReopenUnits2(s);
    return rows;
  }
  std::string sql =
      "Select * From Tabell1 Where Tabell1.Software Like " + SqlText("*" + progName + "*");
  if (!groupGUID.empty()) sql += " And gGUID=" + SqlText(groupGUID);
  std::unique_ptr<jet::Recordset> rs;
  if (s.DB->OpenRecordset(sql, &rs, jet::kOpenDynaset).ok()) {
    // The old recordset is given up only once the new one is open.
    s.rsUnits2 = std::move(rs);
    // Nothing is shown: the list keeps the units read before a row that cannot be read.
    (void)jet::Walk(*s.rsUnits2, [&] {
      const std::string software = db::FieldValue(s.rsUnits2, "Software").ToText();
      if (!SjekkFileVer(software, progName, range.minVer, range.maxVer)) return;
      rows.push_back(UnitListRow(*s.rsUnits2, db::FieldValue(s.rsUnits2, "User").ToText(),
                                 db::FieldValue(s.rsUnits2, "MAC").ToText()));
    });
  }
  // Must follow the walk, since it replaces the recordset the rows are read from; it also runs
  // when the query failed.
  ReopenUnits2(s);
  return rows;
}

}  // namespace software
