/*
 * Restores a saved report into its query window and runs it. ReopenReport finds the row by GUID,
 * chooses the window by report type, wipes the old criteria, parses the stored parameters and sets
 * what they contain before it calls Command1_Click. Most of the window's calls go through Try, so
 * one criterion that cannot be set does not cost the others. ResetCriteria also serves the report
 * windows opened without a saved report.
 */
#include "manager/trees/ReportReopen.h"

#include <charconv>
#include <exception>
#include <functional>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/reports/Parameters.h"
#include "common/strings/StringTables.h"
#include "common/ui/KeyedTree.h"
#include "common/units/FieldVocabulary.h"
#include "manager/trees/NavigationTree.h"
#include "platform/ctlhost/Form.h"
#include "platform/jet/Field.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace trees {
namespace {

// A step that fails is passed over; the next one runs.
void Try(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The whole text must be a number: "413" gives 413, while "", "413x", " 413" and a value too large
// for int give nothing.
std::optional<int> NumberOf(const std::string& text) {
  int n = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, n);
  if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
  return n;
}

// The text of the string of that number; "" when the part is no number or there is none.
std::string ResText(const std::string& part) {
  const std::optional<int> n = NumberOf(part);
  return n ? strings::LoadResString("manager", *n) : std::string();
}

// Holds the window's drawing for a scope.
class DrawingLock {
 public:
  explicit DrawingLock(QueryWindow& w) : w_(w) { w_.LockDrawing(true); }
  ~DrawingLock() {
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
      w_.LockDrawing(false);
    } catch (const std::exception&) {
    }
  }
  DrawingLock(const DrawingLock&) = delete;
  DrawingLock& operator=(const DrawingLock&) = delete;

 private:
  QueryWindow& w_;
};

void SetCriterion(QueryWindow& w, int index, const reports::Criterion& c) {
  const std::string combo = "Combo(" + std::to_string(index) + ")";
  // The operator and the value are separate steps, so an operator the combo refuses does not lose
  // the value. An empty operator selects the first entry.
  Try([&] {
    if (c.op.empty())
      w.SetListIndex(combo, 0);
    else
      w.SetComboText(combo, c.op);
  });
  Try([&] { w.SetValueText(index, c.value); });
}

void AddCondition(QueryWindow& w, const reports::Condition& c) {
  ui::ListRow row;
  // The row count makes the key distinct when a condition occurs twice: text "x" added to a list
  // of two rows gets "x@2".
  row.key = c.text + "@" + std::to_string(w.ItemCount(4));
  row.text = ResText(c.caption);
  // A caption is either a string number or the text itself; what cannot be resolved is shown as
  // stored.
  if (row.text.empty()) row.text = c.caption;
  row.smallIcon = "default";
  row.subItems = {ResText(c.op), c.value};
  // The tag is the data type of the field behind the caption. It stays empty when no units
  // recordset is open or the caption leads to no column, and the condition is added all the same.
  std::optional<int> tag;
  if (const jet::Recordset* units = db::Db().rsUnits.get()) {
    const std::string column = units::FieldFromCaption(row.text);
    const int i = column.empty() ? -1 : units->FieldIndex(column);
    if (i >= 0) tag = units->FieldInfo(i).Type();
  }
  w.AddCondition(row, tag);
}

}  // namespace

// Each control is reset in a Try of its own, so one that fails leaves the rest to be cleared.
void ResetCriteria(QueryWindow& w) {
  Try([&] { w.ClearList(4); });
  Try([&] { w.ClearList(3); });
  Try([&] { w.UncheckAll(1); });
  Try([&] { w.UncheckAll(2); });
  for (const char* combo :
       {"Combo(0)", "Combo(1)", "Combo1", "Combo2", "Combo3", "Combo4", "Combo5"})
    Try([&] { w.SetListIndex(combo, 0); });
  Try([&] { w.SetCheck1(0); });
  for (int i = 0; i < 3; ++i) Try([&] { w.SetValueText(i, ""); });
}

void ReopenReport(NavigationHost& host, const std::string& key) {
  db::DbState& state = db::Db();
  jet::Recordset* reports = state.rsReports.get();
  if (reports == nullptr) return;
  if (!reports->FindFirst("[rGUID] = " + jet::QuoteLiteral(key)).ok() || reports->NoMatch()) return;
  const jet::Value type = reports->ValueOrNull("ReportType");
  // Only the exact text "Software" leads to frmReport2; Null and every other type open frmReport.
  const char* target = !type.IsNull() && type.ToText() == "Software" ? "frmReport2" : "frmReport";
  // Both texts are copied out before the window is touched, so the later steps do not depend on
  // where rsReports stands.
  const std::string parameters = db::FieldValue(reports, "Parameters").ToText();
  const std::string title = db::FieldValue(reports, "DisplayName").ToText();
  commands::MainWindow& main = host.Main();
  ctlhost::Form* form = main.Forms().Get(target);
  auto* w = dynamic_cast<QueryWindow*>(form);
  if (w == nullptr) return;
  // Held until the function returns, the final Command1_Click included, so the half-restored
  // states in between are not drawn.
  DrawingLock lock(*w);
  // Must come before the criteria are set: conditions are added to the list, and those of an
  // earlier report would otherwise stay among them.
  ResetCriteria(*w);
  const reports::ReportParameters p = reports::ReadParameters(parameters);
  Try([&] { main.Attach(commands::Holder::kMiddle, *form); });
  Try([&] { w->HideProperties(true); });
  for (const std::string& part : p.unitTypes)
    Try([&] {
      // Unit types are stored as string numbers and ticked by their caption, so a number without a
      // string is skipped. The columns below are ticked by the stored text itself.
      if (const std::string caption = ResText(part); !caption.empty()) w->CheckItem(1, caption);
    });
  for (const std::string& part : p.columns) Try([&] { w->CheckItem(2, part); });
  // A criterion absent from the parameters is not touched and keeps the state ResetCriteria gave
  // it.
  if (p.memory) SetCriterion(*w, 0, *p.memory);
  if (p.cpu) SetCriterion(*w, 1, *p.cpu);
  if (p.os)
    Try([&] {
      if (p.os->empty())
        w->SetListIndex("Combo1", 0);
      else
        w->SetComboText("Combo1", *p.os);
    });
  if (p.group)
    Try([&] {
      // The group is chosen by its GUID if the window can do so, else by the name rsGroups has for
      // that GUID, else the first entry is selected.
      if (w->SelectGroupByGuid(*p.group)) return;
      jet::Recordset* groups = state.rsGroups.get();
      if (groups != nullptr && groups->FindFirst("[gGUID] = " + jet::QuoteLiteral(*p.group)).ok() &&
          !groups->NoMatch())
        w->SetComboText("Combo2", db::FieldValue(groups, "Name").ToText());
      else
        w->SetListIndex("Combo2", 0);
    });
  for (const reports::Condition& c : p.conditions) Try([&] { AddCondition(*w, c); });
  if (p.link) Try([&] { w->SetComboText("Combo5", *p.link); });
  if (p.excludeInactive)
    Try([&] {
      if (const std::optional<int> v = NumberOf(*p.excludeInactive)) w->SetCheck1(*v);
    });
  Try([&] { w->SetTitle(title); });
  // Comes last because it has to find the criteria and the title already in place.
  Try([&] { w->Command1_Click(); });
}

}  // namespace trees
