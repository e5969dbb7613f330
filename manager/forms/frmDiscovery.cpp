/*
 * Drives a network scan and edits the list of stored scan jobs from one set of input boxes.
 * StartScan hands the window itself to mdiscovery::ScanRange, while SaveDiscoveryJob turns the
 * same boxes into an entry of jobs_. Entry i of jobs_ belongs to row i of ListView1, and changes
 * to them reach the store only through SaveDiscoveryJobs. Window messages can arrive while a scan
 * is inside StartScan, so state_.ScanRunning, inScan_ and closeAfterScan_ settle whether Command3
 * stops the scan, waits for its end or closes the window.
 */
#include "manager/forms/frmDiscovery.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTime>
#include <QTimer>

#include <exception>
#include <stdexcept>

#include "base/text/VbStrings.h"
#include "common/crypto/CryptoSettings.h"
#include "common/crypto/cCrypto.h"
#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/services/m_NTService.h"
#include "common/strings/StringTables.h"
#include "common/text/TextChecks.h"
#include "common/text/VbFormat.h"
#include "common/ui/Prompt.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/OctetBoxes.h"
#include "manager/main/StartupChecks.h"
#include "manager/shell/m_Localize.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/gdi/System.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// The position in this list is a job's DayCode, so a new order would give the stored jobs other
// days. The last position, 8, is kEveryHour, which needs no time and turns Combo2 off.
constexpr int kDayStrings[] = {1616, 1623, 1617, 1618, 1619, 1620, 1621, 1622, 1649};
constexpr int kEveryHour = 8;

// Text boxes take the window colour when they can be edited, the button face when not.
void SetBoxColour(QLineEdit* box, int sysColor) {
  // A Windows colour value has red in its low byte, the reverse of Qt's packed form, so it is
  // taken apart and passed to QColor by channel.
  const gdi::ColorRef c = gdi::GetSysColor(sysColor);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, QColor(gdi::RValue(c), gdi::GValue(c), gdi::BValue(c)));
  box->setPalette(p);
}

void EnableBox(QLineEdit* box, bool on) {
  box->setEnabled(on);
  SetBoxColour(box, on ? gdi::kColorWindow : gdi::kColorBtnFace);
}

// A missing control ends the construction with its name in the error. The rest of the class can
// therefore use the control pointers without testing them.
template <class T>
T* Need(const QWidget& form, const std::string& key) {
  T* c = forms::ControlAs<T>(form, key);
  if (c == nullptr) throw std::runtime_error("frmDiscovery has no " + key);
  return c;
}

bool SameName(const std::string& a, const std::string& b) {
  return text::UCase(a) == text::UCase(b);
}

}  // namespace

std::vector<std::string> DayListEntries() {
  std::vector<std::string> out;
  for (int id : kDayStrings) out.push_back(Res(id));
  return out;
}

// Gives 48 entries with hour h at index 2 * h, so "09:00" is 18 and "09:30" is 19. Load counts on
// this to preselect the current hour.
std::vector<std::string> TimeListEntries() {
  std::vector<std::string> out;
  for (int h = 0; h < 24; ++h) {
    const std::string hh = (h < 10 ? "0" : "") + std::to_string(h);
    out.push_back(hh + ":00");
    out.push_back(hh + ":30");
  }
  return out;
}

// The first failing check decides. A status-only job needs neither addresses nor a user, only a
// name. A bad address is refused with an empty text, which SaveDiscoveryJob takes as a refusal
// without a box.
JobInputRefusal CheckJobInput(const OctetBoxes& octets, bool statusOnly, const QString& user,
                              const QString& name) {
  if (!statusOnly) {
    std::string first = octets.Address(false), last = octets.Address(true);
    if (!text::IsValidIPv4(first) || !text::IsValidIPv4(last)) return {true, {}, 0};
    if (user.isEmpty()) return {true, "Du må spesifisere en WMI bruker", ui::kVbExclamation};
  }
  if (name.isEmpty()) return {true, "Du må spesifisere et navn på jobben", ui::kVbExclamation};
  return {};
}

