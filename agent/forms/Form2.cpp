/*
 * Builds the result window, loads its views and answers its buttons. The constructor fills the
 * picture list, makes the controls, lays them out, adds two browser controls, loads the hardware
 * rows and only then turns number captions into localised text. NavClick shows one of five panes
 * that share a rectangle, and MenuClick saves, prints, opens dialogs or leaves. The hardware and
 * user views share rows_ and listView1_, so a text report or printout takes what was loaded last.
 * Exit relies on busy_ to know whether a browser call is still running.
 */
#include "agent/forms/Form2.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QTreeWidget>

#include <cstdio>
#include <exception>

#include "agent/collectors/GetInfo.h"
#include "agent/core/Form1.h"
#include "agent/core/TextReport.h"
#include "agent/exchange/SaveInfo.h"
#include "agent/forms/AgentImages.h"
#include "agent/forms/Centre.h"
#include "agent/forms/ComDlg32.h"
#include "agent/forms/Form4.h"
#include "agent/forms/Form6.h"
#include "agent/forms/PictureBox.h"
#include "agent/forms/Utskrift.h"
#include "agent/log/AgentLog.h"
#include "agent/state/AgentState.h"
#include "base/text/VbStrings.h"
#include "common/controls/m_zvControl.h"
#include "common/net/wsockbas.h"
#include "common/strings/StringTables.h"
#include "common/ui/MessageBoxPrompt.h"
#include "common/ui/QtKeyedViews.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/com/WMIBrowser.h"
#include "platform/fs/Folders.h"
#include "platform/gdi/System.h"
#include "uicontrols/zvButton.h"

#ifndef LT_VERSION_PATCH
#define LT_VERSION_PATCH 0
#endif

