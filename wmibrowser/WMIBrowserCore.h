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

// A list view with the columns the procedures set.
struct ListView {
  ui::KeyedList* rows = nullptr;
  std::vector<std::string> columns;
};

class WMIBrowserCore {
 public:
  // Views the caller keeps; null ones are in-memory views of the core's own.
  explicit WMIBrowserCore(ui::KeyedTree* tree = nullptr, ui::KeyedList* list = nullptr,
                          ui::KeyedList* statusList = nullptr);

  ui::KeyedTree& TreeView() { return *tree_; }
  ListView& List() { return list_; }
  ListView& StatusList() { return status_; }
  bool statusPaneVisible() const { return statusVisible_; }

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
  // The interactive connection of Connect: the module's own host, user and password, not
  // quiet; the record is summarised on success. The class tree itself is built elsewhere.
  bool ConnectInteractive();
  void Clear();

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

  ui::MemoryTree ownTree_;
  ui::MemoryList ownList_, ownStatus_;
  ui::KeyedTree* tree_;
  ListView list_, status_;
  bool statusVisible_ = true;
};

// The text of a record member ("" for unset and null).
std::string MemberText(const wmi::Value& v);

}  // namespace wmibrowser