// Leaves NewUnitsOnly and StatusOnly to the caller. The day is stored as the combo's index in
// text, the switch as "1" or "0", and the range as the two addresses joined by "-", which
// ListView1Click splits again.
discovery::DiscoveryJob ComposeJob(const JobControls& c) {
  discovery::DiscoveryJob job;
  job.JobName = c.name->text().toStdString();
  job.DayCode = std::to_string(c.day->currentIndex());
  job.StartTime = c.time->currentText().toStdString();
  job.WmiUser = c.user->text().toStdString();
  job.WmiPassword = c.password->text().toStdString();
  job.Community = c.community->text().toStdString();
  job.AgentsOnly = c.agentsOnly->isChecked() ? "1" : "0";
  job.IPRange = c.octets->Address(false) + "-" + c.octets->Address(true);
  return job;
}

frmDiscovery::frmDiscovery(DiscoveryContext context, QWidget* parent)
    : ctlhost::Form("frmDiscovery", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  // Boxes 0 to 3 hold the first address and 4 to 7 the last; ListView1Click and Octet depend on
  // this order.
  for (int i = 0; i < 8; ++i)
    txtIPAdr[i] = Need<QLineEdit>(*this, "txtIPAdr(" + std::to_string(i) + ")");
  Text1 = Need<QLineEdit>(*this, "Text1");
  Text2 = Need<QLineEdit>(*this, "Text2");
  Text3 = Need<QLineEdit>(*this, "Text3");
  Text4 = Need<QLineEdit>(*this, "Text4");
  Check1 = Need<QCheckBox>(*this, "Check1");
  Check2 = Need<QCheckBox>(*this, "Check2");
  Check3 = Need<QCheckBox>(*this, "Check3");
  Check4 = Need<QCheckBox>(*this, "Check4");
  Combo1 = Need<QComboBox>(*this, "Combo1");
  Combo2 = Need<QComboBox>(*this, "Combo2");
  Command1 = Need<QPushButton>(*this, "Command1");
  Command2 = Need<QPushButton>(*this, "Command2");
  Command3 = Need<QPushButton>(*this, "Command3");
  Command4 = Need<QPushButton>(*this, "Command4");
  ListView1 = Need<QTreeWidget>(*this, "ListView1");
  List1 = Need<QListWidget>(*this, "List1");
  StatusBar1 = Need<QStatusBar>(*this, "StatusBar1");
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setTextVisible(false);
  ctlhost::SetTwipsGeometry(ProgressBar1, {4680, 5985, 4800, 255});
  octets_ = new OctetBoxes(txtIPAdr, Check1, this);
  // The password shows a "*" for each character, as the form sets it.
  Text2->setStyleSheet("lineedit-password-character: 42");
  // The toggled signal reports changes only, so the starting state of the two boxes has to be set
  // by hand.
  EnableBox(Text1, false);
  EnableBox(Text2, false);

  // Connected before Load runs, so that the selections Load makes in Combo1 already pass through
  // Combo1Click.
  connect(Check1, &QCheckBox::toggled, this, [this] { Check1Click(); });
  connect(Check4, &QCheckBox::toggled, this, [this] { Check4Click(); });
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { StartScan(); });
  connect(Command2, &QPushButton::clicked, this, [this] { SaveDiscoveryJob(); });
  connect(Command3, &QPushButton::clicked, this, [this] { SaveDiscoveryJobs(); });
  connect(Command4, &QPushButton::clicked, this, [this] { DeleteJob(); });
  connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1Click(); });
  // Command1 is the default button, Command3 the cancel button.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, [this] { Command3->click(); });
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    auto* enter = new QShortcut(QKeySequence(key), this);
    // Enter presses the button that has the focus, if it is in this window, and Command1 from
    // anywhere else, such as a text box. A disabled button ignores click.
    connect(enter, &QShortcut::activated, this, [this] {
      auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
      (focused && focused->window() == this ? focused : Command1)->click();
    });
  }
  Load();
}

frmDiscovery::~frmDiscovery() = default;

// Without a prompt nothing is shown, and the answer is OK, as if the box had been accepted.
int frmDiscovery::Msg(const std::string& text, int style) {
  return context_.prompt ? context_.prompt->MsgBox(text, style, "") : ui::kVbOk;
}

