#pragma once
// The main window as the commands see it: its panes, splitters, check marks, trees, layout,
// pointer and drawing lock, and the forms it reaches by name. The manager's MDIForm1
// implements it; tests put a fake behind it.

#include <string>
#include <string_view>

#include "common/db/DbShell.h"
#include "common/units/UnitViews.h"

namespace ctlhost {
class Form;
class FormRegistry;
}  // namespace ctlhost

namespace commands {

enum class Holder { kMiddle, kSide };   // zvFormHolder1, zvFormHolder2
enum class Splitter { kTree, kUnits };  // zvSplit1 (navigation), zvSplit2 (unit explorer)

// The menu items that carry the display options' check marks.
enum class OptionItem {
  kShowValidItems,      // mnuShow(2)
  kSplitUnits,          // mnuShow(3)
  kRefreshSystemState,  // mnuShow(5)
  kSoftwareCache,       // mnuSoftInfo(6)
};

// The mouse pointers the commands set.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHourglass = 11;

class MainWindow : public db::DbShell, public units::UnitViews {
 public:
  // The program's forms, made on first use by name.
  virtual ctlhost::FormRegistry& Forms() = 0;
  // Shows the form modally until it closes, as a dialog of the main window: over it, with
  // only a close button, kept above it (mainWindowOwner is the caller's VB owner argument).
  virtual void ShowModal(ctlhost::Form& form, bool mainWindowOwner) = 0;

  // Hosts the form in the holder; the form it held before is closed. Hosting the form that is
  // already there changes nothing.
  virtual void Attach(Holder holder, ctlhost::Form& form) = 0;
  // The Name of the holder's child form; "" when it holds none.
  virtual std::string ChildFormName(Holder holder) const = 0;
  virtual void SetHolderVisible(Holder holder, bool visible) = 0;
  virtual bool HolderVisible(Holder holder) const = 0;
  virtual void SetThemeBackgroundChild(Holder holder, bool on) = 0;
  virtual void SetHolderWidth(Holder holder, int twips) = 0;
  virtual void SetSplitterVisible(Splitter splitter, bool visible) = 0;
  virtual bool SplitterVisible(Splitter splitter) const = 0;
  virtual int SplitterWidth(Splitter splitter) const = 0;
  // ScaleWidth of the main window, in twips.
  virtual int InnerWidth() const = 0;

  // The check marks of the section buttons zvBNav(0..4), the toolbar buttons zvBmnu(i) and the
  // display options' menu items.
  virtual bool SectionChecked(int index) const = 0;
  virtual void SetSectionChecked(int index, bool checked) = 0;
  // zvBNav_Click (from DbShell) selects a section.
  virtual bool ToolbarChecked(int index) const = 0;
  virtual void SetToolbarChecked(int index, bool checked) = 0;
  // ButtonIndexByCaption over the main window's controls; 0 when none has the caption.
  virtual int ToolbarIndexByCaption(const std::string& caption) const = 0;
  virtual bool OptionChecked(OptionItem item) const = 0;
  virtual void SetOptionChecked(OptionItem item, bool checked) = 0;

  // The key of the selected node of the navigation tree tvwMenu2; "" without a selection.
  virtual std::string SelectedMenuKey() const = 0;
  virtual void RemoveMenuNode(const std::string& key) = 0;

  virtual void LayoutMainWindow() = 0;
  // LoadtvwMenu: fills the navigation tree for a section ("Hardware", ...).
  virtual void LoadtvwMenu(const std::string& section) = 0;
  virtual void SetMousePointer(int pointer) = 0;
  // Ends the manager at once (EndApplication).
  virtual void EndApplication() = 0;
};

// Holds the main window's drawing lock for a scope: released on every road out.
class UpdateLock {
 public:
  explicit UpdateLock(db::DbShell& shell) : shell_(shell) { shell_.LockMainWindowUpdate(true); }
  ~UpdateLock() { shell_.LockMainWindowUpdate(false); }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  db::DbShell& shell_;
};

}  // namespace commands
