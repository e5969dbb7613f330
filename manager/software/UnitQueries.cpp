/*
 * Reads units from the open database and turns them into list rows or into input for the
 * catalogue. InstalledUnits puts its query in the shared rsUnits2, builds rows with UnitListRow
 * and hands rsUnits2 back through ReopenUnits2. ReadUnitSoftware works on a recordset of its own
 * and leaves rsUnits2 alone. Without a database the lists come back empty, and a query that fails
 * to open gives an empty list too.
 */
#include "manager/software/UnitQueries.h"

#include <memory>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace software {

ui::ListRow UnitListRow(const jet::Recordset& rs, std::string second, std::string third) {
  const jet::Value active = db::FieldValue(&rs, "ActiveState");
  double a = 0;
  // A state that cannot be read as a number counts as 0; a fraction is cut off.
  const long activeState = active.ToDouble(&a) ? static_cast<long>(a) : 0;
  ui::ListRow row;
  // UnitIdFromKey reads the number back from the part before the "@".
  row.key = db::FieldValue(&rs, "ID").ToText() + "@dbID";
  row.text = db::FieldValue(&rs, "Datamaskinnavn").ToText();
  row.smallIcon = units::UnitTypeImageKey(db::FieldValue(&rs, "UnitType").ToText(),
                                          db::FieldValue(&rs, "SystemStatus"), activeState);
  row.subItems = {std::move(second), std::move(third)};
  return row;
}

std::vector<UnitSoftware> ReadUnitSoftware(db::DbState& s) {
  std::vector<UnitSoftware> units;
  if (!s.DB) return units;
  std::unique_ptr<jet::Recordset> rs;
  if (!s.DB->OpenRecordset("SELECT ID, gGUID, RegSoftware FROM Tabell1", &rs).ok()) return units;
  // Nothing is shown: the list keeps the units read before a row that cannot be read.
  (void)jet::Walk(*rs, [&] {
    UnitSoftware unit;
    // The bare ID, without the "@dbID" that list rows carry.
    unit.key = db::FieldValue(rs.get(), "ID").ToText();
    // Null stays apart from empty text: the catalogue skips a unit without regSoftware and takes a
    // missing gGUID as "".
    if (const jet::Value g = db::FieldValue(rs.get(), "gGUID"); !g.IsNull())
      unit.gGUID = g.ToText();
    if (const jet::Value r = db::FieldValue(rs.get(), "RegSoftware"); !r.IsNull()) {
      unit.regSoftware = r.ToText();
    }
    units.push_back(std::move(unit));
  });
  return units;
}

void ReopenUnits2(db::DbState& s) {
  if (!s.DB) return;
  std::unique_ptr<jet::Recordset> rs;
  // If the query fails, rsUnits2 keeps the recordset it had, which after a listing is the narrowed
  // one.
  if (s.DB->OpenRecordset(db::kSqlUnits, &rs, jet::kOpenDynaset).ok()) s.rsUnits2 = std::move(rs);
}

std::vector<ui::ListRow> InstalledUnits(db::DbState& s, const std::string& program,
                                        const std::string& groupGUID) {
  std::vector<ui::ListRow> rows;
  if (!s.DB) return rows;
  std::unique_ptr<jet::Recordset> rs;
  if (s.DB->OpenRecordset(HentDataSql(program, groupGUID), &rs, jet::kOpenDynaset).ok()) {
    s.rsUnits2 = std::move(rs);
    // Nothing is shown: the list keeps the units read before a row that cannot be read.
    (void)jet::Walk(*s.rsUnits2, [&] {
      std::string user = db::FieldValue(s.rsUnits2, "FulltNavn").ToText();
      // Both null and empty FulltNavn arrive here as empty text, so one test covers them.
      if (user.empty()) user = db::FieldValue(s.rsUnits2, "User").ToText();
      rows.push_back(
          UnitListRow(*s.rsUnits2, std::move(user), db::FieldValue(s.rsUnits2, "IPAdr").ToText()));
    });
  }
  // Comes after the walk, because it replaces the recordset being walked, and also runs when the
  // listing could not be opened.
  ReopenUnits2(s);
  return rows;
}

}  // namespace software