// Every step is passed over when it fails; the next one runs.
void frmDiscovery::Load() {
  // Swallows exceptions derived from std::exception, so a failing step costs only its own part of
  // the window.
  const auto step = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception&) {
    }
  };
  if (db::Db().DatabasePath.empty()) {
    Msg(Res(803), ui::kVbInformation);
    // The constructor is still running and cannot turn the form away, so the flag makes setVisible
    // unload the window at the moment it would appear.
    unloadOnShow_ = true;
    return;
  }
  step([this] {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      move(area.width() / 2 - frameGeometry().width() / 2,
           area.height() / 2 - frameGeometry().height() / 2);
    }
  });
  step([this] {
    ListView1->clear();
    // Widths are worked out at 15 units to the pixel and divided back. A list 620 pixels wide
    // gives w = 9200, so column 0 gets 9200 / 6 / 15 = 102 pixels and column 1 gets 9200 / 3 / 15
    // = 204.
    const int w = ListView1->width() * 15 - 100;
    ListView1->setHeaderLabels(
        {QString::fromStdString(Res(1029)), QString::fromStdString(Res(1614)),
         QString::fromStdString(Res(1605)), QString::fromStdString(Res(1609)),
         QString::fromStdString(Res(1615))});
    const int parts[] = {6, 3, 4, 7, 7};
    for (int i = 0; i < 5; ++i) ListView1->setColumnWidth(i, w / parts[i] / 15);
  });
  // Has to come before the jobs are read, because StartText takes the day names from Combo1's
  // items.
  step([this] {
    for (const std::string& d : DayListEntries()) Combo1->addItem(QString::fromStdString(d));
    Combo1->setCurrentIndex(0);
    for (const std::string& t : TimeListEntries()) Combo2->addItem(QString::fromStdString(t));
    const int hour = QTime::currentTime().hour();
    // Two entries an hour: at 14:40 this picks index 28, "14:00".
    Combo2->setCurrentIndex(hour * 2);
  });
  step([this] {
    for (const discovery::DiscoveryJob& job : discovery::ReadDiscoveryJobs().jobs) {
      // The job and its row are added together, which keeps the indices of jobs_ and ListView1
      // equal.
      jobs_.push_back(job);
      auto* item = new QTreeWidgetItem(ListView1);
      item->setText(0, QString::fromStdString(job.JobName));
      item->setText(1, QString::fromStdString(job.IPRange));
      item->setText(2, QString::fromStdString(job.WmiUser));
      item->setText(3, QString::fromStdString(job.Community));
      item->setText(4, QString::fromStdString(StartText(job)));
    }
  });
  step([this] {
    LocalizeForm(*this, UIFontName());
    setWindowTitle(QString::fromStdString(Res(1439)));
  });
  step([this] {
    const std::int32_t st = context_.serviceState
                                ? context_.serviceState(services::kImportService)
                                : services::GetServiceState(services::kImportService);
    // The range 1 to 7 takes in the Windows service states from stopped to paused, so the service
    // has to be installed but need not be running.
    if (st >= 1 && st <= 7) {
      Command2->setEnabled(true);
    } else {
      // Without the import service no job can be edited; the status line says why.
      for (QWidget* w :
           std::initializer_list<QWidget*>{Command2, Command4, Text4, Combo1, Combo2, ListView1})
        w->setEnabled(false);
      SetStatusText(NoImportServiceText());
    }
  });
  step([this] { ReadDefaults(); });
}

std::string frmDiscovery::NoImportServiceText() {
  return strings::CurrentLanguage() == strings::Language::kNorwegian
             ? "Tjenesten Zenvolta Lumitax Import Server er ikke installert: jobber kan ikke "
               "endres."
             : "The Zenvolta Lumitax Import Server service is not installed: jobs cannot be "
               "edited.";
}

// The community is stored as plain text, the login as the hex form of an encrypted
// "user|password". Whatever is absent or cannot be read leaves its boxes as they are.
void frmDiscovery::ReadDefaults() {
  const std::string key = ManagerKey(context_.programName) + "\\Discovery";
  const std::string community =
      registry::GetRegValue(reg::kHkeyCurrentUser, key, "DefaultSNMPCommunity");
  if (!community.empty()) Text3->setText(QString::fromStdString(community));
  const std::string stored =
      registry::GetRegValue(reg::kHkeyCurrentUser, key, "DefaultWMISecurity");
  if (stored.empty()) return;
  cipher::cCrypto crypto;
  // The algorithm and the pass phrase have to be those the value was stored with; changing either
  // makes the saved defaults unreadable.
  crypto.SetEncryptionAlgorithm(4);
  crypto.SetPassword(cipher::StoredCredentialsPassPhrase());
  std::string bytes, clear;
  if (!crypto.ConvertHex2Ascii(stored, &bytes) || !crypto.DecryptData(bytes, &clear)) return;
  // Split at the first bar, so a password may contain bars: "user|a|b" gives the user "user" and
  // the password "a|b". A user name cannot contain one.
  const std::size_t bar = clear.find('|');
  if (bar == std::string::npos) return;
  Text1->setText(QString::fromStdString(clear.substr(0, bar)));
  Text2->setText(QString::fromStdString(clear.substr(bar + 1)));
}