namespace agentforms {

namespace {

using zv::zvButton;

// Design places are in twips: divide by this for pixels, multiply to come back, as Relayout does
// with the frame size.
constexpr int kTwips = gdi::kTwipsPerPixel;
// Doubles as the mark in wmiTag_ and snmpTag_ that this PC was already handed to that browser.
constexpr const char* kLocalHost = "127.0.0.1";
constexpr const char* kTitle = "Lumitax";
// Colour values of the program (0x00BBGGRR).
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPaleBlue = 0xFADAC4;   // #C4DAFA
constexpr std::uint32_t kFirstNav = 0xFFDBBF;   // #BFDBFF
constexpr std::uint32_t kFrameText = 0x8B4215;  // #15428B
constexpr long kErrPathFileAccess = 75;

// The values index kNavCaptions, kNavPictures, the layout's zvNav and zvNav_, so a new order must
// be made in all of them.
enum Nav { kHardware, kSoftware, kUserInfo, kWmiInfo, kSnmpInfo, kSMBios };
// The values index kMenus and the button places, not the order on screen: there it reads save,
// print, server, about, exit.
enum Menu { kSave, kServer, kPrint, kExit, kAbout };

const char* const kNavCaptions[] = {"Hardware", "Software",  "UserInfo",
                                    "WMI Info", "SNMP Info", "SMBios"};
const char* const kNavPictures[] = {"system", "software", "user", "os", "tcpip", "bios"};
struct MenuLook {
  const char* tip;  // a string number, localised at load
  const char* picture;
  bool separator;
};
const MenuLook kMenus[] = {{"1006", "save", false},
                           {"1011", "send", true},
                           {"1007", "printer", false},
                           {"1003", "exit", true},
                           {"1005", "about", true}};

// The widget of a browser control for a form (none for a control without a window).
template <class Browser>
QWidget* ControlWidget(Browser& browser, QWidget* parent) {
  return browser.Widget(parent);
}

// Adds a browser control into its pane: by the site's factory, else by its identifier; its
// window, when it gives one, is shown in the pane.
template <class Browser>
std::unique_ptr<Browser> AddInto(const char* library, const char* progId, const ControlSite& site,
                                 const std::function<std::unique_ptr<Browser>(long*)>& create,
                                 PictureBox* pane, QWidget** window) {
  std::unique_ptr<Browser> control;
  AddBrowserControl(library, site, [&](long* error) {
    // A repeated try assigns again, which destroys the control of the try before it.
    control = create ? create(error) : com::CreateControl<Browser>(progId, error);
    return control != nullptr;
  });
  if (control) {
    *window = ControlWidget(*control, pane);
    if (*window) (*window)->show();
  }
  return control;
}

// The picture passes through a temporary image list under its own key, so the button gets the
// list's image of it, wrapped as an icon.
ctlhost::Picture ButtonPicture(const std::string& key) {
  ui::ImageList masked;
  masked.Add(key, AgentPicture(key));
  return ctlhost::StdPicture::FromImage(masked.Image(key), ctlhost::StdPicture::kIcon);
}

// A button as the window's design stores it: its theme, type and back colour come from the
// property bag, where the theme waits for the next theme change (the colours stay those the
// initialisation chose, as with every drawn control of a loaded design).
zvButton* DrawnButton(QWidget* parent, long type, std::uint32_t back,
                      const ctlhost::TwipsRect& place) {
  auto* b = new zvButton(parent);
  b->InitProperties();
  ctlhost::PropertyBag bag;
  bag.WriteProperty("ForceTheme", com::Value(static_cast<long>(zvButton::Blue)), com::Value(0L));
  // The navigation buttons pass 0, and the property then stays out of the bag altogether.
  if (type != 0)
    bag.WriteProperty("Office2003ButtonType", com::Value(type),
                      com::Value(static_cast<long>(zvButton::NavigationButton)));
  bag.WriteProperty("BackColor", com::Value(static_cast<long>(back)), com::Value(-1L));
  (void)b->ReadProperties(bag);
  ctlhost::SetTwipsGeometry(b, place);
  return b;
}

// The leading number of a text, or -1 when it does not begin with one.
int LeadingNumber(const std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && n < 9 && text[n] >= '0' && text[n] <= '9') ++n;
  // The scan stops at nine digits, so the largest value, 999999999, still fits a 32-bit int and
  // stoi cannot overflow. "1012" gives 1012, "12ab" gives 12 and "Save" gives -1.
  return n == 0 ? -1 : std::stoi(text.substr(0, n));
}

// The agent's string of the text's leading number, when there is one.
bool Localised(const std::string& text, std::string* out) {
  const int id = LeadingNumber(text);
  // On failure out is left as it was. On success the whole text is replaced, including whatever
  // followed the number.
  if (id < 0 || !strings::HasResString(strings::kAgent, id)) return false;
  *out = strings::LoadResString(strings::kAgent, id);
  return true;
}

QTreeWidget* ReportView(QWidget* parent) {
  auto* view = new QTreeWidget(parent);
  view->setRootIsDecorated(false);
  view->setIconSize(QSize(16, 16));
  view->setUniformRowHeights(true);
  // With stretching on, Qt would size the last column itself and override the widths that ShowRows
  // and Relayout set.
  view->header()->setStretchLastSection(false);
  return view;
}

}  // namespace

Form2Layout Form2Geometry() {
  Form2Layout l;
  l.client = {0, 0, 7905, 8175};
  l.zvFrame1 = {0, 0, 7920, 8175};
  l.zvButton1 = {120, 120, 3135, 375};
  l.zvFrame2 = {2040, 720, 5655, 5775};
  // Left to right: 0, 2, 1, 4, 3.
  l.mnuButton = {{{120, 0, 360, 345},
                  {840, 0, 450, 345},
                  {480, 0, 360, 345},
                  {1740, 0, 450, 345},
                  {1290, 0, 450, 345}}};
  // The navigation buttons stand 600 twips apart: the first has its top at 720, the sixth at 720 +
  // 600 * 5 = 3720.
  for (int i = 0; i < 6; ++i)
    l.zvNav[static_cast<std::size_t>(i)] = {120, 720 + 600 * i, 1695, 375};
  return l;
}

