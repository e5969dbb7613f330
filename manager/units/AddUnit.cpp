/*
 * Builds the type and attribute choices for a unit entered by hand and writes the finished entry
 * to the database. AttributeItems makes the list, LoadAttributeValues fills it from a stored unit,
 * and StoreUnit takes the result. StoreUnit checks the input before it starts the transaction,
 * then edits or adds the unit row and, if custom values are to be written, the CustomVal row tied
 * to it by uGUID. One status runs through the write steps, so the first failure holds back the
 * later ones and is what the caller gets.
 */
#include "manager/units/AddUnit.h"

#include <memory>

#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/text/VbFormat.h"
#include "common/units/FieldVocabulary.h"
#include "platform/ini/Profile.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"

namespace units {
namespace {

// The position in this array is the item number of the type list, so its order must match the
// first ten captions of AddUnitTypeCaptions. Reordering one without the other stores a different
// type than the one chosen.
constexpr const char* kStoredTypes[] = {"PC",      "Server", "Portable", "ThinClient", "Printer",
                                        "Network", "VM",     "IP-Phone", "PDA",        "GPS"};

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// Null and the empty text come out alike, so callers that must tell them apart have to ask the
// value itself.
std::string TextOf(const jet::Value& v) {
  return v.IsNull() ? std::string() : v.ToText();
}

// A name or serial number already stored, compared as the database compares texts.
bool Taken(jet::Database& db, const char* column, const std::string& text, jet::Status* status) {
  std::unique_ptr<jet::Recordset> rs;
  *status = db.OpenRecordset(
      std::string("SELECT ID FROM Tabell1 WHERE [") + column + "] = " + jet::QuoteLiteral(text),
      &rs, jet::kOpenDynaset);
  // A failed query also gives false, so "not taken" holds only while status is ok; StoreUnit tests
  // both before it goes on.
  return status->ok() && rs != nullptr && !rs->Eof();
}

}  // namespace

const std::vector<int>& AddUnitTypeCaptions() {
  static const std::vector<int> captions = {1433, 1434, 1440, 1447, 1436, 1437,
                                            1455, 1456, 1457, 1466, 1438};
  return captions;
}

std::string AddUnitStoredType(int item) {
  // "Unknown" stores the empty text, which every window reads as a unit of unknown kind.
  if (item >= 0 && item < 10) return kStoredTypes[item];
  return {};
}

int AddUnitTypeItem(const jet::Value& unitType) {
  // -1 means no item chosen, and StoreUnit refuses a negative typeItem with message 2702.
  if (unitType.IsNull()) return -1;
  const std::string type = unitType.ToText();
  // The comparison is case-sensitive: "Server" gives item 1, "server" falls through to 10.
  for (int i = 0; i < 10; ++i)
    if (type == kStoredTypes[i]) return i;
  return 10;
}

std::vector<std::pair<int, std::string>> CustomSearchNames(const std::filesystem::path& ini) {
  std::vector<std::pair<int, std::string>> names;
  for (int n = 1; n <= 10; ++n) {
    std::string name =
        ini::GetPrivateProfileString("CustomSearch" + std::to_string(n), "Name", "", ini);
    if (const auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    // The section number stays with the name, so a gap moves nothing: names in sections 1 and 3
    // give the pairs 1 and 3, not 1 and 2.
    if (!name.empty()) names.emplace_back(n, name);
  }
  return names;
}

std::vector<AttributeItem> AttributeItems(
    jet::Recordset* rsCustomDef, const std::vector<std::pair<int, std::string>>& searches) {
  std::vector<AttributeItem> items;
  const auto field = [&](int id) {
    if (id == 201 || id == 202 || id == 212 || id == 214 || id == 246) return;
    if (!strings::HasResString(strings::kManager, id)) return;
    AttributeItem item;
    // Field keys run from x203 upwards and custom value keys from x0 to x9, so the shared "x"
    // prefix cannot make two items collide.
    item.key = "x" + std::to_string(id);
    item.caption = Res(id);
    if (item.caption.empty()) return;
    item.column = FieldFromCaption(item.caption);
    items.push_back(std::move(item));
  };
  for (int id = 201; id <= 264; ++id) field(id);
  for (int id = 276; id <= 294; ++id) field(id);
  if (rsCustomDef != nullptr) {
    // Every row read takes a position, an empty one too. No message: the items read before
    // a row that cannot be read are offered.
    int at = 0;
    (void)jet::WalkAll(*rsCustomDef, [&] {
      // Positions 0 to 9 are the ones LoadAttributeValues looks up as CustomValue0 to
      // CustomValue9; returning false ends the walk at the eleventh row.
      if (at >= 10) return false;
      const std::string caption = TextOf(rsCustomDef->ValueOrNull("Value"));
      if (!caption.empty()) {
        AttributeItem item;
        item.kind = AttributeKind::kCustomValue;
        item.key = "x" + std::to_string(at);
        item.caption = caption;
        item.tag = TextOf(rsCustomDef->ValueOrNull("ID"));
        items.push_back(std::move(item));
      }
      // Counted even when no item was added: captions "Room", "", "Floor" give the keys x0 and x2,
      // so "Floor" still takes CustomValue2.
      ++at;
      return true;
    });
  }
  for (const auto& [n, name] : searches) {
    AttributeItem item;
    item.kind = AttributeKind::kCustomSearch;
    item.key = "UserValue" + std::to_string(n);
    item.caption = name;
    item.tag = item.key;
    items.push_back(std::move(item));
  }
  return items;
}

void LoadAttributeValues(const jet::Recordset& unit, jet::Database* db,
                         std::vector<AttributeItem>& items) {
  for (AttributeItem& item : items) {
    if (item.kind != AttributeKind::kField || item.column.empty()) continue;
    // The recordset may lack the column; the item then keeps the value it had, as it does for a
    // Null.
    if (unit.FieldIndex(item.column) < 0) continue;
    const jet::Value v = unit.ValueOrNull(item.column);
    if (!v.IsNull()) item.value = v.ToText();
  }
  // CustomVal rows are found by uGUID alone, so a unit without one gets its field values and
  // nothing more.
  const std::string uGUID = TextOf(unit.ValueOrNull("uGUID"));
  if (db == nullptr || uGUID.empty()) return;
  std::unique_ptr<jet::Recordset> rs;
  if (!db->OpenRecordset("SELECT * FROM CustomVal WHERE [uGUID] = " + jet::QuoteLiteral(uGUID), &rs,
                         jet::kOpenDynaset)
           .ok() ||
      rs == nullptr || rs->Eof())
    return;
  for (int j = 0; j <= 9; ++j) {
    const std::string value = TextOf(rs->ValueOrNull("CustomValue" + std::to_string(j)));
    if (value.empty()) continue;
    // Matched by key and not by index, because empty captions leave gaps in the list. The kind is
    // tested too, so that a field item is never filled from here.
    for (AttributeItem& item : items)
      if (item.kind == AttributeKind::kCustomValue && item.key == "x" + std::to_string(j))
        item.value = value;
  }
}

AddUnitResult StoreUnit(const UnitEntry& entry, jet::Database& db, jet::Recordset& rsUnits,
                        jet::Recordset* rsGroups) {
  AddUnitResult result;
  // Boxes 0 and 2 are the name and the serial number in the order of kUnitBoxColumns. These two
  // and a type are required; the other boxes may be empty.
  if (entry.typeItem < 0 || entry.boxes[0].empty() || entry.boxes[2].empty()) {
    result.message = 2702;
    return result;
  }
  if (!entry.changeMode || entry.unitGUID.empty()) {
    if (Taken(db, "Datamaskinnavn", entry.boxes[0], &result.status)) result.message = 2703;
    // The second query runs only if the first succeeded and found nothing; otherwise it would
    // overwrite the first one's status or message.
    if (!result.message && result.status.ok() &&
        Taken(db, "Serienummer", entry.boxes[2], &result.status))
      result.message = 2704;
    if (result.message != 0 || !result.status.ok()) return result;
  }

  jet::Transaction all(db);
  if (!all.Started().ok()) {
    result.status = all.Started();
    return result;
  }
  jet::Status s;
  if (entry.changeMode) {
    const std::string criteria = entry.unitGUID.empty()
                                     ? "[ID] = " + std::to_string(entry.unitId)
                                     : "[uGUID] = " + jet::QuoteLiteral(entry.unitGUID);
    // A search that fails is reported like a unit without a row. No edit is open yet, so there is
    // nothing to cancel.
    if (!rsUnits.FindFirst(criteria).ok() || rsUnits.NoMatch()) {
      result.unitGone = true;
      return result;
    }
    // Read from the row found, not from the entry, because the CustomVal row below is looked up by
    // this value.
    result.uGUID = TextOf(rsUnits.ValueOrNull("uGUID"));
    s = rsUnits.Edit();
  } else {
    result.uGUID = db::NewGUID();
    s = rsUnits.AddNew();
  }
  // Does nothing once s holds an error, so the calls below need no check of their own and the
  // first error survives to the end.
  const auto set = [&](std::string_view column, const std::string& value) {
    if (s.ok()) s = rsUnits.SetValue(column, jet::Value::Text(value));
  };
  // A new unit counts as changed from the start, so its row is always written. In change mode the
  // type, the group, a box or an entered field has to set this.
  bool changed = !entry.changeMode || entry.typeChanged || entry.groupChanged;
  if (entry.typeChanged || !entry.changeMode) set("UnitType", AddUnitStoredType(entry.typeItem));
  for (std::size_t i = 0; i < entry.boxes.size(); ++i) {
    if (entry.boxChanged[i]) changed = true;
    if ((entry.boxChanged[i] || !entry.changeMode) && !entry.boxes[i].empty())
      set(kUnitBoxColumns[i], entry.boxes[i]);
  }
  set("UpdateStat", entry.changeMode ? "UPDATED" : "NEW");
  if (!entry.changeMode) set("uGUID", result.uGUID);
  set("DiscoveryStat", "0");
  // A chosen group is looked up again in rsGroups; if its row is gone, gGUID is not written and
  // the rest of the unit is still stored.
  if (entry.groupChanged) {
    if (entry.groupGUID.empty()) {
      set("gGUID", "");
    } else if (rsGroups != nullptr &&
               rsGroups->FindFirst("[gGUID] = " + jet::QuoteLiteral(entry.groupGUID)).ok() &&
               !rsGroups->NoMatch()) {
      set("gGUID", entry.groupGUID);
    }
  }

  std::unique_ptr<jet::Recordset> custom;
  bool customEdited = false;
  for (const AttributeItem& item : entry.items) {
    if (!s.ok()) break;
    // In change mode the list also holds values loaded from the database; without the test of
    // entered they would be written back and mark the row as changed.
    if (item.value.empty() || (entry.changeMode && !item.entered)) continue;
    if (item.kind == AttributeKind::kField) {
      if (item.column.empty()) continue;
      set(item.column, item.value);
      changed = true;
    } else if (item.kind == AttributeKind::kCustomValue) {
      // The first custom value opens the CustomVal row and the later ones go into the same open
      // edit, so the row is looked up once and saved by a single Update. Without any custom value
      // the table is not touched.
      if (!customEdited) {
        s = db.OpenRecordset(
            "SELECT * FROM CustomVal WHERE [uGUID] = " + jet::QuoteLiteral(result.uGUID), &custom,
            jet::kOpenDynaset);
        if (s.ok()) s = custom->Eof() ? custom->AddNew() : custom->Edit();
        // A row just added has no link to the unit yet; an existing one was found by its uGUID and
        // needs none.
        if (s.ok() && custom->EditMode() == jet::kEditAdd)
          s = custom->SetValue("uGUID", jet::Value::Text(result.uGUID));
        customEdited = true;
      }
      if (s.ok()) s = custom->SetValue("CustomValue" + item.tag, jet::Value::Text(item.value));
    }
    // A custom search's value is the agent's: nothing is written for it.
  }
  // Custom values do not set changed: if they are all that was entered, the unit row keeps its old
  // stamp while the CustomVal row is still saved below.
  if (changed) {
    // Stamped as the import stamps a unit.
    set("Datoversjon",
        text::FormatDate(text::Now(), text::DateForm::kGeneralDate, text::Locale::kEnUs));
    if (s.ok()) s = rsUnits.Update();
  } else if (rsUnits.EditMode() != jet::kEditNone) {
    (void)rsUnits.CancelUpdate();  // nothing of the row changed: it stays exactly as it was
  }
  if (s.ok() && customEdited) s = custom->Update();
  // Commit comes after both Updates, so neither row is stored without the other.
  if (s.ok()) s = all.Commit();
  // rsUnits belongs to the caller and must not be handed back with an edit still open.
  if (!s.ok()) {
    // The failed step's error is the one reported.
    if (rsUnits.EditMode() != jet::kEditNone) (void)rsUnits.CancelUpdate();
    if (custom && custom->EditMode() != jet::kEditNone) (void)custom->CancelUpdate();
    result.status = s;
    return result;
  }
  // The row is stored: only where the recordset then stands depends on this move.
  if (!entry.changeMode) (void)rsUnits.SetBookmark(rsUnits.LastModified());
  return result;
}

}  // namespace units