// A day code must be a single digit from 0 to 8; anything else gives an empty text, which also
// keeps the index within Combo1's list. Code "0" with "14:00" gives the first day entry followed
// by " 14:00".
std::string frmDiscovery::StartText(const discovery::DiscoveryJob& job) const {
  const std::string& d = job.DayCode;
  if (d.size() != 1 || d[0] < '0' || d[0] > '8') return {};
  return Combo1->itemText(d[0] - '0').toStdString() + " " + job.StartTime;
}

// Qt's show ends up here, so a window that Load turned down never appears. The unloading waits for
// the event loop, because the caller of show is still using the form.
void frmDiscovery::setVisible(bool visible) {
  if (visible && unloadOnShow_) {
    QTimer::singleShot(0, this, [this] { Unload(); });
    return;
  }
  ctlhost::Form::setVisible(visible);
}

// With the current user's login chosen, the user and password boxes have no part and are turned
// off.
void frmDiscovery::Check1Click() {
  const bool current = Check1->isChecked();
  EnableBox(Text1, !current);
  EnableBox(Text2, !current);
}

void frmDiscovery::Check4Click() {
  const bool statusOnly = Check4->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{Check1, Check2, Check3})
    w->setEnabled(!statusOnly);
  EnableBox(Text1, !statusOnly);
  EnableBox(Text2, !statusOnly);
  for (QLineEdit* box : txtIPAdr) EnableBox(box, !statusOnly);
  // The lines above have just enabled the user and password boxes; this turns them off again when
  // Check1 asks for the current user's login, so it has to come last.
  if (!statusOnly) Check1Click();
}

void frmDiscovery::Combo1Click() {
  Combo2->setEnabled(Combo1->currentIndex() != kEveryHour);
}

void frmDiscovery::StartScan() {
  // Start again while a scan runs would nest a second scan inside the first.
  if (inScan_) return;
  db::DbState& s = db::Db();
  if (!s.DB || !s.rsUnits || !s.rsMessages) {
    Msg(Res(803), ui::kVbInformation);
    return;
  }
  inScan_ = true;
  // The window can be destroyed by events handled during the scan. The pointer then turns null,
  // and no member, inScan_ included, may be touched any more.
  QPointer<frmDiscovery> alive(this);
  mdiscovery::ScanRange(*this, state_, context_.scan, *s.DB, *s.rsUnits, *s.rsMessages);
  if (!alive) return;
  inScan_ = false;
  // Carries out a close that Command3 asked for while the scan was still finishing.
  if (closeAfterScan_) CloseWindow();
}

// Adds or replaces a row in memory only; the store is written when Command3 is pressed.
void frmDiscovery::SaveDiscoveryJob() {
  const std::string dbFile = registry::GetRegValue(reg::kHkeyLocalMachine,
                                                   registry::kImportServerKey, "DBFile");
  // Both messages are warnings, for an import server without a database and for one set to another
  // database than the open one. The job still goes on to the checks below.
  if (dbFile.empty()) {
    Msg(Res(1650), ui::kVbExclamation);
  } else if (text::UCase(dbFile) != text::UCase(db::Db().DatabasePath)) {
    Msg(Res(1651), ui::kVbExclamation);
  }
  if (const JobInputRefusal r =
          CheckJobInput(*octets_, Check4->isChecked(), Text1->text(), Text4->text());
      r.refused) {
    if (!r.text.empty()) Msg(r.text, r.style);
    return;
  }
  // The controls go by position, and several share a type, so a swap would still compile: Text4 is
  // the job name, Text1 the user, Text2 the password, Text3 the community.
  discovery::DiscoveryJob job =
      ComposeJob({Text4, Combo1, Combo2, Text1, Text2, Text3, Check2, octets_});
  job.NewUnitsOnly = Check3->isChecked() ? "1" : "0";
  job.StatusOnly = Check4->isChecked() ? "1" : "0";
  // A job the stored set could not hold back is refused here, not at Close.
  if (const std::string why = discovery::JobRefusal(job); !why.empty()) {
    Msg(why, ui::kVbExclamation);
    return;
  }
  // The registry holds one value per name without regard to case: one row per such name.
  int row = -1;
  // Saving "Night" when "NIGHT" is listed finds that row and replaces it; row stays -1 for a new
  // name.
  for (int i = 0; i < static_cast<int>(jobs_.size()); ++i)
    if (SameName(jobs_[i].JobName, job.JobName)) {
      row = i;
      break;
    }
  // A key that another row already has: the list refuses it, and nothing is shown.
  for (int i = 0; i < static_cast<int>(jobs_.size()); ++i)
    if (i != row && jobs_[i].Record() == job.Record()) return;
  // A new job gets its entry and an empty tree row together, and SetRow then fills both.
  if (row < 0) {
    jobs_.push_back(job);
    new QTreeWidgetItem(ListView1);
    row = static_cast<int>(jobs_.size()) - 1;
  }
  SetRow(row, job);
}