// Works purely on numbers, w and h being the outer size. For 7905 by 8175 the right frame becomes
// 5625 by 6815, its content 5595 by 6405 and the wide column 15810. The toolbar and the right
// frame both end 240 twips before w.
Form2Resized Form2ResizeLayout(int w, int h, const ctlhost::TwipsRect& toolbar) {
  Form2Resized r;
  r.zvButton1 = {120, toolbar.top, w - 360, toolbar.height};
  r.zvFrame1 = {0, 0, w, h};
  r.zvFrame2 = {2040, 720, w - 2040 - 240, h - 720 - 640};
  r.content = {10, 397, r.zvFrame2.width - 30, r.zvFrame2.height - 410};
  r.wideColumn = 2 * w;
  return r;
}

bool AddBrowserControl(const std::string& library, const ControlSite& site,
                       const std::function<bool(long* error)>& tryAdd) {
  // 75 (a path or file access error) still gives a working control.
  return controls::AddControl(
      library,
      [&tryAdd](long* error) {
        // Both halves count: a try that made no control fails even when its error number is 0.
        return tryAdd(error) && (*error == 0 || *error == kErrPathFileAccess);
      },
      site.install, site.registerServer);
}

// Minor and revision are joined without a dot, so 2, 1 and 7 give "Lumitax Agent 2.17".
std::string ViewerCaption(int major, int minor, int revision) {
  return "Lumitax Agent " + std::to_string(major) + "." + std::to_string(minor) +
         std::to_string(revision);
}

Form2::Form2(agent::AgentState& state, Form2Services services)
    : ctlhost::Form("Form2"), state_(state), services_(std::move(services)) {
  // Services passed in are plain pointers that the form does not own, so they must outlive it. For
  // each one left null the form makes its own and keeps it in a matching own... member.
  if (!services_.prompt) {
    ownPrompt_ = std::make_unique<ui::MessageBoxPrompt>(this);
    services_.prompt = ownPrompt_.get();
  }
  if (!services_.saveDialog) {
    ownSaveDialog_ = std::make_unique<QtSaveDialog>(this);
    services_.saveDialog = ownSaveDialog_.get();
  }
  if (!services_.printDialog) {
    ownPrintDialog_ = std::make_unique<QtPrintDialog>(this);
    services_.printDialog = ownPrintDialog_.get();
  }
  // Comes before the controls and the first load, since the keyed views are given this list and
  // ShowRows takes its row icons from it.
  FillViewerImages(images_);
  BuildControls();
  const Form2Layout layout = Form2Geometry();
  resize(layout.client.width / kTwips, layout.client.height / kTwips);
  // Qt holds back the resize event of a window that is not shown yet, so the first layout is run
  // by hand. It needs BuildControls done, as the control pointers have no value before that.
  Relayout();
  CentreOnScreen(this);
  picWMI_->SetBorderStyle(0);
  picSNMP_->SetBorderStyle(0);
  AddBrowsers();
  setWindowTitle(QString::fromStdString(
      ViewerCaption(agent::ProgramMajorVersion(), agent::ProgramMinorVersion(), LT_VERSION_PATCH)));
  agent::DebugLog("Loading ViewResult");
  Logged("LoadHWData", [this] { LoadHWData(); });
  listView2_->setHeaderLabels({QStringLiteral("Program")});
  // Replaces the wide column that Relayout has just set; the next resize makes it wide again.
  listView2_->setColumnWidth(0, 5000 / kTwips);
  // SoftwareList() dereferences this pointer, so it is usable only once the constructor has got
  // this far.
  software_ = std::make_unique<ui::QtKeyedList>(listView2_, &images_);
  // The state is read once here, so the results must be in it before the viewer is built. The WMI
  // and SNMP buttons also need their control to exist, otherwise the pane would open empty.
  if (state_.SMBios.SMBiosVersion != 0) zvNav_[kSMBios]->SetEnabled(true);
  if (state_.WmiAnswered && wmi_) zvNav_[kWmiInfo]->SetEnabled(true);
  if (state_.SnmpAgentAnswered && snmp_) zvNav_[kSnmpInfo]->SetEnabled(true);
  if (!agent::InfoText(state_, 42).empty()) zvNav_[kUserInfo]->SetEnabled(true);
  QPalette palette = this->palette();
  // White reads the same in the program's blue-first order and in Qt's red-first order. Another of
  // the colour constants used this way would come out with red and blue swapped.
  palette.setColor(QPalette::Window, QColor::fromRgb(kWhite));
  setPalette(palette);
  BackgroundImage().fill(QColor::fromRgb(kWhite));
  // Runs last because it replaces the string numbers that BuildControls stored as captions and
  // tool tips.
  Localise();
}

