/*
 * Runs the host operations and keeps the state a window shows of them. An operation takes the
 * thread's single operation slot, makes this control's tree the receiver of the answers, sends its
 * requests and then reads the outcome from State(), which all controls of the thread share.
 * Requests let events run while they wait, so clicks and other calls can arrive in the middle of
 * one; the slot refuses a second operation then. Pointers, locks and panes are plain members, and
 * an observer learns of their changes through Notify.
 */
#include "snmpbrowser/control/SNMPBrowser.h"

#include <cerrno>

#include "base/text/VbStrings.h"
#include "common/net/wsockbas.h"
#include "snmpbrowser/SnmpHooks.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/SnmpDeviceKnowledge.h"

namespace snmpbrowser {
namespace {

constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
constexpr const char* kBroadcastHost = "255.255.255.255";

// Live controls of this thread. With two of them, destroying the first leaves 1 and the sockets
// open; the second closes them.
thread_local int tControls = 0;
// One operation waits on the thread at a time; another one started from an event during its
// waits is refused as a silent host would be.
thread_local bool tOperationRunning = false;

class OperationGuard {
 public:
  // taken_ reads the flag before the body sets it. A refused guard finds it true and leaves it so
  // on destruction, so only the outermost guard frees the slot.
  OperationGuard() : taken_(!tOperationRunning) { tOperationRunning = true; }
  ~OperationGuard() {
    if (taken_) tOperationRunning = false;
  }
  bool taken() const { return taken_; }

