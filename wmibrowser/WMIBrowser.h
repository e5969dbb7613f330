#pragma once
// The WMI browser control object: its properties, Clear, Connect and the host operations over
// the thread's module state, its panes and their looks. Created by programmatic identifier
// from zvWMIBrowser.ocx; a form shows it through Widget(), without which it works the same.

#include <functional>

#include "platform/com/WMIBrowser.h"
#include "platform/ctlhost/PropertyBag.h"
#include "wmibrowser/WMIBrowserCore.h"
#include "wmibrowser/WMIPanes.h"

namespace wmibrowser {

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
  void Resize(double widthTwips, double heightTwips);
  // The splitter bar: a mouse move at x twips with the buttons held.
  void SplitterMouseMove(int button, double x);

  using WidgetFactory = std::function<QWidget*(WMIBrowser&, QWidget*)>;
  void SetWidgetFactory(WidgetFactory factory) { widgetFactory_ = std::move(factory); }
  void SetObserver(ControlObserver* observer) { observer_ = observer; }
  // The widget is gone: nothing is shown any more.
  void ForgetWidget();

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
