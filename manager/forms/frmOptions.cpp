/*
 * Runs a tabbed settings dialog: stored values are loaded into the controls, edits are recorded,
 * and OK hands the control values to the options store. The constructor binds the controls and
 * connects their signals, but the first showing is what runs FormLoad, which needs an open
 * database and fills the choice lists before it selects in them. ShowState and State are the two
 * directions between the controls and a plain state object, while the custom searches live in
 * searches_ and the list widget is only redrawn from it. SaveOptions passes on the current state,
 * the edit flags and the values as loaded, then shows what could not be stored.
 */
#include "manager/forms/frmOptions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QTabBar>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/ui/zv3DLine.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_Common.h"
#include "manager/shell/m_Localize.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace manager {

namespace {

// NextTab wraps on this count and FormLoad shares the tab bar's width by it, so it has to match
// the number of pages on the form.
constexpr int kTabCount = 8;
// Zero-based index of the page that FormLoad disables when the platform is not Windows NT.
constexpr int kServerTab = 3;
// ShowBoxes selects a hive by its exact text, so a search that spells it differently leaves Combo2
// with nothing chosen.
constexpr const char* kHives[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS"};

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string S(const QString& s) {
  return s.toStdString();
}

template <class T>
T* Ctl(const QWidget& form, const std::string& key) {
  return forms::ControlAs<T>(form, key);
}

// Builds the name of one element of a control array: Indexed("Frame1", 2) gives "Frame1(2)".
std::string Indexed(const char* name, int i) {
  return std::string(name) + "(" + std::to_string(i) + ")";
}

void SetCheck(QCheckBox* box, bool on) {
  box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

std::string FailureHeading() {
  return strings::CurrentLanguage() == strings::Language::kNorwegian
             ? "Disse innstillingene ble ikke lagret:"
             : "These settings were not stored:";
}

}  // namespace

frmOptions::frmOptions(OptionsContext context, QWidget* parent)
    : ctlhost::Form("frmOptions", parent), context_(std::move(context)) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The controls exist only after this call, so the size is fixed and the lookups are made below
  // it.
  forms::LoadForm(*this);
  setFixedSize(size());
  SSTab1 = Ctl<QTabWidget>(*this, "SSTab1");
  cmdOK = Ctl<QPushButton>(*this, "cmdOK");
  cmdCancel = Ctl<QPushButton>(*this, "cmdCancel");
  Combo1 = Ctl<QComboBox>(*this, "Combo1");
  Combo2 = Ctl<QComboBox>(*this, "Combo2");
  Combo3 = Ctl<QComboBox>(*this, "Combo3");
  Combo4 = Ctl<QComboBox>(*this, "Combo4");
  Label17 = Ctl<QLabel>(*this, "Label17");
  Text1 = Ctl<QLineEdit>(*this, "Text1");
  Text2 = Ctl<QLineEdit>(*this, "Text2");
  Text3 = Ctl<QLineEdit>(*this, "Text3");
  // The middle slot stays null; code may use indexes 0 and 2 only.
  Text4 = {Ctl<QLineEdit>(*this, "Text4(0)"), nullptr, Ctl<QLineEdit>(*this, "Text4(2)")};
  Text5 = {Ctl<QLineEdit>(*this, "Text5(0)"), Ctl<QLineEdit>(*this, "Text5(1)")};
  Text6 = {Ctl<QLineEdit>(*this, "Text6(0)"), Ctl<QLineEdit>(*this, "Text6(1)")};
  Text7 = Ctl<QLineEdit>(*this, "Text7");
  Text8 = Ctl<QLineEdit>(*this, "Text8");
  Text9 = Ctl<QLineEdit>(*this, "Text9");
  Text10 = Ctl<QLineEdit>(*this, "Text10");
  Text11 = Ctl<QLineEdit>(*this, "Text11");
  Text12 = Ctl<QLineEdit>(*this, "Text12");
  Text13 = Ctl<QLineEdit>(*this, "Text13");
  Text14 = Ctl<QLineEdit>(*this, "Text14");
  Check1 = Ctl<QCheckBox>(*this, "Check1");
  Check2 = Ctl<QCheckBox>(*this, "Check2");
  Check3 = Ctl<QCheckBox>(*this, "Check3");
  Check4 = Ctl<QCheckBox>(*this, "Check4");
  Check5 = Ctl<QCheckBox>(*this, "Check5");
  for (int i = 0; i < 3; ++i) Frame1[i] = Ctl<QGroupBox>(*this, Indexed("Frame1", i));
  Command1 = Ctl<QPushButton>(*this, "Command1");
  Command2 = Ctl<QPushButton>(*this, "Command2");
  Command3 = Ctl<QPushButton>(*this, "Command3");
  ListView1 = Ctl<QTreeWidget>(*this, "ListView1");
  for (int k = 0; k < options::kCustomValues; ++k)
    txtCustDef[k] = Ctl<QLineEdit>(*this, Indexed("txtCustDef", k));
  panel = {Ctl<QGroupBox>(*this, "svcFrame"),      Ctl<QPushButton>(*this, "svcStart"),
           Ctl<QPushButton>(*this, "svcStop"),     Ctl<QTimer>(*this, "Timer1"),
           Ctl<QLineEdit>(*this, "strLTXStat"),    Ctl<QLabel>(*this, "lblLTXStat"),
           Ctl<QLineEdit>(*this, "strLTXImpStat"), Ctl<QLabel>(*this, "lblLTXImpStat")};
  // No caption is cut: a row wider than the dialog scrolls (widths set once localised).
  SSTab1->setUsesScrollButtons(true);
  SSTab1->setElideMode(Qt::ElideNone);
  Command1->setIcon(forms::Icon("new"));
  Command2->setIcon(forms::Icon("delete"));
  // The separator below the bold WMI caption of the discovery tab.
  if (QWidget* tab = SSTab1->widget(7)) {
    zv3DLine1 = new ui::zv3DLine(tab);
    zv3DLine1->setObjectName("zv3DLine1");
    ctlhost::SetTwipsGeometry(zv3DLine1, {720, 1860, 7680, 50});
  }
  // The hook gets the panel with its pointers already filled. Without a factory panelHook_ stays
  // null, and FormLoad tests for that before both of its uses.
  if (context_.servicePanel) panelHook_ = context_.servicePanel(panel);
  TrackEdits();

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
  connect(Combo3, &QComboBox::currentIndexChanged, this, [this] { Combo3_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
  // The dialog sees key presses before its controls do.
  qApp->installEventFilter(this);
}

// The filter sits on the application object, which normally outlives the dialog; qApp is null if
// the application has gone first.
frmOptions::~frmOptions() {
  if (qApp) qApp->removeEventFilter(this);
}

// Raises a flag on the first change of a control and does not lower it again: typing a character
// and deleting it still counts as an edit. Changes made by code count as well, which is why
// FormLoad sets edits_ after filling the controls.
void frmOptions::TrackEdits() {
  const auto track = [this](QLineEdit* box, bool options::OptionsEdits::*flag) {
    connect(box, &QLineEdit::textChanged, this, [this, flag] { edits_.*flag = true; });
  };
  track(Text8, &options::OptionsEdits::agentCommunity);
  track(Text9, &options::OptionsEdits::dbFile);
  track(Text11, &options::OptionsEdits::startDelay);
  connect(Combo4, &QComboBox::currentIndexChanged, this, [this] { edits_.logLevel = true; });
  for (int k = 0; k < options::kCustomValues; ++k)
    connect(txtCustDef[k], &QLineEdit::textChanged, this,
            [this, k] { edits_.customNames[k] = true; });
}

// Without a prompt the message is dropped and the answer is that of a pressed OK button, so
// callers need no check of their own.
int frmOptions::Info(const std::string& text) {
  return context_.prompt ? context_.prompt->MsgBox(text, ui::kVbInformation, "") : ui::kVbOk;
}

// Fills the dialog in order of dependence: choice lists, then the values that select in them, then
// the edit flags, and last the limits of the platform. loadTried_ is raised before the database
// check, so setVisible starts this only once even if it fails.
bool frmOptions::FormLoad() {
  loadTried_ = true;
  const db::DbState& db = db::Db();
  if (db.DatabasePath.empty()) {
    Info(Res(803));
    // Unloaded once control is back in the event loop, never inside the caller's show.
    QTimer::singleShot(0, this, [this] { Unload(); });
    return false;
  }
  LocalizeForm(*this, UIFontName());
  // Comes after LocalizeForm so that the tooltips carry the translated captions.
  for (int i = 0; i < SSTab1->count(); ++i) SSTab1->setTabToolTip(i, SSTab1->tabText(i));
  // Eight tabs of equal width, as the tab control's justified tabs have, each wide enough for
  // the longest caption of the language in use.
  int widest = 0;
  const QFontMetrics metrics(SSTab1->tabBar()->font());
  // The & marks a shortcut letter and takes no room of its own, so it is left out of the
  // measurement.
  for (int i = 0; i < SSTab1->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(QString(SSTab1->tabText(i)).remove('&')));
  // At a width of 648 the share is (648 - 8) / 8 - 6 = 74 pixels. A widest caption of 60 keeps the
  // 74; one of 90 makes every tab 98 wide, and the bar then scrolls.
  const int share = (SSTab1->width() - 8) / kTabCount - 6;
  SSTab1->setStyleSheet(QString("QTabBar::tab { width: %1px; padding: 3px 2px; }")
                            .arg(std::max(share, widest + 8)));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect r = screen->geometry();
    // Centred across, with a third of the free height above: a frame 480 high on a screen of 1080
    // starts at 200.
    move((r.width() - frameGeometry().width()) / 2, (r.height() - frameGeometry().height()) / 3);
  }
  Combo1->clear();
  for (const char* item : options::kNetworkItems) Combo1->addItem(item);
  // Adding to an empty box selects its first entry, so the choice is cleared again. That change
  // runs Combo1_Click, which hides the domain box until ShowState picks a network.
  Combo1->setCurrentIndex(-1);
  Combo2->clear();
  for (const char* hive : kHives) Combo2->addItem(hive);
  Combo2->setCurrentIndex(-1);
  Combo3->clear();
  for (int id : {1031, 1032, 1033}) Combo3->addItem(Q(Res(id)));
  Combo3->setCurrentIndex(0);
  ListView1->clear();
  ListView1->setColumnCount(1);
  ListView1->setHeaderLabels({Q(Res(1029))});
  // Twips to pixels at 15 to the pixel, with 7 added to round to the nearest: 2307 / 15 gives 153.
  ListView1->setColumnWidth(0, (2300 + 7) / 15);

  places_ = options::PlacesOf(db.DatabasePath, context_.programName);
  // Borrowed, not owned: the record set belongs to the database state and must stay open for as
  // long as places_ is used.
  places_.customDef = db.rsCustomDef.get();
  if (panelHook_) {
    // The callback reaches the hook through this dialog, so a copy of places_ must not call it
    // once the dialog is gone.
    places_.restartServices = [this] { return panelHook_->RestartServies(); };
  }
  loaded_options_ = options::LoadOptions(places_);
  ShowState(loaded_options_.state);
  // ShowState has just raised flags through the change signals. Putting the loaded flags in place
  // before it would make values that were merely filled in count as edits.
  edits_ = loaded_options_.edits;

  // A platformId in the context decides the name by its number; otherwise the overload without an
  // argument names the platform and this number goes unused.
  const std::uint32_t platform = context_.platformId ? context_.platformId() : kVerPlatformWin32Nt;
  const std::string name =
      context_.platformId ? WindowsPlatformName(platform) : WindowsPlatformName();
  // The hook is switched off before its timer is stopped and its buttons are greyed. NextTab skips
  // the page from then on because it is disabled.
  if (name != "Windows NT") {
    if (panelHook_) panelHook_->SwitchOff();
    if (panel.Timer1) panel.Timer1->stop();
    panel.svcStart->setEnabled(false);
    panel.svcStop->setEnabled(false);
    SSTab1->setTabEnabled(kServerTab, false);
  }
  SSTab1->setCurrentIndex(0);
  loaded_ = true;
  return true;
}

// Qt routes show() through this virtual, which ties loading to the first showing rather than to
// construction. Hiding goes straight to the base class.
void frmOptions::setVisible(bool visible) {
  // The opening runs before the dialog is first shown; without a database it stays hidden.
  if (visible && !loadTried_ && !FormLoad()) return;
  ctlhost::Form::setVisible(visible);
}

// The reverse of State. A field added here but not there would reach the store with its default
// value.
void frmOptions::ShowState(const options::OptionsState& s) {
  SetCheck(Check3, s.hideSplash);
  Combo1->setCurrentIndex(s.network);
  Text10->setText(Q(s.domain));
  Text1->setText(Q(s.rollOutFile));
  Text2->setText(Q(s.rollOutSection));
  Text3->setText(Q(s.rollOutLine));
  Text8->setText(Q(s.agentCommunity));
  SetCheck(Check4, s.disableSnmp);
  SetCheck(Check5, s.disableWmi);
  Text11->setText(Q(s.startDelay));
  // searches_ has to be replaced first, since ShowSearches draws from it.
  searches_ = s.searches;
  ShowSearches();
  for (int k = 0; k < options::kCustomValues; ++k) txtCustDef[k]->setText(Q(s.customNames[k]));
  SetCheck(Check1, s.checkImport);
  SetCheck(Check2, s.autoImport);
  Text12->setText(Q(s.discoveryCommunity));
  Text13->setText(Q(s.wmiUser));
  Text14->setText(Q(s.wmiPassword));
  Text9->setText(Q(s.dbFile));
  Combo4->clear();
  for (const char* level : options::kLogLevels) Combo4->addItem(level);
  // Must follow the filling of the box: an index set while it is empty would select nothing.
  Combo4->setCurrentIndex(s.logLevel);
}

// Takes the controls as they stand and checks nothing; the start delay, for one, stays text.
// network and logLevel are list positions, -1 when nothing is chosen.
options::OptionsState frmOptions::State() const {
  options::OptionsState s;
  s.checkImport = Check1->isChecked();
  s.autoImport = Check2->isChecked();
  s.hideSplash = Check3->isChecked();
  s.disableSnmp = Check4->isChecked();
  s.disableWmi = Check5->isChecked();
  s.network = Combo1->currentIndex();
  s.domain = S(Text10->text());
  s.rollOutFile = S(Text1->text());
  s.rollOutSection = S(Text2->text());
  s.rollOutLine = S(Text3->text());
  s.agentCommunity = S(Text8->text());
  s.dbFile = S(Text9->text());
  s.startDelay = S(Text11->text());
  s.discoveryCommunity = S(Text12->text());
  s.wmiUser = S(Text13->text());
  s.wmiPassword = S(Text14->text());
  s.logLevel = Combo4->currentIndex();
  s.searches = searches_;
  for (int k = 0; k < options::kCustomValues; ++k) s.customNames[k] = S(txtCustDef[k]->text());
  return s;
}

// Row n of the widget is entry n of searches_. Command2_Click and ListView1_Click index the vector
// by row, so the widget must not be sorted or changed on its own.
void frmOptions::ShowSearches() {
  ListView1->clear();
  for (const options::CustomSearch& s : searches_) {
    auto* item = new QTreeWidgetItem(ListView1, {Q(s.name)});
    item->setData(0, Qt::UserRole, Q(s.value));
  }
}

// Gathers the boxes of every kind of search, whether shown or not, with kind taken from Combo3 and
// -1 if it has no choice.
options::SearchBoxes frmOptions::Boxes() const {
  options::SearchBoxes b;
  b.kind = Combo3->currentIndex();
  b.iniFile = S(Text4[0]->text());
  b.iniSection = S(Text5[0]->text());
  b.iniKey = S(Text6[0]->text());
  b.hive = S(Combo2->currentText());
  b.regKey = S(Text5[1]->text());
  b.regValue = S(Text6[1]->text());
  b.variable = S(Text4[2]->text());
  b.name = S(Text7->text());
  return b;
}

void frmOptions::ShowBoxes(const options::SearchBoxes& b) {
  Text4[0]->setText(Q(b.iniFile));
  Text5[0]->setText(Q(b.iniSection));
  Text6[0]->setText(Q(b.iniKey));
  Combo2->setCurrentIndex(Combo2->findText(Q(b.hive), Qt::MatchExactly));
  Text5[1]->setText(Q(b.regKey));
  Text6[1]->setText(Q(b.regValue));
  Text4[2]->setText(Q(b.variable));
  Text7->setText(Q(b.name));
  // Setting the index a box already has sends no signal, so the handler is called directly; in the
  // other case the change itself runs it.
  if (Combo3->currentIndex() == b.kind)
    Combo3_Click();
  else
    Combo3->setCurrentIndex(b.kind);
}

// Hiding does not empty the domain box: State still reads its text for a network that shows no
// domain.
void frmOptions::Combo1_Click() {
  if (Combo1->currentIndex() < 0) {
    Label17->setVisible(false);
    Text10->setVisible(false);
    return;
  }
  const bool shown = Combo1->currentText() != options::kNetworkItems[options::kNetworkNW];
  Label17->setVisible(shown);
  Text10->setVisible(shown);
}

// Shows the one frame whose index equals the kind: for 1, Frame1(1) appears and the other two go.
// An index of -1, as after clear(), leaves the frames alone.
void frmOptions::Combo3_Click() {
  const int kind = Combo3->currentIndex();
  if (kind < 0) return;
  for (int i = 0; i < 3; ++i) Frame1[i]->setVisible(i == kind);
}

// AddSearch is given searches_ itself and answers with its reason for refusing. The widget is
// redrawn only when there is none.
void frmOptions::Command1_Click() {
  switch (options::AddSearch(searches_, Boxes())) {
    case options::AddRefusal::kNone:
      ShowSearches();
      break;
    case options::AddRefusal::kListFull:
      Info(Res(1039));
      break;
    case options::AddRefusal::kEmptyBox:
      Info(options::kFillAllBoxes);
      break;
    case options::AddRefusal::kDuplicate:
      Info(options::kAlreadyThere);
      break;
  }
}

void frmOptions::Command2_Click() {
  // With no current item this is -1, and the range check below then makes the click do nothing.
  const int row = ListView1->indexOfTopLevelItem(ListView1->currentItem());
  if (searches_.empty() || row < 0 || row >= static_cast<int>(searches_.size())) return;
  searches_.erase(searches_.begin() + row);
  ShowSearches();
}

void frmOptions::Command3_Click() {
  std::string path;
  if (context_.openDatabaseDialog) {
    path = context_.openDatabaseDialog(this);
  } else {
    std::string title;
    path = OpenDatabaseDialog(this, title, db::Db().DatabaseFolder);
  }
  // An empty path leaves the box as it was. A new one goes through setText and so raises the
  // dbFile flag just as typing does.
  if (!path.empty()) Text9->setText(Q(path));
}

void frmOptions::ListView1_Click() {
  const int row = ListView1->indexOfTopLevelItem(ListView1->currentItem());
  if (searches_.empty() || row < 0 || row >= static_cast<int>(searches_.size())) return;
  // Starting from what is on the screen keeps the content of each box that LoadSearchIntoBoxes
  // leaves alone. If it returns false, only the name is shown.
  options::SearchBoxes boxes = Boxes();
  if (options::LoadSearchIntoBoxes(searches_[row], boxes)) {
    ShowBoxes(boxes);
  } else {
    Text7->setText(Q(searches_[row].name));
  }
}

void frmOptions::NextTab() {
  int tab = SSTab1->currentIndex();
  // One full round at most. With page 3 disabled, page 2 leads to 4, and (7 + 1) % 8 leads from
  // the last page to 0. If no other page is enabled, the eighth step ends on the starting page.
  for (int step = 0; step < kTabCount; ++step) {
    tab = (tab + 1) % kTabCount;
    if (SSTab1->isTabEnabled(tab)) break;
  }
  SSTab1->setCurrentIndex(tab);
}

// Being installed on the application, this sees the events of other windows too, so all but key
// presses on this dialog and its children are let through. Returning true keeps the key from the
// control it was meant for.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !isVisible()) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (w == nullptr || (w != this && !isAncestorOf(w))) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // The modifiers must match exactly, so Ctrl+Shift+Tab is not taken here.
  if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
    NextTab();
    return true;
  }
  // cmdCancel is the dialog's cancel button.
  if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
    cmdCancel_Click();
    return true;
  }
  return false;
}

