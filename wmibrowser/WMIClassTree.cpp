// The class tree: Connect with its categories and status list, and the clicks that browse it.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <type_traits>

#include "base/text/VbStrings.h"
#include "common/net/wsockbas.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/ui/Prompt.h"
#include "wmibrowser/WMIBrowserCore.h"
#include "wmibrowser/m_WMI.h"

namespace wmibrowser {

// Builds the class tree for the module's host and answers clicks on it. Connect empties the old
// state, connects, adds the host as root with a node for each class in this table, then fills the
// status rows and the summary. Tree changes go through the mirrors, which change the memory model
// first and the attached view only if the model accepted. TreeClick works on the selected key, so
// a double-click on a list row selects the matching node first. Keys carry the meaning: a class
// node's key is its class name, and keys with "|" hold an instance number or a class name before
// the bar.
const Category kCategories[44] = {
    {"Motherboard", "Win32_Baseboard"},
    {"Battery", "Win32_Battery"},
    {"Bios", "Win32_BIOS"},
    {"Bus", "Win32_Bus"},
    {"Cache Memory", "Win32_CacheMemory"},
    {"CDROM Drive", "Win32_CDROMDrive"},
    {"Desktop Monitor", "Win32_DesktopMonitor"},
    {"Disk Drive", "Win32_DiskDrive"},
    {"IDE Controller", "Win32_IDEController"},
    {"IDE Controller Device", "Win32_IDEControllerDevice"},
    {"Infrared Device", "Win32_InfraredDevice"},
    {"Keyboard", "Win32_Keyboard"},
    {"Logical Disk", "Win32_LogicalDisk"},
    {"Mapped Logical Disk", "Win32_MappedLogicalDisk"},
    {"Network Adapter", "Win32_NetworkAdapter"},
    {"Network Adapter Configuration", "Win32_NetworkAdapterConfiguration"},
    {"OnBoard Device", "Win32_OnBoardDevice"},
    {"Parallel Port", "Win32_ParallelPort"},
    {"Physical Memory", "Win32_PhysicalMemory"},
    {"PnP Entity", "Win32_PnPEntity"},
    {"Pointing Device", "Win32_PointingDevice"},
    {"Portable Battery", "Win32_PortableBattery"},
    {"Printer", "Win32_Printer"},
    {"Product", "Win32_Product"},
    {"SCSI Controller", "Win32_SCSIController"},
    {"SCSI Controller Device", "Win32_SCSIControllerDevice"},
    {"Serial Port", "Win32_SerialPort"},
    {"Sound Device", "Win32_SoundDevice"},
    {"System Enclosure", "Win32_SystemEnclosure"},
    {"System Slot", "Win32_SystemSlot"},
    {"Tape Drive", "Win32_TapeDrive"},
    {"Uninterruptible Power Supply", "Win32_UninterruptiblePowerSupply"},
    {"USB Controller", "Win32_USBController"},
    {"Video Controller", "Win32_VideoController"},
    {"Computer", "Win32_ComputerSystem"},
    {"Processor", "Win32_Processor"},
    {"Logical Memory Configuration", "Win32_LogicalMemoryConfiguration"},
    {"OperatingSystem", "Win32_OperatingSystem"},
    {"Share", "Win32_Share"},
    {"Environment", "Win32_Environment"},
    {"Service", "Win32_Service"},
    {"Disk Partition", "Win32_DiskPartition"},
    {"Processes", "Win32_Process"},
    {"Computer System Product", "Win32_ComputerSystemProduct"},
};

namespace {

// A reading of the status list as written by the record, in either decimal form, rounded to
// whole degrees half to even as the icons compare them; a field that is not a number counts
// as 0.
double Reading(const std::string& field) {
  std::string s = field;
  // The record's text may use a decimal comma, depending on the control's locale, so it becomes a
  // point before Val reads it. With the default rounding mode "44,5" gives 44 and "45,5" gives 46.
  std::replace(s.begin(), s.end(), ',', '.');
  return std::nearbyint(text::Val(s));
}

// The instance number before the first "|": only a whole decimal number in 16 bits.
bool InstanceNumber(const std::string& text, std::int16_t* out) {
  // Five digits at most keep the value below 100000, so stol cannot overflow or throw.
  if (text.empty() || text.size() > 5) return false;
  // The cast matters: isdigit is undefined for a negative char, which bytes above 127 can be.
  if (!std::all_of(text.begin(), text.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return false;
  const long n = std::stol(text);
  // "32767" is accepted and "32768" refused, so the cast below loses nothing. On refusal the
  // output is left untouched.
  if (n > 32767) return false;
  *out = static_cast<std::int16_t>(n);
  return true;
}

bool Contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The normal pointer over the panes on every way out.
class PointerGuard {
 public:
  // Sets the hourglass at once. The destructor sets the normal pointer, not the one shown before,
  // so an inner guard that ends early also ends the hourglass of an outer one.
  explicit PointerGuard(std::function<void(int)> set) : set_(std::move(set)) {
    set_(kPointerHourglass);
  }
  ~PointerGuard() { set_(kPointerNormal); }

 private:
  std::function<void(int)> set_;
};

}  // namespace

namespace {

// A change made to the model, and to the view only when the model took it.
template <class View, class... Args, class... Given>
int Mirrored(int (View::*change)(Args...), std::type_identity_t<View>& model, View* view,
             const Given&... given) {
  // Called through the base class's member pointer, so virtual dispatch reaches the memory model's
  // override. The identity type keeps the model out of template deduction, which lets a MemoryTree
  // or MemoryList bind to the base reference.
  const int r = (model.*change)(given...);
  // 0 means the model took the change. The view's own result is dropped; callers see only the
  // model's.
  if (r == 0 && view) (view->*change)(given...);
  return r;
}

}  // namespace

int TreeMirror::AddNode(const std::string& parentKey, const std::string& key,
                        const std::string& text, const std::string& image) {
  return Mirrored(&ui::KeyedTree::AddNode, model, view, parentKey, key, text, image);
}
int TreeMirror::RemoveNode(const std::string& key) {
  return Mirrored(&ui::KeyedTree::RemoveNode, model, view, key);
}
int TreeMirror::MoveNode(const std::string& key, const std::string& newParentKey) {
  return Mirrored(&ui::KeyedTree::MoveNode, model, view, key, newParentKey);
}
int TreeMirror::SetNodeImage(const std::string& key, const std::string& image) {
  return Mirrored(&ui::KeyedTree::SetNodeImage, model, view, key, image);
}
// Clearing has no result to test, so model and view are both cleared without a condition.
void TreeMirror::Clear() {
  model.Clear();
  if (view) view->Clear();
}
void TreeMirror::SetTopLevelSorted(bool sorted) {
  model.SetTopLevelSorted(sorted);
  if (view) view->SetTopLevelSorted(sorted);
}

int ListMirror::AddRow(const ui::ListRow& row) {
  return Mirrored(&ui::KeyedList::AddRow, model, view, row);
}
int ListMirror::RemoveRow(const std::string& key) {
  return Mirrored(&ui::KeyedList::RemoveRow, model, view, key);
}
int ListMirror::SetSmallIcon(const std::string& key, const std::string& icon) {
  return Mirrored(&ui::KeyedList::SetSmallIcon, model, view, key, icon);
}
void ListMirror::Clear() {
  model.Clear();
  if (view) view->Clear();
}

bool WMIBrowserCore::expanded(const std::string& key) const {
  return Contains(expanded_, key);
}

std::vector<std::string> WMIBrowserCore::DisplayChildren(const std::string& key) const {
  std::vector<std::string> keys = tree_.model.Children(key);
  // The model keeps its own order; sorting happens on this copy at each call, so nodes added after
  // SortChildren also come out in place. Children with equal texts keep the model's order.
  if (Contains(sorted_, key)) {
    std::stable_sort(keys.begin(), keys.end(), [this](const std::string& a, const std::string& b) {
      // Find is dereferenced without a test because the keys come straight from the model's own
      // child list.
      return text::StrComp(tree_.model.Find(a)->text, tree_.model.Find(b)->text,
                           text::Compare::kText) < 0;
    });
  }
  return keys;
}

void WMIBrowserCore::SetPointer(int pointer) {
  pointer_ = pointer;
  if (observer_) observer_->PointerChanged(pointer);
}

void WMIBrowserCore::SetStatusVisible(bool visible) {
  statusVisible_ = visible;
  if (observer_) observer_->StatusPaneChanged(visible);
}

void WMIBrowserCore::Expand(const std::string& key) {
  if (!tree_.HasNode(key)) return;
  // The key is recorded once, but the observer is told on each call, so a repeated Expand still
  // reaches the window.
  if (!Contains(expanded_, key)) expanded_.push_back(key);
  if (observer_) observer_->NodeExpanded(key);
}

void WMIBrowserCore::SortChildren(const std::string& key) {
  if (!tree_.HasNode(key)) return;
  if (!Contains(sorted_, key)) sorted_.push_back(key);
  if (observer_) observer_->ChildrenSorted(key);
}

void WMIBrowserCore::Connect() {
  WmiModule& m = Module();
  // The old tree, record and connections go before the new connection is tried, so a failed
  // connect does not leave the previous host's data behind.
  Clear();
  ClearWMIInfo();
  ReleaseConnections();
  // Declared before the connection attempt, so the early return below also puts the normal pointer
  // back.
  PointerGuard pointer([this](int p) { SetPointer(p); });
  wsock::LetEventsRun();
  bool quiet = false;
  if (!ConnectWMI(m.host, m.user, m.password, quiet)) return;
  wsock::LetEventsRun();

  // A copy, so the root and its children are added under one and the same key through all the
  // steps below.
  const std::string host = m.host;
  tree_.AddNode("", host, strings::LoadResString("wmibrowser", 103) + ": " + host, "1");
  // The class name is the key and the caption only the text; TreeClick later passes the key on as
  // the class to list.
  for (const Category& c : kCategories) tree_.AddNode(host, c.className, c.caption, "2");
  Expand(host);
  SortChildren(host);

  CollectWMIInfo();
  // Tested after CollectWMIInfo because the status belongs to the record. At 0 no status rows are
  // added.
  if (m.HostInfo.SystemStatus > 0) AddStatusRows();

  ListAllInstances();
  // Puts the hourglass back for the remaining steps, whatever pointer the listing left; the guard
  // still ends with the normal one.
  SetPointer(kPointerHourglass);

  if (m.apDebug && m.CimService) {
    std::vector<std::string> classes;
    (void)m.CimService->SubclassesOf("", &classes);  // a failed listing adds no class
    for (const std::string& c : classes) tree_.AddNode(host, c, c, "2");
    // Expanding and sorting are announced again because the host has just received more children.
    Expand(host);
    SortChildren(host);
  }
  ShowHostSummary();
  wsock::LetEventsRun();
}

void WMIBrowserCore::AddStatusRows() {
  const com::WMIInfo& h = Module().HostInfo;
  const std::string zones = MemberText(h.ThermalZoneTemperature);
  if (!zones.empty()) {
    const std::vector<std::string> entries = text::Split(zones, ";");
    // Each entry in the record is written with a leading ";", so splitting ";50|70|90" gives an
    // empty element 0 and the first zone at index 1.
    for (std::size_t i = 1; i < entries.size(); ++i) {
      std::vector<std::string> f = text::Split(entries[i], "|");
      // Pads a short entry to three fields, so the reads below stay in range.
      f.resize(std::max<std::size_t>(f.size(), 3));
      // Whole degrees: a zone just above its passive point may show "ok" although the record
      // counts it as a warning.
      const double current = Reading(f[0]), passive = Reading(f[1]), critical = Reading(f[2]);
      std::string icon = "ok";
      // A missing trip point is an empty field, which reads as 0, and the test against 0 then
      // switches that comparison off. The critical test comes second so that "error" replaces
      // "warning": 95|70|90 passes both and shows "error".
      if (current > passive && passive > 0) icon = "warning";
      if (current > critical && critical > 0) icon = "error";
      // The index keeps the row keys distinct, as the zones carry no name in the record.
      const std::string n = std::to_string(i);
      ui::ListRow row;
      row.key = "ThermalZoneTemperature" + n;
      row.text = "ThermalZoneTemperature(" + n + ")";
      row.smallIcon = icon;
      row.subItems = {"Current: " + f[0] + "°C ,  PassivePoint: " + f[1] +
                      "°C ,  CriticalPoint: " + f[2] + "°C"};
      status_.rows->AddRow(row);
    }
    SetStatusVisible(true);
    wsock::LetEventsRun();
  }
  const std::string disks = MemberText(h.StoragePreFailure);
  if (!disks.empty()) {
    const std::vector<std::string> entries = text::Split(disks, ";");
    for (std::size_t i = 1; i < entries.size(); ++i) {
      std::vector<std::string> f = text::Split(entries[i], "|");
      f.resize(std::max<std::size_t>(f.size(), 2));
      // The health reading writes exactly "True" or "False" here; any other text, or a missing
      // field, shows as "ok".
      const std::string icon = f[1] == "True" ? "warning" : "ok";
      ui::ListRow row;
      // The index is appended so that two entries with the same name still get different keys.
      row.key = f[0] + std::to_string(i);
      row.text = f[0];
      row.smallIcon = icon;
      row.subItems = {"Storage PreFailure Status: " + text::UCase(icon)};
      status_.rows->AddRow(row);
    }
    SetStatusVisible(true);
    wsock::LetEventsRun();
  }
}

void WMIBrowserCore::SelectNode(const std::string& key) {
  if (!tree_.HasNode(key)) return;
  // Only records and announces the selection; the lists change when TreeClick runs.
  selected_ = key;
  if (observer_) observer_->NodeSelected(key);
}

void WMIBrowserCore::TreeClick() {
  if (tree_.model.size() == 0 || !tree_.HasNode(selected_)) return;
  PointerGuard pointer([this](int p) { SetPointer(p); });
  const std::string& host = Module().host;
  // Copied, so the key stays the same to the end of the click even if the selection changes
  // meanwhile.
  const std::string s = selected_;
  const std::string parent = tree_.ParentKey(s);
  const long children = tree_.ChildCount(s);
  // Only the root and the class nodes empty the list here; for deeper nodes that is left to the
  // listing methods.
  if (parent.empty() || parent == host) list_.rows->Clear();
  if (s == host && children > 0) {
    ShowHostSummary();
    return;
  }
  // Instances are fetched only while the class has no children, so a later click shows the nodes
  // already in the tree.
  if (parent == host && children == 0) ListInstances(s, s);
  const std::size_t bar = s.find('|');
  std::int16_t instance = 0;
  // An instance key such as "3|X" yields instance 3, with the parent key as its class. A key with
  // a class name before the bar fails the digit test and is skipped.
  if (bar != std::string::npos && InstanceNumber(s.substr(0, bar), &instance)) {
    ListProperties(parent, instance, s);
  }
  // Counted afresh, since ListInstances has just been given this node as the parent for its
  // results.
  if (parent == host && tree_.ChildCount(s) > 0) {
    ShowColumns(list_, {strings::LoadResString("wmibrowser", 102)});
    list_.rows->Clear();
    bool marked = false;
    for (const std::string& k : tree_.model.Children(s)) {
      const ui::TreeNode* child = tree_.model.Find(k);
      ui::ListRow row;
      row.key = child->key;
      row.text = child->text;
      row.smallIcon = child->image;
      list_.rows->AddRow(row);
      // One child with an image other than "5" is enough to leave the class's image alone; if all
      // have "5", the class goes back to "2".
      marked = marked || child->image != "5";
    }
    if (!marked) tree_.SetNodeImage(s, "2");
  }
  const std::string grandparent = tree_.ParentKey(parent);
  const std::string greatGrandparent = tree_.ParentKey(grandparent);
  // True only three levels below the host: host, class, instance, then this node. Its key is split
  // at the first bar, so a device id may itself contain "|".
  if (!grandparent.empty() && greatGrandparent == host && bar != std::string::npos) {
    ListAssociators(s.substr(0, bar), s.substr(bar + 1));
  }
}

bool WMIBrowserCore::WantsPopupMenu(int button) const {
  // Only the host's root node offers the menu.
  return tree_.model.size() > 0 && button == 2 && selected_ == Module().host;
}

void WMIBrowserCore::ListDoubleClick(const std::string& rowKey) {
  if (tree_.model.size() == 0 || list_.model->rows().empty()) return;
  // Rows filled by TreeClick carry their node's key; a row whose key is not in the tree is
  // ignored.
  if (!tree_.HasNode(rowKey)) return;
  // The parent is opened first, then the node selected, because TreeClick reads the selection and
  // takes no key.
  Expand(tree_.ParentKey(rowKey));
  SelectNode(rowKey);
  TreeClick();
}

void WMIBrowserCore::StatusDoubleClick(const std::string& rowKey) {
  if (rowKey.empty()) return;
  WmiModule& m = Module();
  const std::string shortKey = text::Left(rowKey, text::Len(rowKey) - 2);
  const std::vector<std::string> entries =
      text::Split(MemberText(m.HostInfo.StoragePreFailure), ";");
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].find(shortKey) == std::string::npos) continue;
    std::vector<std::string> f = text::Split(entries[i], "|");
    // Padded to name, status and reason, so an entry without a reason shows an empty one.
    f.resize(std::max<std::size_t>(f.size(), 3));
    if (m.prompt) {
      m.prompt->MsgBox("PreFailure: \t" + f[1] + "\r\nReasonCode: \t" + f[2] + "\r\n",
                       ui::kVbExclamation, "");
    }
  }
}

}  // namespace wmibrowser