 private:
  bool taken_;
};

std::string OrPublic(const std::string& community) {
  return community.empty() ? "public" : community;
}

// An exception ends f at the point where it is thrown, but the caller goes on: the lines after the
// call, which restore pointers, locks and modes, still run.
template <class F>
void Skipping(F&& f) {
  try {
    f();
  } catch (...) {
    // run-time errors of the host operations are skipped
  }
}

}  // namespace

SNMPBrowser::SNMPBrowser(bool installKnowledge) {
  ++tControls;
  if (installKnowledge) snmpdevice::InstallDeviceKnowledge();
  list_.Clear();
  ui::InitialPanes(layout_);
  std::string description = "zvSNMPBrowser";
  (void)wsock::StartWinsock(description);  // without it the socket calls fail, as they report
}

SNMPBrowser::~SNMPBrowser() {
  // The observer is told first, while the members are still whole.
  if (observer_) observer_->ControlDestroyed();
  tree_.SetObserver(nullptr);
  // The thread's answer tree may be another control's by now; only a pointer to the member about
  // to die is taken back.
  if (&Tree() == &answers_) SetAnswerTree(nullptr);
  // The sockets serve every control of the thread: they end with the last one.
  if (--tControls <= 0) {
    tControls = 0;
    CloseSnmpSocket();
    CloseBroadcastSocket();
    wsock::EndWinsock();
  }
}

int SNMPBrowser::ControlsOnThread() {
  return tControls;
}

void SNMPBrowser::ForgetWidget() {
  widget_ = nullptr;
  observer_ = nullptr;
  tree_.SetObserver(nullptr);
}

// The receiver of the answers is one per thread and stays with the control that set it last, so
// each operation has to call this before its first request.
void SNMPBrowser::StoreWindowHandles() {
  SetAnswerTree(&answers_);
}

void SNMPBrowser::Notify() {
  if (observer_) observer_->StateChanged();
}

void SNMPBrowser::SetPointers(int pointer) {
  treePointer_ = pointer;
  listPointer_ = pointer;
  Notify();
}

void SNMPBrowser::Broadcast(const std::string& community) {
  OperationGuard guard;
  if (!guard.taken()) return;
  StoreWindowHandles();
  State().SingleValueMode = false;
  SnmpGet(kBroadcastHost, OrPublic(community), kSysObjectId, "System MIB", 0);
}

void SNMPBrowser::AddHostObject(const std::string& hostName, const std::string& community) {
  OperationGuard guard;
  if (!guard.taken()) return;
  StoreWindowHandles();
  if (hostName.empty()) return;
  Skipping([&] {
    State().SingleValueMode = false;
    SnmpGet(hostName, OrPublic(community), kSysObjectId, "System MIB", 1);
  });
}

// Returns with the hourglass still set. The callers expand the host's node and then call
// SetPointers, whose Notify also announces the lock and the enabled state put back here.
bool SNMPBrowser::WalkHost(const std::string& hostName, const std::string& community,
                           bool refresh) {
  SetPointers(kPointerHourglass);
  // Lets the hourglass appear before the control is disabled and the walk begins.
  wsock::LetEventsRun();
  if (refresh) {
    Notify();
    wsock::LetEventsRun();
  }
  paintingLocked_ = disableRefreshView_;
  controlEnabled_ = false;
  Notify();
  Skipping([&] {
    State().SingleValueMode = false;
    // Local copies keep the caller's strings as they were, whatever the walk does with its
    // arguments.
    std::string host = hostName;
    std::string c = community;
    Knowledge().WalkVendorSections(host, c);
  });
  paintingLocked_ = false;
  controlEnabled_ = true;
  return State().HostAnswered;
}

void SNMPBrowser::AddHost(const std::string& hostName, const std::string& community, bool& getRes) {
  getRes = false;
  OperationGuard guard;
  if (!guard.taken()) return;
  StoreWindowHandles();
  if (hostName.empty()) return;
  const bool answered = WalkHost(hostName, OrPublic(community), true);
  // Has no effect when the walk left no node keyed by the host name.
  tree_.Expand(hostName);
  SetPointers(kPointerDefault);
  getRes = answered;
}

Record SNMPBrowser::GetHostSNMPInfo(const std::string& hostName, const std::string& community,
                                    bool& getRes) {
  getRes = false;
  OperationGuard guard;
  if (!guard.taken()) {
    Record silent;
    ClearRecord(silent);
    return silent;
  }
  StoreWindowHandles();
  if (hostName.empty()) return Record{};
  const bool answered = WalkHost(hostName, OrPublic(community), false);
  // Copied out of the thread's state before SetPointers notifies, since the next operation on the
  // thread works on the same record.
  Record result = State().HostRecord;
  tree_.Expand(hostName);
  SetPointers(kPointerDefault);
  getRes = answered;
  return result;
}

// No value means that the host or the OID was empty; a refused call gives an empty string instead.
std::optional<std::string> SNMPBrowser::GetSingleSNMPValue(const std::string& oidValue,
                                                           const std::string& hostName,
                                                           const std::string& community) {
  if (hostName.empty() || oidValue.empty()) return std::nullopt;
  OperationGuard guard;
  if (!guard.taken()) return std::string();
  SnmpState& s = State();
  // Cleared first, so that a request without an answer returns an empty string and not the value
  // of the call before.
  s.SingleValue.clear();
  StoreWindowHandles();
  Skipping([&] {
    s.SingleValueMode = true;
    SnmpGet(hostName, OrPublic(community), oidValue, "", 1);
  });
  // Reset outside the skipped part, so that an exception can't leave the thread in single-value
  // mode for later requests.
  s.SingleValueMode = false;
  return s.SingleValue;
}

// Probes the host first and asks for a status only when it answers. Without an answer the result
// is empty; otherwise it is the record's SystemStatus, and getRes tells whether a status request
// was answered. A client number other than 1 to 3 gets the probe alone, so getRes stays false.
std::optional<std::int16_t> SNMPBrowser::GetSNMPSystemState(std::int16_t snmpClient,
                                                            const std::string& host,
                                                            const std::string& community,
                                                            bool& getRes) {
  getRes = false;
  if (host.empty() || snmpClient == 0) return std::nullopt;
  OperationGuard guard;
  if (!guard.taken()) return std::nullopt;
  StoreWindowHandles();
  SnmpState& s = State();
  std::string c = OrPublic(community);
  bool probed = false;
  bool statusAnswered = false;
  Skipping([&] {
    ResetSnmpState();
    probed = !ProbeSystemMib(host, c).empty();
    if (!probed) return;
    // Answered: the request's wait left the name of an answer.
    auto get = [&](const char* oid, const char* caption) {
      SnmpGet(host, c, oid, caption, 0);
      // Gathered over the requests: in case 2 an answer to the first one counts even when the
      // second stays silent.
      statusAnswered = statusAnswered || !s.LastAnswerOid.empty();
    };
    switch (snmpClient) {
      case 1:
        get("1.3.6.1.4.1.232.11.2.10.1.0", "System Status");
        break;
      case 2:
        get("1.3.6.1.4.1.674.10892.1.200.10.1.2.1", "System Status");
        get("1.3.6.1.4.1.674.10893.1.1.110.1.0", "System Status");
        break;
      case 3: {
        std::string root = "1.3.6.1.4.1.11.2.3.9.1.1.2.";
        SnmpWalk(host, c, "1.3.6.1.4.1.11.2.3.9.1.1.2.0", root, "HP-Print Status");
        statusAnswered = !s.LastAnswerOid.empty();
        break;
      }
      default:
        break;
    }
  });
  if (!probed) return std::nullopt;
  getRes = statusAnswered;
  return s.HostRecord.SystemStatus;
}

void SNMPBrowser::Clear() {
  tree_.Clear();
  list_.Clear();
  selected_.clear();
  if (observer_) observer_->ListChanged();
}

void SNMPBrowser::AddTreeview(std::string& host, std::string& snmpErrorStatus,
                              std::string& snmpObject, std::string& snmpValue,
                              std::string& SNMPCommunity) {
  answers_.AddTreeview(host, snmpErrorStatus, snmpObject, snmpValue, SNMPCommunity);
}

std::string SNMPBrowser::GetDataFile() {
  return answers_.GetDataFile();
}

Record SNMPBrowser::GetSNMPRecord() {
  return State().HostRecord;
}

std::string SNMPBrowser::ShowOpenDialog() {
  return WithZvbExtension(chooser_->ShowOpenDialog());
}
std::string SNMPBrowser::ShowSaveDialog() {
  return WithZvbExtension(chooser_->ShowSaveDialog());
}

void SNMPBrowser::SaveToFile() {
  // Reset before the dialog, so a cancelled one reports 0 and not the failure of an earlier file.
  lastFileError_ = 0;
  const std::string path = ShowSaveDialog();
  if (path.empty()) return;
  lastFileError_ = WriteZvbFile(path, GetDataFile());
}

// Text passed in is loaded directly; an empty string asks for a file, whose text is then also
// handed back through zvbData.
void SNMPBrowser::OpenFile(std::string& zvbData) {
  lastFileError_ = 0;
  if (zvbData.empty()) {
    const std::string path = ShowOpenDialog();
    if (path.empty()) return;
    // A successful call need not reset errno, so an old value could pass for this failure; when
    // the read sets none, EIO is reported.
    errno = 0;
    if (!ReadZvbFile(path, &zvbData)) {
      lastFileError_ = errno != 0 ? errno : EIO;
      return;  // nothing read, nothing to add
    }
  }
  answers_.LoadText(zvbData, State().DebugOpt);
}

bool SNMPBrowser::DebugOpt() const {
  return State().DebugOpt;
}
void SNMPBrowser::SetDebugOpt(bool value) {
  State().DebugOpt = value;
}
std::string SNMPBrowser::AddOid() const {
  return State().AddOid;
}
void SNMPBrowser::SetAddOid(const std::string& value) {
  State().AddOid = value;
}

// Goes through Resize with the present size, which divides the panes anew for the new mode and
// notifies.
void SNMPBrowser::SetDetailView(bool value) {
  detailView_ = value;
  Resize(layout_.controlWidth, layout_.controlHeight);
}

// The stored value takes any number and is the one saved; BorderStyle() returns the pane's.
// Setting 5 stores 5 and leaves the panes as they were. SetAppearance works the same way.
void SNMPBrowser::SetBorderStyle(int value) {
  m_BorderStyle = value;
  if (value != 0 && value != 1) return;  // outside the enumeration the panes refuse it
  treePaneBorder_ = value;
  listPaneBorder_ = value;
  Notify();
}

void SNMPBrowser::SetAppearance(int value) {
  m_Appearance = value;
  if (value != 0 && value != 1) return;
  treeAppearance_ = value;
  listAppearance_ = value;
  Notify();
}

// The window is made once, so a parent given later is ignored until ForgetWidget; without a
// factory the result is null.
QWidget* SNMPBrowser::Widget(QWidget* parent) {
  if (!widget_ && widgetFactory_) widget_ = widgetFactory_(*this, parent);
  return widget_;
}

void SNMPBrowser::InitProperties() {
  m_Appearance = 1;
  m_BorderStyle = 1;
}

void SNMPBrowser::Resize(double widthTwips, double heightTwips) {
  layout_.controlWidth = widthTwips;
  layout_.controlHeight = heightTwips;
  ui::ResizePanes(layout_, detailView_);
  Notify();
  wsock::LetEventsRun();
}

void SNMPBrowser::SplitterMouseMove(int button, double x) {
  if (button != 1) return;
  ui::DragSplitter(layout_, button, x);
  Notify();
  wsock::LetEventsRun();
}

// The key may outlive its node, so the click handlers look it up again before they use it.
void SNMPBrowser::SelectNode(const std::string& key) {
  if (tree_.HasNode(key)) selected_ = key;
}

// A click on a top node with exactly three children walks that host; any other node fills the
// detail list when the view is on. Once a walk has left a different number of children, the next
// click goes to the list.
void SNMPBrowser::TreeClick() {
  const BrowserNode* node = tree_.Find(selected_);
  if (!node) return;
  const bool top = !node->parent || node->parent->text.empty();
  if (top && node->children.size() == 3) {
    OperationGuard guard;
    if (!guard.taken()) return;
    // A copy, since the walk lets events run and the node may be gone before it ends.
    const std::string key = node->key;
    controlPointer_ = kPointerHourglass;
    tree_.Expand(key);
    treeEnabled_ = false;
    paintingLocked_ = disableRefreshView_;
    Notify();
    const BrowserNode* c = tree_.Find(key + "community");
    if (c && text::Len(c->text) >= 11) {
      StoreWindowHandles();
      Skipping([&] {
        std::string host = key;
        // The community starts at the 12th character: of a text of 17 the last 6 are taken. It is
        // passed as it stands, without OrPublic.
        std::string community = text::Mid(c->text, 12);
        Knowledge().WalkVendorSections(host, community);
      });
    }
    paintingLocked_ = false;
    treeEnabled_ = true;
    controlPointer_ = kPointerDefault;
    Notify();
    return;
  }
  if (detailView_) FillDetailList(*node);
}

void SNMPBrowser::FillDetailList(const BrowserNode& node) {
  list_.Clear();
  long i = 0;
  for (const BrowserNode* child : node.children) {
    ++i;
    // The position keeps children of equal text apart: two named "Fan" start their rows with
    // "Fan1" and "Fan2".
    list_.AddRow({child->text + std::to_string(i), child->text, child->image, {}});
  }
  if (observer_) observer_->ListChanged();
}

void SNMPBrowser::TreeDoubleClick() {
  if (!State().DebugOpt || !tree_.HasNode(selected_)) return;
  prompt_->MsgBox(selected_, ui::kVbOkOnly, "");
}

}  // namespace snmpbrowser
