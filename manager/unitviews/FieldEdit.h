#pragma once
// The single-field editor's logic: a double-click on the unit data list opens it on the row's
// field of the shown unit; OK writes that one column through WriteUnitColumn.

#include <functional>
#include <string>

#include "common/ui/Prompt.h"
#include "manager/unitviews/UnitWindow.h"

namespace db {
struct DbState;
}

namespace unitviews {

// What the editor window (frmEdit) shows and carries from its filling to OK.
struct FieldEditorState {
  std::string lblDBID;      // the unit's ID
  std::string lblMultiVal;  // "1" for a list text, else "0"
  std::string lblRecord;    // the column edited; "" for a row that shows no column
  jet::Value filledFrom;    // the column's value the box was filled from
};

class FieldEditor {
 public:
  virtual ~FieldEditor() = default;
  virtual FieldEditorState& State() = 0;
  virtual void SetUnitCaption(const std::string& caption) = 0;  // lblUnit
  // txtValue; setting it sets its changed flag.
  virtual void SetValueText(const std::string& text) = 0;
  virtual std::string ValueText() const = 0;
  virtual bool ValueChanged() const = 0;
  virtual void ClearValueChanged() = 0;
  virtual void SetReportFont() = 0;  // "Courier New" 9
  virtual void SetOkEnabled(bool enabled) = 0;
  virtual void SetIconKey(const std::string& imageKey) = 0;  // the row's image, as window icon
  virtual void ShowModal() = 0;
  virtual void Close() = 0;
};

// GetEDIDData of a WMI browser object: the report, or "" when no object can be made.
using EdidReporter =
    std::function<std::string(const std::string& monitor, const std::string& edid)>;
// The reporter over a windowless zvWMIBrowser.WMIBrowser created by its ProgID.
EdidReporter WMIBrowserEdidReporter();

// lvwUnitData's DblClick: fills editor for the selected row and shows it modally.
void lvwUnitData_DblClick(UnitWindow& window, db::DbState& db, FieldEditor& editor,
                          const EdidReporter& edid);

// The text typed as the column stores it: a list text (multiVal, or a line break typed) is ";"
// and the lines joined by ";", without trailing ";".
std::string StoredValueOf(const std::string& typed, bool multiVal);
// The box's text for a stored value: a list text one entry a line.
std::string EditTextOf(const std::string& stored, bool* multiVal);

// OK: stores the typed value and closes; a refused value leaves the editor open with a box.
void Command1_Click(FieldEditor& editor, UnitWindow& window, db::DbState& db, ui::Prompt& prompt);

}  // namespace unitviews