// Left to Qt, child windows would be deleted by the QWidget base, which is destroyed after the
// members snmp_ and wmi_. Where Exit has already released them the pointers are null and the
// deletes do nothing.
Form2::~Form2() {
  // The controls' windows go before the controls that draw into them.
  delete snmpWidget_;
  delete wmiWidget_;
}

void Form2::BuildControls() {
  const Form2Layout l = Form2Geometry();
  setFont(DialogFont());
  // Created first so that it lies beneath its siblings; it covers the whole client area and would
  // hide them if it were made later.
  zvFrame1_ = DrawnButton(this, 8, kWhite, l.zvFrame1);
  zvFrame1_->SetEnabled(false);
  zvButton1_ = DrawnButton(this, 7, kPaleBlue, l.zvButton1);
  zvButton1_->SetRoundCorner(zvButton::Both);
  for (int i = 0; i < 5; ++i) {
    const MenuLook& look = kMenus[i];
    zvButton* b = DrawnButton(zvButton1_, 1, kWhite, l.mnuButton[static_cast<std::size_t>(i)]);
    b->SetCaption("");
    b->SetPictureSize(zvButton::size16x16);
    b->SetPicture(ButtonPicture(look.picture));
    b->SetMenuSeperator(look.separator);
    b->setToolTip(QString::fromLatin1(look.tip));
    // The index is captured by value, since the loop variable is gone by the time a click comes.
    b->Click = [this, i] { MenuClick(i); };
    mnuButton_[static_cast<std::size_t>(i)] = b;
  }
  for (int i = 0; i < 6; ++i) {
    zvButton* b =
        DrawnButton(this, 0, i == 0 ? kFirstNav : kPaleBlue, l.zvNav[static_cast<std::size_t>(i)]);
    b->SetCaption(kNavCaptions[i]);
    b->SetPictureSize(zvButton::size16x16);
    b->SetPicture(ButtonPicture(kNavPictures[i]));
    b->SetAlignment(zvButton::LeftJustify);
    // The checked first button matches listView1_, the one pane that is not hidden at the end of
    // this method.
    b->SetChecked(i == 0);
    // Hardware and software can be opened from the start; the constructor enables the other four
    // by what the state holds.
    b->SetEnabled(i < 2);
    b->Click = [this, i] { NavClick(i); };
    zvNav_[static_cast<std::size_t>(i)] = b;
  }
  zvFrame2_ = DrawnButton(this, 3, kWhite, l.zvFrame2);
  zvFrame2_->SetCaption("1012");
  zvFrame2_->SetFont(ctlhost::StdFont("Arial", 8.25, true));
  zvFrame2_->SetForeColor(kFrameText);
  listView1_ = ReportView(zvFrame2_);
  listView2_ = ReportView(zvFrame2_);
  treeView1_ = new QTreeWidget(zvFrame2_);
  treeView1_->setHeaderHidden(true);
  treeView1_->setIconSize(QSize(16, 16));
  smbiosTree_ = std::make_unique<ui::QtKeyedTree>(treeView1_, &images_);
  picWMI_ = new PictureBox(zvFrame2_);
  picSNMP_ = new PictureBox(zvFrame2_);
  // The test is needed because the pane can be resized before AddBrowsers has run, and the pointer
  // stays null for a control without a window.
  picWMI_->onResize = [this] {
    if (wmiWidget_) wmiWidget_->setGeometry(picWMI_->contentsRect());
  };
  picSNMP_->onResize = [this] {
    if (snmpWidget_) snmpWidget_->setGeometry(picSNMP_->contentsRect());
  };
  listView2_->hide();
  treeView1_->hide();
  picWMI_->hide();
  picSNMP_->hide();
}

