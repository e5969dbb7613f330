/*
 * Selects the units whose stored state fits a chosen one and builds the message text of a single
 * unit. StateOf reads a stored state as a number, and both StateListed and MessageHistory decide
 * from that; StateRows filters the walked rows through StateListed. The list index, the entry
 * texts and the state numbers are tied by position only, so StateNumberOfEntry and StateEntries
 * must change together.
 */
#include "manager/reports/SystemState.h"

#include <optional>
#include <stdexcept>

#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace reports {
namespace {

// The state of a unit as a number; nothing when it has none.
std::optional<long> StateOf(const jet::Value& v) {
  if (v.IsNull()) return std::nullopt;
  if (v.kind() == jet::Value::Kind::kLong) return v.AsLong();
  const std::string text = v.ToText();
  if (text.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const long n = std::stol(text, &used);
    // std::stol stops at the first character that is no digit, so the used count turns down "3x";
    // text without a number or out of range throws and also ends as no state.
    if (used == text.size()) return n;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

int StateNumberOfEntry(int index) {
  // Index 5 gives 6 and index 6 gives 0, in step with strings 2307 and 2305 at those places in
  // StateEntries.
  static const int kStates[7] = {1, 2, 3, 4, 5, 6, 0};
  return index >= 0 && index < 7 ? kStates[index] : 0;
}

std::vector<std::string> StateEntries() {
  std::vector<std::string> out;
  for (int id : {2300, 2301, 2302, 2303, 2304, 2307, 2305})
    out.push_back(strings::LoadResString(strings::kManager, id));
  return out;
}

bool StateListed(const jet::Value& systemStatus, int n) {
  const std::optional<long> s = StateOf(systemStatus);
  // A status without a readable number fits state 0 only; for n 6 a stored 2, 3 or 6 passes.
  if (!s) return n == 0;
  return *s == n || (n == 6 && (*s == 2 || *s == 3));
}

std::vector<ui::ListRow> StateRows(jet::Recordset& rs, const std::string& groupGUID, int n) {
  std::vector<ui::ListRow> rows;
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::WalkAll(rs, [&] {
    if (!groupGUID.empty() && db::FieldValue(&rs, "gGUID").ToText() != groupGUID) return;
    const jet::Value status = db::FieldValue(&rs, "SystemStatus");
    if (!StateListed(status, n)) return;
    ui::ListRow row;
    row.key = db::FieldValue(&rs, "ID").ToText() + "@dbID";
    row.text = " " + db::FieldValue(&rs, "Datamaskinnavn").ToText();
    row.smallIcon =
        units::UnitTypeImageKey(db::FieldValue(&rs, "UnitType").ToText(), status,
                                StateOf(db::FieldValue(&rs, "ActiveState")).value_or(0));
    for (const char* column : {"MaskinType", "IPAdr", "Serienummer"})
      row.subItems.push_back(db::FieldValue(&rs, column).ToText());
    rows.push_back(std::move(row));
  });
  return rows;
}

StateHistory MessageHistory(jet::Recordset* rsMessages, const std::string& uGUID,
                            const jet::Value& systemStatus) {
  StateHistory h;
  const long s = StateOf(systemStatus).value_or(0);
  h.icon = s == 2 ? ui::kVbExclamation : (s >= 3 && s <= 5) ? ui::kVbCritical : ui::kVbInformation;
  if (rsMessages != nullptr) {
    // No message: the walk ends at a row it cannot read, with the rows before it.
    (void)jet::WalkAll(*rsMessages, [&] {
      if (db::FieldValue(rsMessages, "uGUID").ToText() != uGUID) return;
      const std::string message = db::FieldValue(rsMessages, "Message").ToText();
      // Empty messages add nothing, so a unit that has only such rows still gets the state line
      // below.
      if (message.empty()) return;
      h.text += db::FieldValue(rsMessages, "Date").ToText() + " - " + message + "\r\n\r\n";
    });
  }
  if (h.text.empty()) h.text = s == 1 ? "System Status: OK!" : "System Status: Unknown!";
  return h;
}

}  // namespace reports
