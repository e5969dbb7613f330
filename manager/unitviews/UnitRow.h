#pragma once
// A unit's Tabell1 row as read once, and the small readings the views make of it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/jet/Value.h"

namespace jet {
class Recordset;
}

namespace unitviews {

// Column name (as the table spells it) -> value.
using UnitRow = std::map<std::string, jet::Value>;

// The current row of rs, every column; empty without a current row.
UnitRow ReadUnitRow(const jet::Recordset& rs);
// The column's value; Null when the row lacks it.
jet::Value Column(const UnitRow& row, const std::string& name);
// The column as text; nullopt for Null or a missing column (such a field gets no row).
std::optional<std::string> ColumnText(const UnitRow& row, const std::string& name);
// A tag or label text as a unit ID: decimal digits only, within 32 bits.
std::optional<std::int32_t> ParseUnitId(const std::string& text);
// "[ID] = n"; the engine binds the number as a parameter.
std::string IdCriteria(std::int32_t id);

}  // namespace unitviews
