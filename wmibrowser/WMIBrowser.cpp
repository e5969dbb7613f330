/*
 * Implements the control as a thin layer over three holders of state. Host, user, password and
 * debug flag live in the state that Module() returns, so controls on one thread share them;
 * queries and clicks go to the core; pane layout and looks belong to the control itself. Changes
 * to layout or looks end in Notify, which tells the observer if one is set. The constructor counts
 * the control in and the destructor counts it out, so the two must stay matched.
 */
#include "wmibrowser/WMIBrowser.h"

#include "common/net/wsockbas.h"
#include "wmibrowser/m_WMI.h"

namespace wmibrowser {

WMIBrowser::WMIBrowser(double widthTwips, double heightTwips) {
  // The size has to be in the layout first, as InitialWmiPanes is given nothing else to work from.
  layout_.panes.controlWidth = widthTwips;
  layout_.panes.controlHeight = heightTwips;
  InitialWmiPanes(layout_);
  WmiModule& m = Module();
  ++m.controls;
  StartControlWinsock();
  // The default host: the local computer's name as WMI reports it; the last one stays. Only
  // while the thread has none, so that a second control keeps the first one's host.
  wmi::Connection c;
  // When WMI cannot be reached the host stays empty and the control is still created.
  if (m.host.empty() && wmi::GetObject("winmgmts:", &c).ok()) {
    std::vector<wmi::Object> systems;
    if (c.services->InstancesOf("Win32_ComputerSystem", &systems).ok()) {
      for (const wmi::Object& o : systems) m.host = o.Get("Name").ToText();
    }
  }
}

WMIBrowser::~WMIBrowser() {
  // Told first, while the control's members are all still alive.
  if (observer_) observer_->ControlDestroyed();
  core_.AttachViews(nullptr, nullptr, nullptr, nullptr);
  WmiModule& m = Module();
  ReleaseConnections();
  ShutdownWinsock();
  // The thread's last control takes the credentials with it.
  if (--m.controls <= 0) {
    // Keeps a count that fell below zero from upsetting the count of later controls.
    m.controls = 0;
    WipeText(m.password);
  }
}

std::string WMIBrowser::host() const {
  return Module().host;
}
void WMIBrowser::SetHost(const std::string& value) {
  Module().host = value;
}
std::string WMIBrowser::User() const {
  return Module().user;
}
void WMIBrowser::SetUser(const std::string& value) {
  Module().user = value;
}
std::string WMIBrowser::UserPassword() const {
  return Module().password;
}
void WMIBrowser::SetUserPassword(const std::string& value) {
  // The old password is wiped before the assignment, which could otherwise free its buffer with
  // the characters still in it.
  WipeText(Module().password);
  Module().password = value;
}
bool WMIBrowser::apDebug() const {
  return Module().apDebug;
}
void WMIBrowser::SetapDebug(bool value) {
  Module().apDebug = value;
}

void WMIBrowser::Connect() {
  core_.Connect();
}

void WMIBrowser::Clear() {
  core_.Clear();
}

com::WMIInfo WMIBrowser::GetHostWMIInfo(const std::string& hostName, const std::string& userName,
                                        std::string& passWord, bool& getRes) {
  return core_.GetHostWMIInfo(hostName, userName, passWord, getRes);
}

wmi::Value WMIBrowser::GetHostWMIValue(const std::string& hostName, const std::string& userName,
                                       std::string& passWord, bool& getRes, std::string& cimString,
                                       std::string& mData) {
  return core_.GetHostWMIValue(hostName, userName, passWord, getRes, cimString, mData);
}

std::int16_t WMIBrowser::GetHostSystemStatus(const std::string& hostName,
                                             const std::string& userName, std::string& passWord,
                                             bool& getRes) {
  return core_.GetHostSystemStatus(hostName, userName, passWord, getRes);
}

std::string WMIBrowser::GetEDIDData(std::string& strMonitor, std::string& strEDID) {
  return core_.GetEDIDData(strMonitor, strEDID);
}

std::string WMIBrowser::GetInstalledSoftware(const std::string& hostName,
                                             const std::string& userName, std::string& passWord,
                                             bool& getRes) {
  return core_.GetInstalledSoftware(hostName, userName, passWord, getRes);
}

void WMIBrowser::SetBorderStyle(int value) {
  // The value is stored even when the panes refuse it: after 5, storedBorderStyle() gives 5 while
  // BorderStyle() still gives the border in effect, and nobody is notified.
  m_BorderStyle = value;
  if (value != 0 && value != 1) return;  // outside the enumeration the panes refuse it
  // The splitter bar keeps its own.
  looks_.treePaneBorder = looks_.listPaneBorder = looks_.statusPaneBorder = value;
  Notify();
}

void WMIBrowser::SetAppearance(int value) {
  // Stored before the check, as in SetBorderStyle.
  m_Appearance = value;
  if (value != 0 && value != 1) return;
  looks_.treeAppearance = looks_.listAppearance = value;
  looks_.treePaneAppearance = looks_.listPaneAppearance = looks_.statusPaneAppearance = value;
  Notify();
}

QWidget* WMIBrowser::Widget(QWidget* parent) {
  // The widget is made once; later calls return the same one and ignore their parent. Without a
  // factory the result is null.
  if (!widget_ && widgetFactory_) widget_ = widgetFactory_(*this, parent);
  return widget_;
}

void WMIBrowser::ForgetWidget() {
  // Only the pointers are dropped, nothing is deleted. A later call of Widget can create a new
  // one.
  widget_ = nullptr;
  observer_ = nullptr;
  core_.AttachViews(nullptr, nullptr, nullptr, nullptr);
}

void WMIBrowser::InitProperties() {
  // Sets the stored values only; the looks start from their own defaults.
  m_Appearance = 1;
  m_BorderStyle = 1;
}

void WMIBrowser::Resize(double widthTwips, double heightTwips) {
  layout_.panes.controlWidth = widthTwips;
  layout_.panes.controlHeight = heightTwips;
  ResizeWmiPanes(layout_);
  Notify();
  // Last, so that the new layout is complete and announced before other events run.
  wsock::LetEventsRun();
}

void WMIBrowser::SplitterMouseMove(int button, double x) {
  // Any value but 1 is ignored, including 0 for a move with no button held.
  if (button != 1) return;
  ui::DragSplitter(layout_.panes, button, x);
  Notify();
  wsock::LetEventsRun();
}

void WMIBrowser::AttachViews(ui::KeyedTree* tree, ui::KeyedList* list, ui::KeyedList* statusList,
                             CoreObserver* observer) {
  core_.AttachViews(tree, list, statusList, observer);
}

void WMIBrowser::TreeNodeClicked(const std::string& key) {
  // The node is selected first because TreeClick is not given the key.
  core_.SelectNode(key);
  core_.TreeClick();
}

void WMIBrowser::ListDoubleClick(const std::string& rowKey) {
  core_.ListDoubleClick(rowKey);
}

void WMIBrowser::StatusDoubleClick(const std::string& rowKey) {
  core_.StatusDoubleClick(rowKey);
}

bool WMIBrowser::WantsPopupMenu(int button) const {
  return core_.WantsPopupMenu(button);
}

bool WMIBrowser::NodeExpanded(const std::string& key) const {
  return core_.expanded(key);
}

WmiModule& WMIBrowser::ModuleState() {
  return Module();
}

void WMIBrowser::Notify() {
  if (observer_) observer_->StateChanged();
}

}  // namespace wmibrowser
