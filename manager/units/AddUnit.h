#pragma once
// Adding a unit by hand or completing a stored one: the unit type list, the attribute list
// (fields, custom values, custom searches) and OK's store of the unit row with its CustomVal
// row in one transaction.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/jet/Status.h"

namespace jet {
class Database;
class Recordset;
class Value;
}  // namespace jet

namespace units {

// The type list's strings in list order; the last is "Unknown".
const std::vector<int>& AddUnitTypeCaptions();
// The UnitType a list item stores (item 10, "Unknown": the empty text).
std::string AddUnitStoredType(int item);
// The item of a stored UnitType: the ten known texts exactly, any other text item 10, Null -1.
int AddUnitTypeItem(const jet::Value& unitType);

enum class AttributeKind { kField, kCustomValue, kCustomSearch };

struct AttributeItem {
  AttributeKind kind = AttributeKind::kField;
  std::string key;      // "x204", "x3" (custom value at position 3), "UserValue2"
  std::string caption;  // the item's text
  std::string tag;      // CustomDef.ID for a custom value, "UserValue<n>" for a search
  std::string column;   // the Tabell1 column of a field
  std::string value;
  bool entered = false;  // typed in this window (shown bold blue)
};

// The names of the custom searches 1 to 10 in the agent settings file ("" ones left out).
std::vector<std::pair<int, std::string>> CustomSearchNames(const std::filesystem::path& ini);
// The list: the field items, the custom values of the first ten CustomDef rows, the searches.
std::vector<AttributeItem> AttributeItems(jet::Recordset* rsCustomDef,
                                          const std::vector<std::pair<int, std::string>>& searches);
// Change mode: each field item takes the unit's column, each custom value the unit's CustomVal.
void LoadAttributeValues(const jet::Recordset& unit, jet::Database* db,
                         std::vector<AttributeItem>& items);

// The boxes in order: Datamaskinnavn, MaskinType, Serienummer, IPAdr, User.
inline constexpr std::array<const char*, 5> kUnitBoxColumns = {"Datamaskinnavn", "MaskinType",
                                                               "Serienummer", "IPAdr", "User"};

struct UnitEntry {
  bool changeMode = false;
  std::string unitGUID;  // change mode: the unit's uGUID
  long unitId = 0;       // change mode: its ID, for a unit without uGUID
  int typeItem = -1;
  bool typeChanged = false;
  std::array<std::string, 5> boxes;
  std::array<bool, 5> boxChanged{};
  std::string groupGUID;  // the chosen entry's; "" for the empty entry
  bool groupChanged = false;
  std::vector<AttributeItem> items;
};

struct AddUnitResult {
  int message = 0;        // 2702, 2703 or 2704: nothing stored
  bool unitGone = false;  // change mode: the unit has no row any more
  jet::Status status;     // a refused write: nothing stored
  std::string uGUID;      // the stored unit's
};

// Checks, then stores the unit row and its CustomVal row in one transaction (the unit found by
// its uGUID, else by ID, never as rsUnits' current row). A change without anything changed
// writes nothing. rsUnits stands on the stored unit afterwards.
AddUnitResult StoreUnit(const UnitEntry& entry, jet::Database& db, jet::Recordset& rsUnits,
                        jet::Recordset* rsGroups);

}  // namespace units
