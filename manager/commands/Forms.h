#pragma once
// The members the commands call on forms of other parts of the manager, one small interface
// each. A form of the registry that offers a member implements its interface beside
// ctlhost::Form; the commands find it with dynamic_cast, and a form without it counts as one
// that could not be loaded.

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class KeyedTree;
}

namespace commands {

// frmHomePage
class HomePageForm {
 public:
  virtual ~HomePageForm() = default;
  // The latest messages of a level ("" all levels) and the outdated units.
  virtual void RefreshInfo(const std::string& level) = 0;
};

// frmHardware, the unit detail window.
class HardwareForm {
 public:
  virtual ~HardwareForm() = default;
  // Shows the unit; noRecent keeps it out of the recent-units list, refill fills the window
  // again even when it shows this unit already.
  virtual void ShowUnitHardware(std::int32_t id, bool noRecent, bool refill) = 0;
};

// A window with a selectable list or tree of unit keys: frmListUnits.ListView1,
// frmDuplicate.TreeView2.
class UnitSelectionForm {
 public:
  virtual ~UnitSelectionForm() = default;
  // The keys of the items in index order, and whether each is selected.
  virtual std::vector<std::string> ItemKeys() const = 0;
  virtual bool ItemSelected(const std::string& key) const = 0;
  // Removes the item (and, in a tree, what is under it).
  virtual void RemoveItem(const std::string& key) = 0;
};

// frmDuplicate
class DuplicateForm : public UnitSelectionForm {
 public:
  // Runs the duplicates search (Command1_Click).
  virtual void Command1_Click() = 0;
};

// frmMessage
class MessageForm {
 public:
  virtual ~MessageForm() = default;
  virtual void SetRecipient(const std::string& text) = 0;  // Text3
};

// frmAddUnit
class AddUnitForm {
 public:
  virtual ~AddUnitForm() = default;
  virtual void SetChangeMode(bool change) = 0;
  virtual void SetUnitGUID(const std::string& uGUID) = 0;
};

// frmBrowseTreeview, the group chooser.
class BrowseTreeviewForm {
 public:
  virtual ~BrowseTreeviewForm() = default;
  // The key of the chosen group after the window closed; "" when cancelled.
  virtual std::string SelectedKey() const = 0;
};

// frmCiscoCPUMon
class CiscoCpuMonForm {
 public:
  virtual ~CiscoCpuMonForm() = default;
  virtual void SetUnitIP(const std::string& ip) = 0;
  virtual void SetUnitCommunity(const std::string& community) = 0;
  virtual void SetButtonCaption(const std::string& caption) = 0;  // zvButton1
  virtual void StartCPUMon() = 0;
  virtual void ResetCounters() = 0;
};

// frmpdh
class PerfMonForm {
 public:
  virtual ~PerfMonForm() = default;
  virtual std::string CounterLanguage() const = 0;
  virtual void SetCounterLanguage(const std::string& language) = 0;
  virtual void SetUnitMemoryTotal(std::int32_t total) = 0;
  virtual void SetUnitName(const std::string& name) = 0;
  virtual void SetButtonCaption(const std::string& caption) = 0;  // zvButton1
  virtual void StartPerfMon() = 0;
  virtual void ResetCounters() = 0;
};

// The report writers of the queries and reports part. Both are not available until that part
// gives its own.
class ReportServices {
 public:
  virtual ~ReportServices() = default;
  // The two-column system report of the unit shown in frmHardware; false when not written.
  virtual bool WriteSystemReportHtml(const std::string& path) {
    (void)path;
    return false;
  }
  // Shows the print dialog for the form and prints it; false when not printed.
  virtual bool PrintWithDialog(const std::string& formName) {
    (void)formName;
    return false;
  }
  // SaveHtmlDialog owned by frmHardware: the chosen path, "" when cancelled.
  virtual std::string SaveHtmlDialog() { return {}; }
};

}  // namespace commands
