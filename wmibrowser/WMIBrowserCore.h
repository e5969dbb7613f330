#pragma once
// The WMI browser control's logic without widgets: the host operations, the host summary and
// the instance and property lists, filling the control's views through the keyed tree and list
// interfaces. Images are the indexes of the control's image list as text ("5"), and "ok",
// "warning", "error" for the status rows.

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/KeyedTree.h"
#include "platform/com/WMIBrowser.h"

namespace wmibrowser {

// The tree and the lists keep their content in memory models; an attached window's views are
// kept in step with them (the mirrors write to the model first and to the view only when the
// model took the change).
class TreeMirror : public ui::KeyedTree {
 public:
  int AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
              const std::string& image) override;
  int RemoveNode(const std::string& key) override;
  int MoveNode(const std::string& key, const std::string& newParentKey) override;
  int SetNodeImage(const std::string& key, const std::string& image) override;
  bool HasNode(const std::string& key) const override { return model.HasNode(key); }
  std::string ParentKey(const std::string& key) const override { return model.ParentKey(key); }
  long ChildCount(const std::string& key) const override { return model.ChildCount(key); }
  void Clear() override;
  void SetTopLevelSorted(bool sorted) override;

  ui::MemoryTree model;
  ui::KeyedTree* view = nullptr;
};

class ListMirror : public ui::KeyedList {
 public:
  int AddRow(const ui::ListRow& row) override;
  int RemoveRow(const std::string& key) override;
  bool HasRow(const std::string& key) const override { return model.HasRow(key); }
  int SetSmallIcon(const std::string& key, const std::string& icon) override;
  void Clear() override;

  ui::MemoryList model;
  ui::KeyedList* view = nullptr;
};

// A list view with the columns the procedures set.
struct ListView {
  ui::KeyedList* rows = nullptr;
  ui::MemoryList* model = nullptr;
  std::vector<std::string> columns;
};

// Mouse pointers of the panes.
constexpr int kPointerNormal = 0;
constexpr int kPointerHourglass = 11;

// What a window shows beyond the keyed views' content.
class CoreObserver {
 public:
  virtual ~CoreObserver() = default;
  virtual void ColumnsChanged(const ListView& view) = 0;
  virtual void StatusPaneChanged(bool visible) = 0;
  virtual void PointerChanged(int pointer) = 0;
  virtual void NodeExpanded(const std::string& key) = 0;
  // The node's children are shown in the order of their texts from now on.
  virtual void ChildrenSorted(const std::string& key) = 0;
  virtual void NodeSelected(const std::string& key) = 0;
};

class WMIBrowserCore {
 public:
  WMIBrowserCore();
  WMIBrowserCore(const WMIBrowserCore&) = delete;
  WMIBrowserCore& operator=(const WMIBrowserCore&) = delete;

  // A window's views; any may be null. The views must be empty when attached.
  void AttachViews(ui::KeyedTree* tree, ui::KeyedList* list, ui::KeyedList* statusList,
                   CoreObserver* observer);

  ui::KeyedTree& TreeView() { return tree_; }
  ui::MemoryTree& TreeModel() { return tree_.model; }
  ListView& List() { return list_; }
  ListView& StatusList() { return status_; }
  bool statusPaneVisible() const { return statusVisible_; }
  int pointer() const { return pointer_; }
  const std::string& selectedKey() const { return selected_; }
  bool expanded(const std::string& key) const;
  // A node's children in display order: by text, without regard to case, once sorted.
  std::vector<std::string> DisplayChildren(const std::string& key) const;

  // Host operations.
  com::WMIInfo GetHostWMIInfo(const std::string& hostName, const std::string& userName,
                              std::string& passWord, bool& getRes);
  wmi::Value GetHostWMIValue(const std::string& hostName, const std::string& userName,
                             std::string& passWord, bool& getRes, std::string& cimString,
                             std::string& mData);
  std::int16_t GetHostSystemStatus(const std::string& hostName, const std::string& userName,
                                   std::string& passWord, bool& getRes);
  std::string GetInstalledSoftware(const std::string& hostName, const std::string& userName,
                                   std::string& passWord, bool& getRes);
  std::string GetEDIDData(std::string& strMonitor, std::string& strEDID);
  void Clear();

  // The class tree: Connect builds it for the module's host; the clicks browse it.
  void Connect();
  void SelectNode(const std::string& key);
  void TreeClick();
  // The release of a mouse button over the tree: true when the pop-up menu is to be shown.
  bool WantsPopupMenu(int button) const;
  // Double-clicks on a row of the list and of the status list, by the row's key.
  void ListDoubleClick(const std::string& rowKey);
  void StatusDoubleClick(const std::string& rowKey);

  // The summary and the health check, on open connections.
  void CollectWMIInfo();
  void ShowHostSummary();
  void CheckHostHealth();
  std::string GetRegSoftware();
  wmi::Value GetClassValues(const std::string& className, const std::string& property);

  // The instance and property lists.
  void ListAllInstances();
  void ListInstances(const std::string& className, const std::string& parentKey);
  void ListProperties(const std::string& className, std::int16_t instance,
                      const std::string& selectedKey);
  void ListAssociators(const std::string& className, const std::string& deviceId);
  void AddListRow(const std::string& caption, const std::string& values, int icon);

 private:
  void ShowColumns(ListView& view, std::vector<std::string> columns);
  void FillPropertyList(const std::vector<std::string>& names,
                        const std::vector<std::string>& texts, const std::vector<bool>& hasValue,
                        const std::vector<std::int16_t>& severities,
                        const std::string& selectedKey);

  void SetPointer(int pointer);
  void SetStatusVisible(bool visible);
  void Expand(const std::string& key);
  void SortChildren(const std::string& key);
  void AddStatusRows();

  TreeMirror tree_;
  ListMirror listRows_, statusRows_;
  ListView list_, status_;
  CoreObserver* observer_ = nullptr;
  std::string selected_;
  std::vector<std::string> expanded_, sorted_;
  int pointer_ = kPointerNormal;
  bool statusVisible_ = true;
};

// The categories of the class tree in the order they are added: caption, class name.
struct Category {
  const char* caption;
  const char* className;
};
extern const Category kCategories[44];

// The text of a record member ("" for unset and null).
std::string MemberText(const wmi::Value& v);

}  // namespace wmibrowser
