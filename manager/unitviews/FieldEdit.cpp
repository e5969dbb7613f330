/*
 * Opens an editor on the column behind the selected row of a unit's list and writes the changed
 * text back. lvwUnitData_DblClick reads the unit afresh and leaves its ID, column, stored value
 * and list flag in the editor's state; Command1_Click works from that state, so it needs the
 * double click to have run first. List values are stored as ";a;b" and edited as one line per
 * entry, with EditTextOf and StoredValueOf converting each way.
 */
#include "manager/unitviews/FieldEdit.h"

#include "base/text/VbStrings.h"
#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "manager/unitviews/UnitWrite.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/WMIBrowser.h"
#include "platform/jet/Recordset.h"

namespace unitviews {
namespace {

constexpr int kValueNotStored = 2311;

std::string ReplaceAll(const std::string& s, const std::string& what, const std::string& with) {
  return text::Replace(s, what, with);
}

// The first monitor's EDID text of a MonitorEDID list: ";" name "|" hex ...
std::string FirstEdid(const std::string& monitorEdid) {
  const std::size_t first = monitorEdid.find(';');
  if (first == std::string::npos) return {};
  const std::size_t end = monitorEdid.find(';', first + 1);
  const std::string entry =
      monitorEdid.substr(first + 1, end == std::string::npos ? end : end - first - 1);
  const std::size_t bar = entry.find('|');
  if (bar == std::string::npos) return {};
  // Takes the text between the first and second bar: ";A|00FF|x;B|11" gives "00FF". Without a
  // second bar the length wraps to a huge count, which substr cuts at the end of the entry.
  return entry.substr(bar + 1, entry.find('|', bar + 1) - bar - 1);
}

}  // namespace

EdidReporter WMIBrowserEdidReporter() {
  return [](const std::string& monitor, const std::string& edid) {
    std::unique_ptr<com::WMIBrowser> browser =
        com::CreateObject<com::WMIBrowser>("zvWMIBrowser.WMIBrowser");
    // An empty report makes the double click keep the plain stored text.
    if (!browser) return std::string();
    std::string m = monitor, e = edid;
    return browser->GetEDIDData(m, e);
  };
}

std::string EditTextOf(const std::string& stored, bool* multiVal) {
  *multiVal = !stored.empty() && stored[0] == ';';
  // Only a leading ";" marks a list; a text such as "a;b" is edited as it stands.
  if (!*multiVal) return stored;
  std::string t = ReplaceAll(stored, std::string(1, '\0'), "");
  return ReplaceAll(t.substr(1), ";", "\r\n");
}

std::string StoredValueOf(const std::string& typed, bool multiVal) {
  std::string t = ReplaceAll(typed, "\r\n", "\n");
  // A line break typed into a single value makes it a list too; a text without one is stored
  // exactly as typed.
  if (!multiVal && t.find('\n') == std::string::npos) return typed;
  // "a\r\nb\r\n" becomes ";a;b;" and loses its last ";" below. Blank lines between entries stay as
  // empty entries, and a list with all its text removed ends as "".
  t = ";" + ReplaceAll(t, "\n", ";");
  while (!t.empty() && t.back() == ';') t.pop_back();
  return t;
}

void lvwUnitData_DblClick(UnitWindow& window, db::DbState& db, FieldEditor& editor,
                          const EdidReporter& edid) {
  ui::KeyedList& list = window.lvwUnitData();
  const std::optional<ui::ListRow> row = list.Selected();
  if (list.RowCount() == 0 || !row || row->text.empty()) return;
  const std::optional<std::int32_t> id = ParseUnitId(window.Shown().tag);
  jet::Recordset* rs = db.rsUnits.get();
  if (!id || rs == nullptr || !rs->FindFirst(IdCriteria(*id)).ok() || rs->NoMatch()) return;
  const UnitRow unit = ReadUnitRow(*rs);
  FieldEditorState& state = editor.State();
  state.lblDBID = Column(unit, "ID").ToText();
  editor.SetUnitCaption(row->text);
  // Only the column this row was filled from: a search's caption may name any column.
  auto col = window.Shown().columnOfRow.find(row->key);
  const std::string column = col != window.Shown().columnOfRow.end() ? col->second : "";
  // The raw value is kept beside the edited text, because the write is given the value the editor
  // was filled from.
  state.filledFrom = column.empty() ? jet::Value() : Column(unit, column);
  bool multi = false;
  editor.SetValueText(EditTextOf(state.filledFrom.ToText(), &multi));
  state.lblMultiVal = multi ? "1" : "0";
  // A row with no known column opens with an empty text and cannot be confirmed.
  editor.SetOkEnabled(!column.empty());
  const std::string monitorEdid = Column(unit, "MonitorEDID").ToText();
  if (column == "Monitor" && !monitorEdid.empty() && edid) {
    const std::string report =
        edid(ReplaceAll(Column(unit, "Monitor").ToText(), ";", ""), FirstEdid(monitorEdid));
    if (!report.empty()) {
      editor.SetValueText(report);
      editor.SetReportFont();
      // The report replaces the stored text in the editor, so it must not be confirmed as the
      // column's value.
      editor.SetOkEnabled(false);
    }
  }
  editor.SetIconKey(row->smallIcon);
  state.lblRecord = column;
  // Comes after the texts are set, so that only later typing counts as a change.
  editor.ClearValueChanged();
  editor.ShowModal();
}

void Command1_Click(FieldEditor& editor, UnitWindow& window, db::DbState& db, ui::Prompt& prompt) {
  FieldEditorState& state = editor.State();
  const std::optional<std::int32_t> id = ParseUnitId(state.lblDBID);
  // An untouched text closes the editor without a write. Monitor is never written, even when no
  // report took the place of its text.
  if (editor.ValueChanged() && !state.lblRecord.empty() && state.lblRecord != "Monitor" && id) {
    const std::string typed = editor.ValueText();
    const std::string value = StoredValueOf(typed, state.lblMultiVal == "1");
    std::optional<ui::ListRow> row = window.lvwUnitData().Selected();
    // Row texts start with a blank, which is cut off here: " CPU" gives "CPU". With no row
    // selected the column name stands in.
    const std::string caption = row ? row->text.substr(row->text.empty() ? 0 : 1) : state.lblRecord;
    const WriteResult r = WriteUnitColumn(
        db, *id, {state.lblRecord, caption, state.filledFrom, jet::Value(value), nullptr}, prompt,
        true);
    switch (r.outcome) {
      case WriteOutcome::kStored:
        window.Shown().row[state.lblRecord] = jet::Value(value);
        // The cell gets the typed text with its line breaks, while the window's row above holds
        // the stored form.
        if (row) window.lvwUnitData().SetSubItem(row->key, 1, typed);
        break;
      case WriteOutcome::kDeclined: {
        // The stored value stays; the list shows it.
        const jet::Value stored = Column(r.stored, state.lblRecord);
        window.Shown().row[state.lblRecord] = stored;
        if (row) window.lvwUnitData().SetSubItem(row->key, 1, stored.ToText());
        break;
      }
      case WriteOutcome::kFailed: {
        std::string text = strings::LoadResString(strings::kManager, kValueNotStored);
        const std::size_t at = text.find("%1");
        if (at != std::string::npos) text.replace(at, 2, caption);
        prompt.MsgBox(text, ui::kVbExclamation, "");
        return;  // the editor stays open with the typed text
      }
      // With no unit to write to, the window keeps its values and the editor closes as after a
      // store.
      case WriteOutcome::kNoUnit:
        break;
    }
  }
  editor.Close();
}

}  // namespace unitviews
