#pragma once
// The unit lists of the software windows read from the open database: the units of one
// installed program, and every unit's installed-programs text for the catalogue.

#include <string>
#include <vector>

#include "common/ui/KeyedTree.h"
#include "manager/software/m_Software.h"

namespace db {
struct DbState;
}
namespace jet {
class Recordset;
}

namespace software {

// The row of the recordset's current unit: key ID "@dbID", text Datamaskinnavn (empty when
// null), the type-and-state icon and the two further columns as given.
ui::ListRow UnitListRow(const jet::Recordset& rs, std::string second, std::string third);

// Every unit's ID, gGUID and RegSoftware, in stored order; empty without a database.
std::vector<UnitSoftware> ReadUnitSoftware(db::DbState& s);

// The units that have the program (HentDataSql), each once: name, user (FulltNavn when not
// empty, else User), address. rsUnits2 holds all units again afterwards.
std::vector<ui::ListRow> InstalledUnits(db::DbState& s, const std::string& program,
                                        const std::string& groupGUID);

// Opens rsUnits2 on every unit again, as the windows leave it after a listing.
void ReopenUnits2(db::DbState& s);

}  // namespace software
