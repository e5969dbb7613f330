#include "manager/forms/frmWizard.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QTime>
#include <QTimer>

#include <stdexcept>

#include "base/text/VbStrings.h"
#include "common/crypto/CryptText.h"
#include "common/db/DbState.h"
#include "common/discovery/DiscoveryJob.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/text/TextChecks.h"
#include "common/ui/Prompt.h"
#include "common/ui/ScreenFit.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/OctetBoxes.h"
#include "manager/forms/frmDiscovery.h"
#include "manager/main/StartupChecks.h"
#include "manager/shell/m_Localize.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/SystemMessage.h"
#include "platform/ini/Profile.h"
#include "platform/process/ShellAndWait.h"
#include "platform/process/Spawn.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

template <class T>
T* Need(const QWidget& form, const std::string& key) {
  T* c = forms::ControlAs<T>(form, key);
  if (c == nullptr) throw std::runtime_error("frmWizard has no " + key);
  return c;
}

// A hidden page lies this far left of the form.
constexpr int kHiddenLeft = -10000;

// The runtime's texts of the errors that the procedure raises: a failed start, no folder.
std::string StartErrorText(int number) {
  if (number == 53) return "File not found";
  if (number == 70) return "Permission denied";
  return "Invalid procedure call or argument";
}

}  // namespace

frmWizard::frmWizard(WizardContext context, QWidget* parent)
    : ctlhost::Form("frmWizard", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  for (int i = 0; i < kPages; ++i)
    Picture1[i] = Need<QWidget>(*this, "Picture1(" + std::to_string(i) + ")");
  for (int i = 0; i < 8; ++i)
    txtIPAdr[i] = Need<QLineEdit>(*this, "txtIPAdr(" + std::to_string(i) + ")");
  Text1 = Need<QLineEdit>(*this, "Text1");
  Text2 = Need<QLineEdit>(*this, "Text2");
  Text3 = Need<QLineEdit>(*this, "Text3");
  Text4 = Need<QLineEdit>(*this, "Text4");
  Check1 = Need<QCheckBox>(*this, "Check1");
  Check2 = Need<QCheckBox>(*this, "Check2");
  Check3 = Need<QCheckBox>(*this, "Check3");
  Combo1 = Need<QComboBox>(*this, "Combo1");
  Combo2 = Need<QComboBox>(*this, "Combo2");
  Combo3 = Need<QComboBox>(*this, "Combo3");
  Command1 = Need<QPushButton>(*this, "Command1");
  Command2 = Need<QPushButton>(*this, "Command2");
  Command3 = Need<QPushButton>(*this, "Command3");
  octets_ = new OctetBoxes(txtIPAdr, Command2, this);
  // The password shows a "*" for each character, as the form sets it.
  Text2->setStyleSheet("lineedit-password-character: 42");
  connect(Command1, &QPushButton::clicked, this, [this] { PreviousClick(); });
  connect(Command2, &QPushButton::clicked, this, [this] { NextClick(); });
  connect(Command3, &QPushButton::clicked, this, [this] { CancelClick(); });
  Command2->setDefault(true);
  Command2->setAutoDefault(true);

  // Loading.
  for (int i = 1; i < kPages; ++i) ShowPage(i, false);
  Combo3->clear();
  for (const char* n : kLogonNetworks) Combo3->addItem(n);
  Combo3->setCurrentIndex(-1);
  for (const std::string& t : TimeListEntries()) Combo2->addItem(QString::fromStdString(t));
  Combo2->setCurrentIndex(QTime::currentTime().hour() * 2);
  for (const std::string& d : DayListEntries()) Combo1->addItem(QString::fromStdString(d));
  Combo1->setCurrentIndex(0);
  page_ = 0;
  ShowPage(0, true);
  setWindowTitle(QString::fromStdString(Res(std::stoi(windowTitle().toStdString()))));
  LocalizeForm(*this, UIFontName());
  // A page's subtitle may need more lines than its box holds (the logon page's does): it
  // grows, and the white header behind it with it.
  for (int i = 0; i < kPages; ++i) {
    const std::string n = "(" + std::to_string(i) + ")";
    auto* subtitle = forms::ControlAs<QLabel>(*this, "lblSubTitle" + n);
    auto* header = forms::ControlAs<QWidget>(*this, "picHeader" + n);
    if (!subtitle || !header) continue;
    const int bottom = ui::FitLabelToText(*subtitle) + 4;
    if (bottom > header->y() + header->height()) header->resize(header->width(), bottom - header->y());
  }
}

frmWizard::~frmWizard() = default;

int frmWizard::Msg(const std::string& text, int style) {
  return context_.prompt ? context_.prompt->MsgBox(text, style, "") : ui::kVbOk;
}

void frmWizard::ShowPage(int index, bool shown) {
  const ctlhost::TwipsRect r = ctlhost::TwipsGeometry(Picture1[index]);
  ctlhost::SetTwipsGeometry(Picture1[index], {shown ? 0 : kHiddenLeft, r.top, r.width, r.height});
}

bool frmWizard::PageShown(int index) const {
  return ctlhost::TwipsGeometry(Picture1[index]).left == 0;
}

