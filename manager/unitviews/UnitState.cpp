#include "manager/unitviews/UnitState.h"

#include "common/strings/StringTables.h"
#include "manager/unitviews/UnitData.h"
#include "manager/unitviews/UnitWrite.h"

namespace unitviews {
namespace {

constexpr int kRightButton = 2;
constexpr int kStateNotStored = 2312;

struct StateControl {
  const char* column;
  jet::Value (*valueOf)(const UnitWindow&);
  void (*show)(UnitWindow&, const jet::Value&);  // puts a stored value into the control
  bool (*changed)(const UnitWindow&);
  void (*clear)(UnitWindow&);
  std::string (*describe)(const jet::Value&);
};

void StateClick(const StateControl& c, UnitWindow& window, UnitViewsHost& host, db::DbState& db,
                ui::Prompt& prompt) {
  if (!c.changed(window) || host.UnitDataFilling()) return;
  ShownUnit& shown = window.Shown();
  if (const std::optional<std::int32_t> id = ParseUnitId(shown.tag)) {
    const WriteResult r = WriteUnitColumn(
        db, *id, {c.column, c.column, Column(shown.row, c.column), c.valueOf(window), c.describe},
        prompt, false);
    if (r.outcome != WriteOutcome::kNoUnit) {
      if (r.outcome == WriteOutcome::kFailed) {
        prompt.MsgBox(strings::LoadResString(strings::kManager, kStateNotStored),
                      ui::kVbExclamation, "");
      }
      // What the row holds now, also when nothing was written.
      const jet::Value stored = r.outcome == WriteOutcome::kFailed && r.stored.empty()
                                    ? Column(shown.row, c.column)
                                    : Column(r.stored, c.column);
      shown.row[c.column] = stored;
      if (r.outcome != WriteOutcome::kStored) {
        host.SetUnitDataFilling(true);  // putting the stored value back stores nothing
        c.show(window, stored);
        host.SetUnitDataFilling(false);
      }
      host.RefreshIcons();
    }
  }
  c.clear(window);
}

const StateControl kCheck1{
    "ActiveState",
    [](const UnitWindow& w) { return jet::Value(static_cast<std::int32_t>(w.Check1())); },
    [](UnitWindow& w, const jet::Value& v) {
      double d = 0;
      w.SetCheck1(v.ToDouble(&d) && d == 0 ? kUnchecked : kChecked);
    },
    [](const UnitWindow& w) { return w.Check1Changed(); },
    [](UnitWindow& w) { w.ClearCheck1Changed(); },
    nullptr,
};

const StateControl kCombo1{
    "SystemStatus",
    [](const UnitWindow& w) { return jet::Value(static_cast<std::int32_t>(w.Combo1() + 1)); },
    [](UnitWindow& w, const jet::Value& v) { w.SetCombo1(SystemStatusIndex(v)); },
    [](const UnitWindow& w) { return w.Combo1Changed(); },
    [](UnitWindow& w) { w.ClearCombo1Changed(); },
    SystemStatusText,
};

}  // namespace

void Check1_Click(UnitWindow& window, UnitViewsHost& host, db::DbState& db, ui::Prompt& prompt) {
  StateClick(kCheck1, window, host, db, prompt);
}

void Combo1_Click(UnitWindow& window, UnitViewsHost& host, db::DbState& db, ui::Prompt& prompt) {
  StateClick(kCombo1, window, host, db, prompt);
}

void ListView1_MouseUp(UnitViewsHost& host, int button) {
  if (button == kRightButton) host.PopupEventListMenu();
}

}  // namespace unitviews
