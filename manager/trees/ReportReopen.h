#pragma once
// A saved report opened again from the navigation tree: the query window of its type is
// cleared, its stored criteria are written back into the window's controls, and the query runs.

#include <optional>
#include <string>

namespace ui {
struct ListRow;
}

namespace trees {

class NavigationHost;

// The controls of the two query windows (frmReport, frmReport2) that the reset and the
// reopening touch; both windows have them under the same names.
class QueryWindow {
 public:
  virtual ~QueryWindow() = default;
  // ListView1 (unit types), ListView2 (columns): the item of that key, if any.
  virtual void CheckItem(int listView, const std::string& key) = 0;
  virtual void UncheckAll(int listView) = 0;
  // Removes every item; ListView3 also its column headers.
  virtual void ClearList(int listView) = 0;
  virtual int ItemCount(int listView) const = 0;
  // A row of ListView4; tag the field's data type number.
  virtual void AddCondition(const ui::ListRow& row, std::optional<int> tag) = 0;
  // "Combo(0)", "Combo(1)", "Combo1" to "Combo5".
  virtual void SetListIndex(const std::string& combo, int index) = 0;
  virtual void SetComboText(const std::string& combo, const std::string& text) = 0;
  virtual void SetValueText(int index, const std::string& text) = 0;  // txtValue(index)
  // Combo2 by the gGUID its entries hold; false when the window has no such entry (the
  // group is then chosen by name).
  virtual bool SelectGroupByGuid(const std::string& gGUID) {
    (void)gGUID;
    return false;
  }
  virtual void SetCheck1(int value) = 0;
  virtual void SetTitle(const std::string& caption) = 0;  // zvButton1.Caption
  virtual void HideProperties(bool hide) = 0;
  virtual void Command1_Click() = 0;
  // Holds the window's drawing back (LockWindowUpdate on it) and lets it go.
  virtual void LockDrawing(bool lock) = 0;
};

// Clears the criteria: conditions, results and their headers, both check lists, the first
// entry of every combo box, the inactive-units box and the three value boxes.
void ResetCriteria(QueryWindow& window);

// Reopens the saved report whose rGUID is the key in frmReport2 ("Software") or frmReport.
// A missing row or window opens nothing; a failing step is passed over, and the window's
// drawing is let go on every road.
void ReopenReport(NavigationHost& host, const std::string& key);

}  // namespace trees