void frmWizard::NextClick() {
  ++page_;
  Command1->setEnabled(true);
  if (page_ == kPages) {
    SaveConfig();
    UnloadSoon();
    return;
  }
  ShowPage(page_, true);
  ShowPage(page_ - 1, false);
  if (page_ == kPages - 1) Command2->setText(QString::fromStdString(Res(2407)));
}

void frmWizard::PreviousClick() {
  if (page_ <= 0) return;
  --page_;
  if (page_ == 0) Command1->setEnabled(false);
  ShowPage(page_, true);
  ShowPage(page_ + 1, false);
  Command2->setText(QString::fromStdString(Res(2400)));
}

void frmWizard::CancelClick() {
  if (Check3->isChecked()) WriteWizardOff();
  UnloadSoon();
}

void frmWizard::closeEvent(QCloseEvent* event) {
  // The close box saves nothing.
  event->accept();
  QTimer::singleShot(0, this, [this] { Unload(); });
}

// Centred over the main window that owns it, else on the screen.
void frmWizard::showEvent(QShowEvent* event) {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = owner ? owner->frameGeometry() : screen ? screen->geometry() : QRect();
  if (!area.isEmpty()) move(area.center() - rect().center());
  ctlhost::Form::showEvent(event);
}

void frmWizard::UnloadSoon() {
  hide();
  QTimer::singleShot(0, this, [this] { Unload(); });
}

void frmWizard::WriteWizardOff() {
  const std::string key = ManagerKey(context_.programName);
  registry::StoreSetting(reg::kHkeyCurrentUser, key, "StartupWizard", std::string("0"),
                         reg::kRegSz);
}

void frmWizard::SaveConfig() {
  WriteWizardOff();
  const db::DbState& db = db::Db();
  if (db.DatabasePath.empty()) {
    // The folder of no database: the run-time error ends the procedure.
    Msg(StartErrorText(5), ui::kVbOkOnly);
    return;
  }
  // The settings file lies in the database's folder, whatever the length of the file's name.
  const std::filesystem::path settings = std::filesystem::path(db.DatabaseFolder) / "LUMITAX.INI";
  const std::string network = Combo3->currentText().toStdString();
  if (network == kLogonNetworks[0] || network == kLogonNetworks[1] ||
      network == kLogonNetworks[2]) {
    const bool netware = network == kLogonNetworks[2];
    // Failures of the profile writer are not reported: the agents keep their old settings.
    (void)ini::WritePrivateProfileString("Options", "NetworkOS", netware ? "NW" : "NT", settings);
    (void)ini::WritePrivateProfileString("Options", "MSAD",
                                         network == kLogonNetworks[0] ? "1" : "0", settings);
  }
  // An invalid range ends the save without a word.
  if (const JobInputRefusal r = CheckJobInput(*octets_, false, Text1->text(), Text4->text());
      r.refused) {
    if (!r.text.empty()) Msg(r.text, r.style);
    return;
  }
  const discovery::DiscoveryJob job =
      ComposeJob({Text4, Combo1, Combo2, Text1, Text2, Text3, Check2, octets_});
  if (const std::string why = discovery::JobRefusal(job); !why.empty()) {
    Msg(why, ui::kVbExclamation);
    return;
  }
  // The keys' failures show in the job's write below, which is reported: a job that was not
  // stored must not look stored.
  (void)registry::CreateRegKey("Software\\Zenvolta", reg::kHkeyLocalMachine);
  (void)registry::CreateRegKey("Software\\Zenvolta\\Manager", reg::kHkeyLocalMachine);
  (void)registry::CreateRegKey(discovery::kDiscoveryKey, reg::kHkeyLocalMachine);
  std::string record = job.Record();
  cipher::CryptText(record, "", "encrypt", false);
  const long st = registry::SetRegValue(reg::kHkeyLocalMachine, discovery::kDiscoveryKey,
                                        job.JobName, record, reg::kRegSz);
  if (st != 0)
    Msg(std::to_string(st) + ": " + text::Trim(ctlhost::SystemMessage(st)), ui::kVbExclamation);
  if (Check1->isChecked()) StartDiscovery(record);
}

void frmWizard::StartDiscovery(const std::string& record) {
  const std::filesystem::path folder =
      context_.programFolder.empty() ? std::filesystem::path(".") : context_.programFolder;
  const std::filesystem::path program = folder / ".." / "server" / "discovery";
  // The record goes on the program's standard input, not its command line, which every user
  // of the machine can read.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    Msg(StartErrorText(5), ui::kVbOkOnly);
    return;
  }
  // Written before the start, so that a program that ends unread cannot break the pipe under
  // us; a record is far below a pipe's buffer.
  (void)!::write(fds[1], record.data(), record.size());
  ::close(fds[1]);
  proc::SpawnOptions options;
  options.stdinFd = fds[0];
  const proc::SpawnResult r = proc::Spawn(program, {"-"}, options);
  ::close(fds[0]);
  if (r.pid < 0) {
    Msg(StartErrorText(proc::StartErrorNumber(r.error)), ui::kVbOkOnly);
    return;
  }
  proc::ReapWhenEnded(r.pid);
}

void RegisterWizardForm(ctlhost::FormRegistry& forms, std::function<WizardContext()> context) {
  forms.Register("frmWizard", [context] { return new frmWizard(context()); });
}

}  // namespace manager
