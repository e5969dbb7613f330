#pragma once
// What the unit commands touch of the manager's windows: the form registry, the main window's
// menu and form holder, and the trees and lists that show units by their key. The manager's
// forms implement it; tests put in-memory trees and lists behind it.

#include <string>
#include <string_view>

#include "common/ui/KeyedTree.h"

namespace units {

enum class UnitTreeId {
  kUnits,        // MDIForm1.tvwUnits
  kRecent,       // MDIForm1.tvwMenu1
  kFindResults,  // frmFind.TreeView2
};

enum class UnitListId {
  kListUnits,      // frmListUnits.ListView1
  kReport3,        // frmReport3.ListView1
  kReport,         // frmReport.ListView3
  kSoftTotal,      // frmSoftTotal.ListView2
  kSoftTotalInst,  // frmSoftTotalInst.ListView2
};

// A window whose unit list the lists above name; the main window finds it by the form's name.
class UnitListForm {
 public:
  virtual ~UnitListForm() = default;
  virtual ui::KeyedList& UnitList() = 0;
};

class UnitViews {
 public:
  virtual ~UnitViews() = default;

  // True when a loaded form has exactly that name (case counts).
  virtual bool IsFormLoaded(std::string_view formName) const = 0;
  // The name of the form hosted in the main window's form holder; "" when there is none.
  virtual std::string HostedFormName() const = 0;
  // The "Split units" item of the Show menu is checked.
  virtual bool SplitUnits() const = 0;

  // The tree or list; null when its form is not loaded. Asking never loads a form.
  virtual ui::KeyedTree* Tree(UnitTreeId id) = 0;
  virtual ui::KeyedList* List(UnitListId id) = 0;

};

}  // namespace units
