/*
 * Builds the dialog for the updater's connection kind and proxy address. The constructor makes the
 * controls, places them from kForm2Layout and then loads the stored settings into them. A click on
 * an option changes ConnectionType in the shared updater state at once, so OK has only to store
 * what is there, while leaving without OK must undo it from foundType_. The address and port stay
 * in the text fields until OK.
 */
#include "updater/window/Form2.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "common/registry/Registry.h"
#include "common/text/VbFormat.h"
#include "platform/gdi/System.h"
#include "updater/core/UpdaterState.h"
#include "updater/window/Form1Layout.h"

namespace updalink {

namespace {

// A number as the registry gives a stored number: decimal digits, perhaps a sign.
bool ReadsAsNumber(const std::string& text) {
  const std::string t = registry::StripNul(text);
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  // A sign alone is refused: "-" sets i to 1, which is also the length. An empty text stops at the
  // same test, while "-12" goes on from the 1 and passes.
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// Kind 2 has no button, so kind 3 sits in slot 2 of options_. An index without a button gives -1,
// which must be tested before it is used as a subscript.
int OptionSlot(int index) {
  return index == 0 ? 0 : index == 1 ? 1 : index == 3 ? 2 : -1;
}

}  // namespace

Form2::Form2(QWidget* parent) : QDialog(parent) {
  setObjectName("Form2");
  setWindowTitle("Updalink Oppsett");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(Pixels(kForm2Width), Pixels(kForm2Height));
  setFont(gdi::MakeFont("MS Sans Serif", 8.25));

  const char* const captions[] = {"Bruk innstillinger fra Internett oppsett",
                                  "Uten proxy instillinger",
                                  "Manuellt oppsett av proxy instillinger"};
  const int indexes[] = {0, 1, 3};
  frame1_ = new QGroupBox("Proxy Server oppsett", this);
  for (int i = 0; i < 3; ++i) {
    options_[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
    const int index = indexes[i];
    // Qt emits clicked for the user's clicks and not for setChecked, which is why LoadForm calls
    // OptionClick itself.
    connect(options_[i], &QRadioButton::clicked, this, [this, index] { OptionClick(index); });
  }
  text1_ = new QLineEdit(frame1_);
  text2_ = new QLineEdit(frame1_);
  command2_ = new QPushButton("OK", this);
  command1_ = new QPushButton("Avbryt", this);
  label1_ = new QLabel("Adresse:", frame1_);
  label2_ = new QLabel("Port:", frame1_);
  // The order must match kForm2Layout row by row, since the loop pairs the two by position: row 3
  // is Frame1 and places frame1_. A row added to the table needs its widget here too, or the loop
  // reads past this array.
  QWidget* const widgets[] = {options_[0], options_[1], options_[2], frame1_, text1_,
                              text2_,      command2_,   command1_,   label1_, label2_};
  for (std::size_t i = 0; i < std::size(kForm2Layout); ++i) {
    widgets[i]->setObjectName(QString::fromUtf8(kForm2Layout[i].name.data(),
                                                static_cast<int>(kForm2Layout[i].name.size())));
    ctlhost::SetTwipsGeometry(widgets[i], kForm2Layout[i].rect);
  }
  setTabOrder(options_[0], options_[1]);
  setTabOrder(options_[1], options_[2]);
  setTabOrder(options_[2], text1_);
  setTabOrder(text1_, text2_);
  setTabOrder(text2_, command2_);
  setTabOrder(command2_, command1_);
  // This choice stands when the loaded kind has no button, such as 2, because LoadForm then checks
  // none.
  options_[0]->setChecked(true);
  EnableProxyFields(false);
  connect(command2_, &QPushButton::clicked, this, [this] { Command2Click(); });
  connect(command1_, &QPushButton::clicked, this, [this] { Command1Click(); });
  LoadForm();
  if (parent) {
    const QRect owner = parent->window()->frameGeometry();
    move(owner.center() - rect().center());
  } else if (QScreen* s = screen()) {
    move(s->availableGeometry().center() - rect().center());
  }
}

QRadioButton* Form2::Option(int index) const {
  const int slot = OptionSlot(index);
  return slot < 0 ? nullptr : options_[static_cast<std::size_t>(slot)];
}

// Qt keeps a child that was disabled by its own call disabled when its parent is enabled again, so
// enabling the frame alone would not bring the fields back.
void Form2::EnableProxyFields(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(frame1_), static_cast<QWidget*>(text1_),
                     static_cast<QWidget*>(text2_), static_cast<QWidget*>(label1_),
                     static_cast<QWidget*>(label2_)})
    w->setEnabled(enabled);
}

void Form2::LoadForm() {
  updater::UpdaterState& s = updater::State();
  const std::string connection =
      registry::GetRegValueRaw(reg::kHkeyCurrentUser, updater::kUpdaterKey, "Connection");
  // An entry that is missing or not a number leaves the kind the run already has.
  if (ReadsAsNumber(connection)) s.ConnectionType = static_cast<int>(text::Val(connection));
  // Avbryt puts back the kind found here.
  foundType_ = s.ConnectionType;
  const std::string server =
      registry::GetRegValueRaw(reg::kHkeyCurrentUser, updater::kUpdaterKey, "ProxyServer");
  if (!server.empty()) text1_->setText(QString::fromStdString(registry::StripNul(server)));
  const std::string port =
      registry::GetRegValueRaw(reg::kHkeyCurrentUser, updater::kUpdaterKey, "ProxyPort");
  if (!port.empty()) text2_->setText(QString::fromStdString(registry::StripNul(port)));
  // Brings the proxy fields in line with the kind; the state only gets back the value it holds.
  OptionClick(s.ConnectionType);
  if (QRadioButton* o = Option(s.ConnectionType)) o->setChecked(true);
}

// An index other than 0, 1 and 3 still becomes the kind but leaves the fields as they are.
void Form2::OptionClick(int index) {
  if (index == 0 || index == 1) EnableProxyFields(false);
  if (index == 3) EnableProxyFields(true);
  updater::State().ConnectionType = index;
}

void Form2::Command2Click() {
  updater::UpdaterState& s = updater::State();
  const std::string address = text1_->text().toStdString(), port = text2_->text().toStdString();
  // Logged by the registry layer; this run uses the settings all the same.
  (void)registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "Connection",
                              static_cast<std::int32_t>(s.ConnectionType), reg::kRegDword);
  (void)registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "ProxyServer", address,
                              reg::kRegSz);
  (void)registry::SetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "ProxyPort", port,
                              reg::kRegSz);
  // Kinds 0 and 1 use no named proxy, so an earlier address is dropped. For kind 3, "proxy" and
  // "8080" become "proxy:8080".
  if (s.ConnectionType == 0 || s.ConnectionType == 1) s.ProxyAddress.clear();
  if (s.ConnectionType == 3) s.ProxyAddress = address + ":" + port;
  accept();
}

void Form2::Command1Click() { reject(); }

void Form2::reject() {
  // Put back before the base call ends the dialog, so whoever waits for the result already sees
  // the old kind.
  updater::State().ConnectionType = foundType_;
  QDialog::reject();
}

// The dialog has no cancel key: Escape closes nothing.
void Form2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace updalink