// A control that could not be created leaves its pointer null, which keeps its navigation button
// disabled and makes NavClick skip the call.
void Form2::AddBrowsers() {
  wmi_ = AddInto<com::WMIBrowser>("zvWMIBrowser.ocx", "zvWMIBrowser.WMIBrowser", services_.controls,
                                  services_.controls.createWmi, picWMI_, &wmiWidget_);
  if (wmi_) wmi_->SetBorderStyle(0);
  snmp_ = AddInto<com::SNMPBrowser>("zvSNMPBrowser.ocx", "zvSNMPBrowser.SNMPBrowser",
                                    services_.controls, services_.controls.createSnmp, picSNMP_,
                                    &snmpWidget_);
  if (snmp_) {
    snmp_->SetDetailView(false);
    snmp_->SetBorderStyle(0);
  }
}

// Captions such as "1012" become the agent's string of that number, while texts without a leading
// number, such as "Hardware", stay as they are.
void Form2::Localise() {
  std::vector<zvButton*> buttons = {zvFrame1_, zvFrame2_, zvButton1_};
  buttons.insert(buttons.end(), mnuButton_.begin(), mnuButton_.end());
  buttons.insert(buttons.end(), zvNav_.begin(), zvNav_.end());
  for (zvButton* b : buttons) {
    std::string text;
    if (Localised(b->Caption(), &text)) b->SetCaption(text);
    if (Localised(b->extender().Tag, &text)) b->extender().Tag = text;
    if (Localised(b->toolTip().toStdString(), &text)) {
      // A tool tip draws the shortcut mark literally, so a string like "&Save" is shown as "Save".
      std::erase(text, '&');
      b->setToolTip(QString::fromStdString(text));
    }
  }
}

// Stops every exception here, so none reaches Qt's event loop and the caller goes on. NavClick
// depends on that: lowering busy_ and restoring the cursor are plain statements after the call.
void Form2::Logged(const char* what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    agent::WriteAgentLog(std::string("Form2 - ") + what, 0, e.what());
  } catch (...) {
    agent::WriteAgentLog(std::string("Form2 - ") + what, 0, "unknown error");
  }
}

void Form2::ShowRows() {
  listView1_->clear();
  listView1_->setHeaderLabels(
      {QString::fromStdString(strings::LoadResString(strings::kAgent, 300)),
       QString::fromStdString(strings::LoadResString(strings::kAgent, 301))});
  // Each load puts the design widths back, so the second column stays at 4400 twips until the next
  // resize widens it.
  listView1_->setColumnWidth(0, 1800 / kTwips);
  listView1_->setColumnWidth(1, 4400 / kTwips);
  for (const agent::ListRow& row : rows_.rows()) {
    auto* item = new QTreeWidgetItem(listView1_);
    item->setText(0, QString::fromStdString(row.text));
    item->setText(1, QString::fromStdString(row.value));
    if (!row.icon.empty()) item->setIcon(0, images_.Icon(row.icon));
  }
}

// If the load throws, ShowRows is not reached and the list on screen keeps its former items.
void Form2::LoadHWData() {
  agent::LoadHWData(state_, rows_);
  ShowRows();
}

