#pragma once
// The WMI browser control object: its properties, Clear, Connect and the host operations over
// the thread's module state, its panes and their looks. Created by programmatic identifier
// from zvWMIBrowser.ocx; a form shows it through Widget(), without which it works the same.
//
// The window is a module of its own (zvWMIBrowser-widget.so beside the library), so a caller
// without windows maps no Qt GUI library. What the window calls on the control is virtual, so
// that the call runs the library's own code and reaches the thread's module state kept there;
// what it reads are members inline here and in the core. The property bag's members lie in
// wmibrowser_properties.

#include <cstddef>
#include <functional>

#include "platform/com/WMIBrowser.h"
#include "wmibrowser/WMIBrowserCore.h"
#include "wmibrowser/WMIPanes.h"
#include "wmibrowser/m_WMI.h"

namespace ctlhost {
class PropertyBag;
}

namespace wmibrowser {

// The window module's entry: the window of the control under parent, or null when the module
// was built for another layout of the control (the version or the size differ).
constexpr int kWindowModuleVersion = 1;
constexpr const char* kWindowModuleEntry = "WMIBrowserCreateWindow";
class WMIBrowser;
using WindowModuleEntry = QWidget* (*)(int version, std::size_t controlSize, WMIBrowser* control,
                                       QWidget* parent);

// What a widget shows of the control beyond the core's views: the panes and their looks.
class ControlObserver {
 public:
  virtual ~ControlObserver() = default;
  virtual void StateChanged() = 0;
  virtual void ControlDestroyed() = 0;
};

// The looks of the panes and views: borders 0 none, 1 fixed single; appearance 0 flat, 1 3D.
struct PaneLooks {
  int treePaneBorder = 1, listPaneBorder = 1, statusPaneBorder = 1;
  int treeAppearance = 1, listAppearance = 1;
  int treePaneAppearance = 1, listPaneAppearance = 1, statusPaneAppearance = 1;
};

class WMIBrowser : public com::WMIBrowser {
 public:
  explicit WMIBrowser(double widthTwips = kDesignWidth, double heightTwips = kDesignHeight);
  ~WMIBrowser() override;
  WMIBrowser(const WMIBrowser&) = delete;
  WMIBrowser& operator=(const WMIBrowser&) = delete;

  std::string host() const override;
  void SetHost(const std::string& value) override;
  std::string User() const override;
  void SetUser(const std::string& value) override;
  std::string UserPassword() const override;
  void SetUserPassword(const std::string& value) override;
  void Connect() override;
  void Clear() override;
  bool apDebug() const override;
  void SetapDebug(bool value) override;
  com::WMIInfo GetHostWMIInfo(const std::string& hostName, const std::string& userName,
                              std::string& passWord, bool& getRes) override;
  wmi::Value GetHostWMIValue(const std::string& hostName, const std::string& userName,
                             std::string& passWord, bool& getRes, std::string& cimString,
                             std::string& mData) override;
  std::int16_t GetHostSystemStatus(const std::string& hostName, const std::string& userName,
                                   std::string& passWord, bool& getRes) override;
  int BorderStyle() const override { return looks_.treePaneBorder; }
  void SetBorderStyle(int value) override;
  int Appearance() const override { return looks_.treeAppearance; }
  void SetAppearance(int value) override;
  std::string GetEDIDData(std::string& strMonitor, std::string& strEDID) override;
  std::string GetInstalledSoftware(const std::string& hostName, const std::string& userName,
                                   std::string& passWord, bool& getRes) override;

  QWidget* Widget(QWidget* parent) override;

  // The container's notifications.
  void InitProperties();
  void ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;
  virtual void Resize(double widthTwips, double heightTwips);
  // The splitter bar: a mouse move at x twips with the buttons held.
  virtual void SplitterMouseMove(int button, double x);

  // What the window passes on: its views (null: none), a click on a tree node, the
  // double-clicks on a row of the list and of the status list by the row's key, and the
  // release of a mouse button over the tree (true: show the pop-up menu).
  virtual void AttachViews(ui::KeyedTree* tree, ui::KeyedList* list, ui::KeyedList* statusList,
                           CoreObserver* observer);
  virtual void TreeNodeClicked(const std::string& key);
  virtual void ListDoubleClick(const std::string& rowKey);
  virtual void StatusDoubleClick(const std::string& rowKey);
  virtual bool WantsPopupMenu(int button) const;
  virtual bool NodeExpanded(const std::string& key) const;
  // The calling thread's module state of this library: the window sets its prompt and logon
  // window there.
  virtual WmiModule& ModuleState();

  using WidgetFactory = std::function<QWidget*(WMIBrowser&, QWidget*)>;
  void SetWidgetFactory(WidgetFactory factory) { widgetFactory_ = std::move(factory); }
  void SetObserver(ControlObserver* observer) { observer_ = observer; }
  // The widget is gone: nothing is shown any more.
  virtual void ForgetWidget();

  WMIBrowserCore& core() { return core_; }
  const WmiPanes& layout() const { return layout_; }
  const PaneLooks& looks() const { return looks_; }
  int storedAppearance() const { return m_Appearance; }
  int storedBorderStyle() const { return m_BorderStyle; }

 private:
  void Notify();

  WMIBrowserCore core_;
  WmiPanes layout_;
  PaneLooks looks_;
  int m_Appearance = 1;
  int m_BorderStyle = 1;
  WidgetFactory widgetFactory_;
  QWidget* widget_ = nullptr;
  ControlObserver* observer_ = nullptr;
};

}  // namespace wmibrowser
