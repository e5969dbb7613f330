#include "manager/unitviews/UnitRow.h"

#include <charconv>

#include "platform/jet/Recordset.h"

namespace unitviews {

UnitRow ReadUnitRow(const jet::Recordset& rs) {
  UnitRow row;
  if (rs.Eof() || rs.Bof()) return row;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    jet::Value v;
    if (rs.GetValue(i, &v).ok()) row[rs.FieldInfo(i).Name()] = std::move(v);
  }
  return row;
}

jet::Value Column(const UnitRow& row, const std::string& name) {
  auto it = row.find(name);
  return it == row.end() ? jet::Value() : it->second;
}

std::optional<std::string> ColumnText(const UnitRow& row, const std::string& name) {
  auto it = row.find(name);
  if (it == row.end() || it->second.IsNull()) return std::nullopt;
  return it->second.ToText();
}

std::optional<std::int32_t> ParseUnitId(const std::string& text) {
  std::int32_t id = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, id);
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return id;
}

std::string IdCriteria(std::int32_t id) {
  return "[ID] = " + std::to_string(id);
}

}  // namespace unitviews