void Form2::LoadUserData() {
  agent::LoadUserData(state_, rows_);
  ShowRows();
}

ui::KeyedList& Form2::SoftwareList() {
  return *software_;
}

// The five panes lie on the same rectangle, so exactly one may be visible. A new pane must be
// added both here and in Relayout.
void Form2::ShowOnly(QWidget* content) {
  for (QWidget* w : {static_cast<QWidget*>(listView1_), static_cast<QWidget*>(listView2_),
                     static_cast<QWidget*>(picSNMP_), static_cast<QWidget*>(picWMI_),
                     static_cast<QWidget*>(treeView1_)}) {
    w->setVisible(w == content);
  }
}

// The index must be 0 to 5, since it is used on the button array before the switch looks at it.
void Form2::NavClick(int index) {
  for (zvButton* b : zvNav_) b->SetChecked(false);
  zvNav_[static_cast<std::size_t>(index)]->SetChecked(true);
  switch (index) {
    case kHardware:
      // Loaded again on each click, because the user view may have filled the shared rows and list
      // in the meantime.
      Logged("LoadHWData", [this] { LoadHWData(); });
      ShowOnly(listView1_);
      break;
    case kSoftware:
      ShowOnly(listView2_);
      break;
    case kUserInfo:
      Logged("LoadUserData", [this] { LoadUserData(); });
      ShowOnly(listView1_);
      break;
    case kWmiInfo:
      if (wmiTag_ != kLocalHost && wmi_) {
        wmiTag_ = kLocalHost;  // marked first: a click during the connect starts none
        // Tells Exit that a control's call is on the stack, so closing the window meanwhile does
        // not delete that control.
        ++busy_;
        Logged("Connect", [this] {
          wmi_->SetHost(kLocalHost);
          // Clicks and even a close can be handled inside this call, before the connect starts.
          wsock::LetEventsRun();
          if (wmi_) wmi_->Connect();
        });
        --busy_;
      }
      ShowOnly(picWMI_);
      break;
    case kSnmpInfo:
      if (snmpTag_ != kLocalHost && snmp_) {
        snmpTag_ = kLocalHost;  // marked first: a click during the walk starts none
        ++busy_;
        // Qt stacks override cursors, so this call needs exactly one restore, which follows even
        // when AddHost throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Logged("AddHost", [this] {
          bool answered = false;
          snmp_->AddHost(kLocalHost, agent::VariantText(state_.AgentFields.SNMPCommunity),
                         answered);
        });
        QApplication::restoreOverrideCursor();
        --busy_;
      }
      ShowOnly(picSNMP_);
      break;
    case kSMBios:
      // The tree is filled once and then kept; a fill that added nothing is tried again on the
      // next click.
      if (treeView1_->topLevelItemCount() == 0) {
        Logged("FillSMBiosTree", [this] {
          const int rc = state_.SMBios.FillSMBiosTree(*smbiosTree_);
          if (rc != 0)
            agent::WriteAgentLog("Form2 - FillSMBiosTree", static_cast<std::int16_t>(rc), "");
        });
      }
      ShowOnly(treeView1_);
      break;
    default:
      break;
  }
}

void Form2::LagreFil(const std::string& mode, const std::string& path) {
  std::string error;
  const int rc = agent::LagreFil(state_, rows_.rows(), mode, path, &error);
  if (rc != 0) {
    // A failure is reported even while the window is hidden, whereas success is announced only
    // when it is visible.
    services_.prompt->MsgBox(error, ui::kVbCritical, kTitle);
  } else if (isVisible()) {
    services_.prompt->MsgBox(strings::LoadResString(strings::kAgent, 268) + path,
                             ui::kVbOkOnly | ui::kVbInformation, kTitle);
  }
}