// The start column is read from the combos and not from the job, so the job must have been
// composed from their present selection.
void frmDiscovery::SetRow(int row, const discovery::DiscoveryJob& job) {
  jobs_[row] = job;
  QTreeWidgetItem* item = ListView1->topLevelItem(row);
  item->setText(0, QString::fromStdString(job.JobName));
  item->setText(1, QString::fromStdString(job.IPRange));
  item->setText(2, QString::fromStdString(job.WmiUser));
  item->setText(3, QString::fromStdString(job.Community));
  item->setText(4, Combo1->currentText() + " " + Combo2->currentText());
}

void frmDiscovery::SaveDiscoveryJobs() {
  // The stored set becomes the list's rows, at every press; failures go unnoticed.
  discovery::SaveDiscoveryJobs(jobs_, discovery::ReadDiscoveryJobs());
  // The first press during a scan only lowers the flag and changes the button's caption. A second
  // press before ScanRange has returned finds inScan_ alone still set and books the close. Without
  // a scan the window closes at once. The jobs have been stored in all three cases.
  if (state_.ScanRunning) {
    state_.ScanRunning = false;
    SetCloseCaption(Res(702));
    return;
  }
  if (inScan_) {
    // The scan is finishing its step; the window closes when it has.
    closeAfterScan_ = true;
    return;
  }
  CloseWindow();
}

// The unit tree is rebuilt only when the scan state asks for it, and before the window is
// unloaded.
void frmDiscovery::CloseWindow() {
  if (state_.TreeRefreshNeeded && context_.loadTreeView) context_.loadTreeView();
  UnloadSoon();
}

// Called from inside the window's own handlers, so the window is hidden at once but unloaded from
// the event loop, when no method of it is still running.
void frmDiscovery::UnloadSoon() {
  hide();
  QTimer::singleShot(0, this, [this] { Unload(); });
}

void frmDiscovery::closeEvent(QCloseEvent* event) {
  if (inScan_) {
    // Unloading inside the scan's loop would pull the window from under it: the close box
    // stops the scan, and a press after it has ended closes.
    state_.ScanRunning = false;
    SetCloseCaption(Res(702));
    event->ignore();
    return;
  }
  // The close box neither writes the jobs nor rebuilds the tree.
  event->accept();
  QTimer::singleShot(0, this, [this] { Unload(); });
}

void frmDiscovery::DeleteJob() {
  QTreeWidgetItem* item = ListView1->currentItem();
  // In Qt an item can be current without being selected, so only a row that is shown as selected
  // is deleted.
  if (item == nullptr || !item->isSelected()) return;
  const int row = ListView1->indexOfTopLevelItem(item);
  if (row < 0) return;
  // Taking the item out of the tree hands it to the caller, hence the delete. The entry of jobs_
  // must go at the same index, or the later rows would point to the wrong jobs.
  delete ListView1->takeTopLevelItem(row);
  jobs_.erase(jobs_.begin() + row);
}