// The unit window is relabelled before the failures are looked at, so settings that were stored
// show up there even if others failed. Each failure gets a line of its own below the heading.
void frmOptions::SaveOptions() {
  const options::SaveReport report =
      options::SaveOptions(State(), edits_, loaded_options_, places_);
  RelabelHostedUnitWindow();
  if (report.failures.empty()) return;
  std::string text = FailureHeading();
  for (const std::string& f : report.failures) text += "\n" + f;
  if (context_.prompt) context_.prompt->MsgBox(text, ui::kVbExclamation, "");
}

// Refreshes the custom captions of a hosted frmHardware window. The names are read from the
// database and not from the text boxes, so the labels show what is stored.
void frmOptions::RelabelHostedUnitWindow() {
  QWidget* hosted = context_.hostedForm ? context_.hostedForm() : nullptr;
  auto* form = dynamic_cast<ctlhost::Form*>(hosted);
  if (form == nullptr || form->Name() != "frmHardware") return;
  jet::Database* database = db::Db().DB.get();
  std::unique_ptr<jet::Recordset> rs;
  if (database == nullptr || !database->OpenRecordset(db::kSqlCustomDef, &rs).ok()) return;
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::WalkAll(*rs, [&] {
    const jet::Value id = rs->ValueOrNull("ID");
    const jet::Value name = rs->ValueOrNull("Value");
    // Leaves this row only; the walk goes on. ID 4 addresses lblCustom(4), an ID without such a
    // label is passed over, and a null name empties the label.
    if (id.kind() != jet::Value::Kind::kLong) return;
    if (auto* label = Ctl<QLabel>(*form, Indexed("lblCustom", id.AsLong())))
      label->setText(name.IsNull() ? QString() : Q(name.ToText()));
  });
  (void)rs->Close();  // closed for good: nothing is left to undo
}

// Any failure message comes up before the dialog is unloaded.
void frmOptions::cmdOK_Click() {
  SaveOptions();
  Unload();
}

void frmOptions::cmdCancel_Click() {
  Unload();
}

// The context is captured by value, so each dialog starts from the same copy, and the prompt it
// points to must outlive the registration.
void RegisterOptionsForm(ctlhost::FormRegistry& forms, OptionsContext context) {
  forms.Register("frmOptions", [context] { return new frmOptions(context); });
}

}  // namespace manager
