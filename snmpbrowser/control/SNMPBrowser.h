#pragma once
// The SNMP browser control object: the host operations, the tree and its file, the detail
// list, the properties, the clicks and the pane layout, all on keyed models of Qt Core. A
// form shows it through Widget(); created by programmatic identifier it works the same
// without one. The request state, DebugOpt and AddOid belong to the thread.
//
// The window is a module of its own (zvSNMPBrowser-widget.so beside the library), so a caller
// without windows maps no Qt GUI library. What the window calls on the control is virtual, so
// that the call runs the library's own code and reaches the thread's state kept there; what
// it reads are members inline here. The property bag's members lie in snmpbrowser_properties.

#include <cstddef>
#include <functional>
#include <memory>

#include "common/ui/KeyedTree.h"
#include "common/ui/PaneLayout.h"
#include "common/ui/Prompt.h"
#include "platform/com/SNMPBrowser.h"
#include "snmpbrowser/Record.h"
#include "snmpbrowser/control/BrowserTree.h"
#include "snmpbrowser/control/TreeFile.h"

namespace ctlhost {
class PropertyBag;
}

namespace snmpbrowser {

// The window module's entry: the window of the control under parent, or null when the module
// was built for another layout of the control (the version or the size differ).
constexpr int kWindowModuleVersion = 1;
constexpr const char* kWindowModuleEntry = "SNMPBrowserCreateWindow";
class SNMPBrowser;
using WindowModuleEntry = QWidget* (*)(int version, std::size_t controlSize, SNMPBrowser* control,
                                       QWidget* parent);

constexpr int kPointerDefault = 0;
constexpr int kPointerHourglass = 11;

// What a widget shows of the control besides the tree: pointer, enabled and painting state,
// the list and the panes.
class ControlObserver {
 public:
  virtual ~ControlObserver() = default;
  virtual void StateChanged() = 0;  // pointers, enabled, lock, borders, appearance, layout
  virtual void ListChanged() = 0;
  virtual void ControlDestroyed() = 0;
};

class SNMPBrowser : public com::SNMPBrowser {
 public:
  // installKnowledge: the suite's device knowledge for the thread (tests pass their own).
  explicit SNMPBrowser(bool installKnowledge = true);
  ~SNMPBrowser() override;
  SNMPBrowser(const SNMPBrowser&) = delete;
  SNMPBrowser& operator=(const SNMPBrowser&) = delete;

  void Broadcast(const std::string& community) override;
  void AddHostObject(const std::string& hostName, const std::string& community) override;
  void AddHost(const std::string& hostName, const std::string& community, bool& getRes) override;
  Record GetHostSNMPInfo(const std::string& hostName, const std::string& community,
                         bool& getRes) override;
  std::optional<std::string> GetSingleSNMPValue(const std::string& oidValue,
                                                const std::string& hostName,
                                                const std::string& community) override;
  std::optional<std::int16_t> GetSNMPSystemState(std::int16_t snmpClient, const std::string& host,
                                                 const std::string& community,
                                                 bool& getRes) override;
  void Clear() override;
  void AddTreeview(std::string& host, std::string& snmpErrorStatus, std::string& snmpObject,
                   std::string& snmpValue, std::string& SNMPCommunity) override;
  std::string GetDataFile() override;
  Record GetSNMPRecord() override;
  void SaveToFile() override;
  void OpenFile(std::string& zvbData) override;
  bool DebugOpt() const override;
  void SetDebugOpt(bool value) override;
  bool DetailView() const override { return detailView_; }
  void SetDetailView(bool value) override;
  std::string AddOid() const override;
  void SetAddOid(const std::string& value) override;
  bool DisableRefreshView() const override { return disableRefreshView_; }
  void SetDisableRefreshView(bool value) override { disableRefreshView_ = value; }
  int BorderStyle() const override { return treePaneBorder_; }
  void SetBorderStyle(int value) override;
  int Appearance() const override { return treeAppearance_; }
  void SetAppearance(int value) override;
  QWidget* Widget(QWidget* parent) override;

  // The container's notifications.
  void InitProperties();
  void ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;
  virtual void Resize(double widthTwips, double heightTwips);
  // The splitter bar: a mouse move at x twips with the buttons held.
  virtual void SplitterMouseMove(int button, double x);
  // The tree: the node selected (a click beside the nodes keeps the one before), the click
  // and the double click on it.
  virtual void SelectNode(const std::string& key);
  virtual void TreeClick();
  virtual void TreeDoubleClick();

  // The ShowOpenDialog and ShowSaveDialog results with the ".zvb" rule.
  std::string ShowOpenDialog();
  std::string ShowSaveDialog();

  void SetPrompt(ui::Prompt* prompt) { prompt_ = prompt; }
  void SetFileChooser(FileChooser* chooser) { chooser_ = chooser; }
  // How the last SaveToFile or OpenFile with a chosen file went: 0, or the errno of the
  // failed write or read (the members themselves report nothing). A cancelled dialog is 0.
  int LastFileError() const { return lastFileError_; }
  using WidgetFactory = std::function<QWidget*(SNMPBrowser&, QWidget*)>;
  void SetWidgetFactory(WidgetFactory factory) { widgetFactory_ = std::move(factory); }
  void SetObserver(ControlObserver* observer) { observer_ = observer; }
  // The widget is gone: nothing is shown any more.
  virtual void ForgetWidget();

  BrowserTree& tree() { return tree_; }
  const ui::MemoryList& list() const { return list_; }
  const ui::PaneLayout& layout() const { return layout_; }
  const std::string& selectedKey() const { return selected_; }
  int treePointer() const { return treePointer_; }
  int controlPointer() const { return controlPointer_; }
  bool treeEnabled() const { return treeEnabled_; }
  bool controlEnabled() const { return controlEnabled_; }
  bool paintingLocked() const { return paintingLocked_; }
  int listPaneBorder() const { return listPaneBorder_; }
  int listAppearance() const { return listAppearance_; }
  int storedAppearance() const { return m_Appearance; }
  int storedBorderStyle() const { return m_BorderStyle; }
  // The thread's number of live controls.
  static int ControlsOnThread();

 private:
  void StoreWindowHandles();
  // Runs the walk of AddHost and GetHostSNMPInfo; false when another operation waits.
  bool WalkHost(const std::string& hostName, const std::string& community, bool refresh);
  void SetPointers(int pointer);
  void Notify();
  void FillDetailList(const BrowserNode& node);

  BrowserTree tree_;
  SnmpTree answers_{tree_};
  ui::MemoryList list_;
  ui::PaneLayout layout_;
  bool detailView_ = false;
  bool disableRefreshView_ = false;
  int m_Appearance = 1;
  int m_BorderStyle = 1;
  int treePaneBorder_ = 1;
  int listPaneBorder_ = 1;
  int treeAppearance_ = 1;
  int listAppearance_ = 1;
  int treePointer_ = kPointerDefault;
  int listPointer_ = kPointerDefault;
  int controlPointer_ = kPointerDefault;
  bool treeEnabled_ = true;
  bool controlEnabled_ = true;
  bool paintingLocked_ = false;
  std::string selected_;
  ui::TerminalPrompt defaultPrompt_;
  ui::Prompt* prompt_ = &defaultPrompt_;
  NoFileChooser noChooser_;
  FileChooser* chooser_ = &noChooser_;
  int lastFileError_ = 0;
  WidgetFactory widgetFactory_;
  QWidget* widget_ = nullptr;
  ControlObserver* observer_ = nullptr;
};

}  // namespace snmpbrowser