// Loads the clicked job into the input boxes, where it can be changed and saved again under its
// name or used for a scan.
void frmDiscovery::ListView1Click() {
  QTreeWidgetItem* item = ListView1->currentItem();
  if (item == nullptr) return;
  const int row = ListView1->indexOfTopLevelItem(item);
  if (row < 0 || row >= static_cast<int>(jobs_.size())) return;
  const discovery::DiscoveryJob& job = jobs_[row];
  const discovery::IpRange range = discovery::SplitIpRange(job.IPRange);
  for (int i = 0; i < 4; ++i) txtIPAdr[i]->setText(QString::fromStdString(range.first[i]));
  for (int i = 0; i < 4; ++i) txtIPAdr[i + 4]->setText(QString::fromStdString(range.last[i]));
  Text4->setText(QString::fromStdString(job.JobName));
  Text1->setText(QString::fromStdString(job.WmiUser));
  Text2->setText(QString::fromStdString(job.WmiPassword));
  Text3->setText(QString::fromStdString(job.Community));
  // A day code outside the list leaves Combo1 as it was, and so does a start time that Combo2 does
  // not offer.
  const int day = static_cast<int>(text::Val(job.DayCode));
  if (day >= 0 && day < Combo1->count()) Combo1->setCurrentIndex(day);
  const int time = Combo2->findText(QString::fromStdString(job.StartTime));
  if (time >= 0) Combo2->setCurrentIndex(time);
  // The job brings its own user and password, so the choice of the current user's login is taken
  // off.
  Check1->setChecked(false);
  Check2->setChecked(text::Val(job.AgentsOnly) != 0);
  Check3->setChecked(text::Val(job.NewUnitsOnly) != 0);
  Check4->setChecked(text::Val(job.StatusOnly) != 0);
}

// This and the getters that follow read the controls at each call and keep no copy, so a change
// made during a scan shows in the next call.
bool frmDiscovery::LoginAsCurrentUser() const {
  return Check1->isChecked();
}
std::string frmDiscovery::WmiUser() const {
  return Text1->text().toStdString();
}
std::string frmDiscovery::WmiPassword() const {
  return Text2->text().toStdString();
}
std::string frmDiscovery::Community() const {
  return Text3->text().toStdString();
}
bool frmDiscovery::AgentsOnly() const {
  return Check2->isChecked();
}
bool frmDiscovery::NewUnitsOnly() const {
  return Check3->isChecked();
}
bool frmDiscovery::StatusOnly() const {
  return Check4->isChecked();
}
// The index must be 0 to 7; it is not checked.
std::string frmDiscovery::Octet(int index) const {
  return txtIPAdr[index]->text().toStdString();
}

void frmDiscovery::ClearList() {
  List1->clear();
}

// Making the new line current also scrolls the list, so the latest line stays in view.
void frmDiscovery::AddListLine(const std::string& text) {
  List1->addItem(QString::fromStdString(text));
  List1->setCurrentRow(List1->count() - 1);
}

void frmDiscovery::AppendToLastLine(const std::string& text) {
  // On an empty list the index is -1, for which Qt gives no item, and the text is dropped.
  if (QListWidgetItem* last = List1->item(List1->count() - 1))
    last->setText(last->text() + QString::fromStdString(text));
}

void frmDiscovery::SetStatusText(const std::string& text) {
  // The text goes into the first label inside the status bar; without a label nothing is shown.
  const QList<QLabel*> panels = StatusBar1->findChildren<QLabel*>();
  if (!panels.isEmpty()) panels.front()->setText(QString::fromStdString(text));
}

void frmDiscovery::SetProgress(int value, int maximum) {
  // The maximum goes first because QProgressBar ignores a value outside its range: with an old
  // maximum of 10, a value of 50 would be lost.
  ProgressBar1->setMaximum(maximum);
  ProgressBar1->setValue(value);
}

void frmDiscovery::SetCloseCaption(const std::string& caption) {
  Command3->setText(QString::fromStdString(caption));
}

void frmDiscovery::SetBusyPointer(bool busy) {
  if (busy)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

// An icon other than information or critical gives a plain box with an OK button.
void frmDiscovery::ShowMessage(const std::string& text, Icon icon) {
  Msg(text, icon == Icon::kInformation ? ui::kVbInformation
            : icon == Icon::kCritical  ? ui::kVbCritical
                                       : ui::kVbOkOnly);
}

// Called during a scan, this is what lets presses of Command3 and the close box through, so any
// handler of the window may run inside it.
void frmDiscovery::DoEvents() {
  if (context_.doEvents)
    context_.doEvents();
  else
    QApplication::processEvents();
}

void frmDiscovery::RefreshIcons() {
  if (context_.refreshIcons) context_.refreshIcons();
}

void frmDiscovery::Beep() {
  QApplication::beep();
}

void frmDiscovery::EndApplication() {
  if (context_.endApplication) context_.endApplication();
}

void RegisterDiscoveryForm(ctlhost::FormRegistry& forms,
                           std::function<DiscoveryContext()> context) {
  // The context is fetched each time a form is created, not at registration, so each window gets
  // the values of that moment. The new form goes to the registry's caller as a plain pointer
  // without a parent.
  forms.Register("frmDiscovery", [context] { return new frmDiscovery(context()); });
}

}  // namespace manager
