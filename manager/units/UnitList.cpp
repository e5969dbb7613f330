/*
 * Turns the key of a type node into a column layout, a test for the units that belong under it,
 * and the filled list. One layout table gives the headers, the cells and the fields to read, so
 * these stay in step when a column changes. FillUnitList narrows the recordset to those fields,
 * walks it, filters by group and then by type, and lifts the narrowing again. The row keys built
 * here are the ones UnitIdOfKey takes apart.
 */
#include "manager/units/UnitList.h"

#include <charconv>

#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"
#include "platform/jet/Walk.h"

namespace units {
namespace {

// The first entry of each layout has to be the unit's name: UnitListRow always puts Datamaskinnavn
// in the row text and fills sub-items from the second entry on, so another field placed first
// would have a header but never be shown.
constexpr UnitListColumn kPrinter[] = {{272, 2500, "Datamaskinnavn"},
                                       {212, 3000, "MaskinType"},
                                       {211, 1500, "MemoryTotal"},
                                       {246, 1800, "IPAdr"}};
constexpr UnitListColumn kNetwork[] = {{274, 2500, "Datamaskinnavn"},
                                       {212, 3000, "MaskinType"},
                                       {214, 3500, "Serienummer"},
                                       {246, 1800, "IPAdr"}};
constexpr UnitListColumn kPhone[] = {{274, 1500, "Datamaskinnavn"},
                                     {212, 1800, "MaskinType"},
                                     {246, 1800, "IPAdr"},
                                     {214, 1800, "Serienummer"}};
constexpr UnitListColumn kUnknown[] = {{274, 2000, "Datamaskinnavn"},
                                       {244, 1800, "MAC"},
                                       {243, 3500, "MacVendor"},
                                       {246, 1800, "IPAdr"}};
constexpr UnitListColumn kDefault[] = {
    {274, 1500, "Datamaskinnavn"}, {212, 1800, "MaskinType"}, {208, 1800, "CPU"},
    {211, 800, "MemoryTotal"},     {206, 1800, "OS"},         {216, 1800, "BiosVer"},
    {246, 1800, "IPAdr"},          {214, 1800, "Serienummer"}};

bool IsDefaultLayout(std::string_view nodeKey) {
  // Compares the address of the table, not its contents: a second table with the same columns
  // would not count as the default.
  return UnitListLayout(nodeKey).data() == kDefault;
}

long LongOf(const jet::Value& v) {
  double d = 0;
  return v.ToDouble(&d) ? static_cast<long>(d) : 0;
}

}  // namespace

std::span<const UnitListColumn> UnitListLayout(std::string_view nodeKey) {
  if (nodeKey == "Printer") return kPrinter;
  if (nodeKey == "Network") return kNetwork;
  if (nodeKey == "IP-Phone" || nodeKey == "GPS") return kPhone;
  if (nodeKey == "Unknown") return kUnknown;
  return kDefault;
}

bool KeepsColumns(std::string_view nodeKey, std::size_t presentColumns) {
  // The other layouts have four columns, so among these layouts a count of eight tells the default
  // one.
  return IsDefaultLayout(nodeKey) && presentColumns == std::size(kDefault);
}

std::vector<ui::ListColumn> UnitListColumns(std::string_view nodeKey) {
  std::vector<ui::ListColumn> out;
  for (const UnitListColumn& c : UnitListLayout(nodeKey))
    out.push_back({strings::LoadResString("manager", c.caption), c.widthTwips});
  return out;
}

bool NodeListsType(std::string_view nodeKey, const jet::Value& unitType) {
  // Exact texts, letter case included: a type outside the list (such as "pc") is under no node.
  const std::string type = unitType.IsNull() ? std::string() : unitType.ToText();
  return type == nodeKey || (nodeKey == "Workstation" && type == "PC") ||
         (nodeKey == "Unknown" && type.empty());
}

bool GroupPasses(std::string_view groupFilter, const jet::Value& gGUID) {
  return groupFilter.empty() || (!gGUID.IsNull() && gGUID.ToText() == groupFilter);
}

ui::ListRow UnitListRow(std::string_view nodeKey, const jet::Recordset& rs) {
  ui::ListRow row;
  row.key = db::FieldValue(&rs, "ID").ToText() + "@dbID";
  row.text = " " + db::FieldValue(&rs, "Datamaskinnavn").ToText();
  row.smallIcon = UnitTypeImageKey(db::FieldValue(&rs, "UnitType").ToText(),
                                   db::FieldValue(&rs, "SystemStatus"),
                                   LongOf(db::FieldValue(&rs, "ActiveState")));
  const auto layout = UnitListLayout(nodeKey);
  // Sub-item i - 1 belongs under header i, so an empty value still needs its cell.
  for (std::size_t i = 1; i < layout.size(); ++i)
    row.subItems.push_back(db::FieldValue(&rs, layout[i].field).ToText());
  return row;
}

long FillUnitList(std::string_view nodeKey, std::string_view groupFilter, jet::Recordset& rsUnits,
                  ui::KeyedList& list) {
  list.Clear();
  // The pass reads the listed fields alone, not the rows' software lists.
  std::vector<int> fields;
  // Whatever the two filters and UnitListRow read must be named here or in the layout, since the
  // pass leaves other fields out.
  for (const char* name :
       {"ID", "Datamaskinnavn", "UnitType", "SystemStatus", "ActiveState", "gGUID"})
    fields.push_back(rsUnits.FieldIndex(name));
  for (const UnitListColumn& c : UnitListLayout(nodeKey))
    fields.push_back(rsUnits.FieldIndex(c.field));
  // FieldIndex gives -1 for a field the recordset lacks; such a column is dropped from the pass.
  std::erase(fields, -1);
  rsUnits.SetReadFields(fields);
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::WalkAll(rsUnits, [&] {
    if (!GroupPasses(groupFilter, rsUnits.ValueOrNull("gGUID"))) return;
    if (!NodeListsType(nodeKey, rsUnits.ValueOrNull("UnitType"))) return;
    list.AddRow(UnitListRow(nodeKey, rsUnits));
  });
  // The recordset is the caller's, so the restriction is lifted even when the walk ended early.
  rsUnits.SetReadFields({});
  return list.RowCount();
}

std::string UnitListTitle(const std::string& tag, long count) {
  return tag + " (" + std::to_string(count) + ")";
}

long UnitIdOfKey(std::string_view key) {
  const std::string_view id = key.substr(0, key.find('@'));
  long out = 0;
  const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), out);
  // The whole text before "@" must be digits with an optional minus, so "17a@dbID" gives 0, while
  // "17" without "@" gives 17. The range test matters where long has 64 bits.
  if (ec != std::errc() || end != id.data() + id.size() || out < INT32_MIN || out > INT32_MAX)
    return 0;
  return out;
}

}  // namespace units
