#pragma once
// What the unit views need of the unit window (frmHardware) and of the main window (MDIForm1).
// The Qt forms implement these; tests put recording fakes behind them. Nothing here knows Qt.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/ui/KeyedTree.h"
#include "platform/jet/Value.h"

namespace unitviews {

// The pane buttons zvButton2(0..6).
enum PaneButton : int {
  kPaneHardware = 0,
  kPaneSoftware = 1,
  kPaneDiverse = 2,
  kPaneSNMP = 3,
  kPaneUser = 4,
  kPaneWMI = 5,
  kPaneSMBios = 6,
};

// Check1's values: cleared, ticked, greyed.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kGrayed = 2;

// The unit a window shows, as it was read when it was shown. Writes compare against this copy,
// so that what another writer stored after the window was filled is never overwritten unseen.
struct ShownUnit {
  // lvwUnitData.Tag: the decimal ID of the shown unit; "" until the first unit is shown.
  std::string tag;
  // The unit's Tabell1 row as read once by ShowUnitHardware (column name -> value).
  std::map<std::string, jet::Value> row;
  // The column each data-list row shows, by the row's key (only rows of a real column).
  std::map<std::string, std::string> columnOfRow;
  // Set when the unit's row was read.
  std::optional<std::int32_t> id;
};

class UnitWindow {
 public:
  virtual ~UnitWindow() = default;

  virtual ui::KeyedList& lvwUnitData() = 0;
  virtual ui::KeyedList& lvwUnitSW() = 0;
  virtual ui::KeyedList& lvwUserInfo() = 0;
  // The shown unit; the window keeps it for as long as it is loaded.
  virtual ShownUnit& Shown() = 0;

  // Empties the SMBIOS tree tvwSMBios (under a drawing lock).
  virtual void ClearSMBiosTree() = 0;

  // Check1 (the active flag): value kUnchecked, kChecked or kGrayed. Setting it sets its
  // changed flag, as the user's clicks do.
  virtual void SetCheck1(int value) = 0;
  virtual int Check1() const = 0;
  virtual void SetCheck1Enabled(bool enabled) = 0;
  virtual bool Check1Changed() const = 0;
  virtual void ClearCheck1Changed() = 0;

  // Combo1 (the system state): list index 0..5 ("OK" .. "Unknown"). Setting it sets its
  // changed flag.
  virtual void SetCombo1(int listIndex) = 0;
  virtual int Combo1() const = 0;
  virtual bool Combo1Changed() const = 0;
  virtual void ClearCombo1Changed() = 0;

  // zvButton2(index).Enabled.
  virtual void SetPaneButtonEnabled(int index, bool enabled) = 0;
  // zvButton1.Caption, the background panel's caption (plain text).
  virtual void SetzvButton1Caption(const std::string& caption) = 0;
  // Switches to the pane of zvButton2(index).
  virtual void zvButton2_Click(int index) = 0;
  // Resets the window's edit state for a newly shown unit.
  virtual void ClearDataChange(bool all) = 0;
  // AutoSizeColumns on lvwUnitSW.
  virtual void AutoSizeSoftwareColumns() = 0;
  // Shows the window, not modally, without an owner.
  virtual void Show() = 0;
};

// What the unit views need of the main window and the manager's state.
class UnitViewsHost {
 public:
  virtual ~UnitViewsHost() = default;

  // MDIForm1.MousePointer (0 default, 11 hourglass) and MDIForm1.Enabled.
  virtual void SetMousePointer(int pointer) = 0;
  virtual void SetMainEnabled(bool enabled) = 0;
  // Puts the unit at the top of the recent-units tree and stores the recent list.
  virtual void AddRecentUnit(std::int32_t id, bool store) = 0;
  virtual void RefreshIcons() = 0;
  // The checked state of "S&how only units with data".
  virtual bool ShowOnlyUnitsWithData() const = 0;
  // UnitDataFilling: true while the unit window is being filled.
  virtual bool UnitDataFilling() const = 0;
  virtual void SetUnitDataFilling(bool filling) = 0;
  // Lets the message loop run once.
  virtual void DoEvents() = 0;
  // Pops up mnu(8), the event-list menu, over the unit window.
  virtual void PopupEventListMenu() = 0;
};

}  // namespace unitviews