void Form2::Utskrift(const ui::PrintChoice& choice) {
  // The qualified name is required: inside the class, plain Utskrift would find this member and
  // not the free function.
  agentforms::Utskrift(state_, rows_.rows(), choice, *services_.prompt, kTitle);
}

// The dialogs live on MenuClick's stack, so a replacement showModal must be finished with the
// reference when it returns.
void Form2::ShowModal(QDialog& dialog) {
  if (services_.showModal) {
    services_.showModal(dialog);
  } else {
    dialog.exec();
  }
}

void Form2::MenuClick(int index) {
  switch (index) {
    case kSave:
      Logged("Save", [this] {
        const std::string path =
            SaveReportDialog(*services_.saveDialog, state_.ProgramFolder.string());
        // An empty path means nothing is to be written; the return leaves only this step, not
        // MenuClick.
        if (path.empty()) return;
        // The ending decides the format whatever its case: "pc.dat" goes through SaveInfo, while
        // "pc.txt" becomes the text report of the rows now loaded.
        if (text::UCase(text::Right(path, 4)) == ".DAT") {
          agent::SaveInfo(state_, "", path, "",
                          agent::SaveContext(state_, services_.prompt, kTitle));
        } else {
          LagreFil("Fil", path);
        }
      });
      break;
    case kPrint:
      if (const auto choice = services_.printDialog->Show()) Utskrift(*choice);
      break;
    case kServer: {
      Form6 form(state_, *services_.prompt, this);
      ShowModal(form);
      break;
    }
    case kAbout: {
      Form4 form(this);
      ShowModal(form);
      break;
    }
    case kExit:
      Exit();
      break;
    default:
      break;
  }
}

void Form2::Exit() {
  // Both the menu and closeEvent lead here, and an endProcess that returns leaves the form alive,
  // so a second call must do nothing.
  if (exiting_) return;
  exiting_ = true;
  if (busy_ == 0) {
    // Never a control inside its own call: during one the process ends with them in place.
    delete snmpWidget_;
    // Cleared because the destructor and the pane's onResize still look at this pointer if the
    // form lives on.
    snmpWidget_ = nullptr;
    delete wmiWidget_;
    wmiWidget_ = nullptr;
    wmi_.reset();
    snmp_.reset();
  }
  if (services_.unloadForms) services_.unloadForms();
  if (services_.endProcess) {
    services_.endProcess(0);
    // Keeps a replacement that returns from falling through to _exit.
    return;
  }
  // _exit skips the flushing of stdio buffers as well as static destructors and exit handlers, so
  // buffered output is written out first.
  std::fflush(nullptr);
  _exit(0);
}

void Form2::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Relayout();
}

// The size is taken with the window's frame, and the toolbar's place is read before it is set
// because its top and height are carried over.
void Form2::Relayout() {
  const QSize outer = frameGeometry().size();
  const Form2Resized r = Form2ResizeLayout(outer.width() * kTwips, outer.height() * kTwips,
                                           ctlhost::TwipsGeometry(zvButton1_));
  ctlhost::SetTwipsGeometry(zvButton1_, r.zvButton1);
  ctlhost::SetTwipsGeometry(zvFrame1_, r.zvFrame1);
  ctlhost::SetTwipsGeometry(zvFrame2_, r.zvFrame2);
  for (QWidget* w : {static_cast<QWidget*>(listView1_), static_cast<QWidget*>(listView2_),
                     static_cast<QWidget*>(picSNMP_), static_cast<QWidget*>(picWMI_),
                     static_cast<QWidget*>(treeView1_)}) {
    ctlhost::SetTwipsGeometry(w, r.content);
  }
  // At twice the outer width the column is wider than the pane, so long texts can be reached by
  // scrolling.
  listView1_->setColumnWidth(1, r.wideColumn / kTwips);
  listView2_->setColumnWidth(0, r.wideColumn / kTwips);
}

void Form2::closeEvent(QCloseEvent* event) {
  event->accept();
  Exit();
}

}  // namespace agentforms
