/*
 * Supplies the choices of the unit query from three sources: lists fixed in code, captions loaded
 * by string number, and names read from a recordset or an INI file. Captions without text are
 * dropped, so a position in a returned caption list need not match the position of its number.
 * Column keys are made from string, row or section numbers instead, and gaps do not shift them.
 * AttributeEntries builds on FieldColumns and depends on its order.
 */
#include "manager/reports/UnitVocabulary.h"

#include <algorithm>

#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "platform/ini/Profile.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/TextCompare.h"

namespace reports {
namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

}  // namespace

const std::vector<int>& UnitTypeIds() {
  static const std::vector<int> ids = {1433, 1434, 1440, 1447, 1436, 1437,
                                       1455, 1456, 1457, 1466, 1438};
  return ids;
}

std::vector<std::string> UnitTypeCaptions() {
  std::vector<std::string> out;
  for (int id : UnitTypeIds())
    if (std::string text = Res(id); !text.empty()) out.push_back(std::move(text));
  return out;
}

std::vector<VocabularyItem> FieldColumns() {
  std::vector<VocabularyItem> out;
  if (std::string name = Res(274); !name.empty()) out.push_back({"x274", std::move(name), ""});
  for (int n = 201; n <= 294; ++n) {
    // Skips 265 to 275; 274 lies in that gap and was already put first above.
    if (n > 264 && n < 276) continue;
    if (std::string text = Res(n); !text.empty())
      out.push_back({"x" + std::to_string(n), std::move(text), ""});
  }
  return out;
}

void SortEntries(std::vector<std::string>& entries) {
  // Entries that differ only in case compare as equal, and the stable sort keeps them in the order
  // they came.
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return jet::CompareText(a, b) < 0;
  });
}

std::vector<std::string> AttributeEntries() {
  std::vector<std::string> out = {""};
  const std::vector<VocabularyItem> fields = FieldColumns();
  // Index 0 is passed over, which counts on string 274 having text and so standing first.
  for (std::size_t i = 1; i < fields.size(); ++i) out.push_back(fields[i].text);
  if (std::string computer = Res(200); !computer.empty()) out.push_back(std::move(computer));
  for (const char* raw : {"RegSoftware", "UserInfo", "Shares"}) out.push_back(raw);
  for (int j = 1; j <= 10; ++j) out.push_back("UserValue" + std::to_string(j));
  // Sorting comes last so that captions and raw names mix; the empty entry stays on top because it
  // sorts before any text.
  SortEntries(out);
  return out;
}

std::vector<std::string> ConditionOperators() {
  std::vector<std::string> out = {"", "=", "<", ">", "<>"};
  for (int id : {1707, 1708, 1709, 1714})
    if (std::string text = Res(id); !text.empty()) out.push_back(std::move(text));
  return out;
}

std::vector<std::string> BoundOperators() {
  return {"", "=", "<", ">"};
}

const std::vector<std::string>& OsEntries() {
  // Built on the first call and shared by reference afterwards, so callers get the same list each
  // time.
  static const std::vector<std::string> entries = {"",
                                                   "Windows CE",
                                                   "Windows 95",
                                                   "Windows 98",
                                                   "Windows NT",
                                                   "Windows 2000",
                                                   "Windows XP",
                                                   "Windows Server 2003",
                                                   "Windows Server 2008",
                                                   "Windows Vista",
                                                   "Windows 7",
                                                   "Netware",
                                                   "Linux",
                                                   "VMware ESX Server"};
  return entries;
}

const std::vector<std::string>& Joiners() {
  // The spaces belong to the values, so a joiner can go straight between two conditions.
  static const std::vector<std::string> joiners = {" AND ", " OR "};
  return joiners;
}

std::vector<VocabularyItem> CustomValueColumns(jet::Recordset* rs) {
  std::vector<VocabularyItem> out;
  if (rs == nullptr) return out;
  int n = 0;
  // No message: the columns read before a row that cannot be read are offered.
  (void)jet::WalkAll(*rs, [&] {
    // Counted before the Value is looked at, so keys follow row positions: with an empty second
    // row the keys run x1, x3. The eleventh row ends the walk.
    if (++n >= 11) return false;
    const std::string value = db::FieldValue(rs, "Value").ToText();
    if (!value.empty())
      out.push_back({"x" + std::to_string(n), value, db::FieldValue(rs, "ID").ToText()});
    return true;
  });
  return out;
}

std::filesystem::path SettingsFileOf(const std::string& databaseFolder) {
  return std::filesystem::path(databaseFolder) / "LUMITAX.INI";
}

std::vector<VocabularyItem> CustomSearchColumns(const std::filesystem::path& settingsFile) {
  std::vector<VocabularyItem> out;
  for (int j = 1; j <= 10; ++j) {
    const std::string name =
        ini::GetPrivateProfileString("CustomSearch" + std::to_string(j), "Name", "", settingsFile);
    // A section that is absent or has no Name reads as the empty default and is skipped, but the
    // others keep their number: with only CustomSearch3 filled, the one item has UserValue3 as key
    // and tag.
    if (name.empty()) continue;
    const std::string key = "UserValue" + std::to_string(j);
    out.push_back({key, name, key});
  }
  return out;
}

}  // namespace reports
