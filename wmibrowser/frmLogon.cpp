/*
 * Builds the logon dialog in code and runs it modally over a module state that it does not own.
 * ShowModal fills the boxes from that state and presets the cancelled flag, and only Connect
 * writes the entries back and clears the flag. ConnectWMI reads the flag afterwards to decide
 * whether to try again. The widgets are children of the dialog, so the plain pointers to them are
 * valid only as long as it exists.
 */
#include "wmibrowser/frmLogon.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "common/strings/StringTables.h"

namespace wmibrowser {
namespace {

QString Str(int id) {
  return QString::fromStdString(strings::LoadResString("wmibrowser", id));
}

// Selects a box's whole text when it takes the focus.
class SelectAllOnFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        // The selection waits for the next turn of the event loop, because a mouse press that
        // brings the focus would place the cursor afterwards and undo it. With the box as context,
        // the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
      }
    }
    // Returning false lets the box handle the event as usual.
    return false;
  }
};

// Shows every character of the password box as "*".
class StarEcho : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

frmLogon::frmLogon(WmiModule& module) : module_(&module), dialog_(std::make_unique<QDialog>()) {
  QDialog* d = dialog_.get();
  d->setWindowTitle("Logon");
  d->setModal(true);
  auto* grid = new QGridLayout;
  txtHost_ = new QLineEdit(d);
  txtUser_ = new QLineEdit(d);
  txtPassword_ = new QLineEdit(d);
  txtPassword_->setEchoMode(QLineEdit::Password);
  auto* star = new StarEcho;
  // setStyle does not take ownership, so the style is made a child of the box to be deleted with
  // it.
  star->setParent(txtPassword_);
  txtPassword_->setStyle(star);
  auto* filter = new SelectAllOnFocus(d);
  int row = 0;
  for (auto [id, edit] : {std::pair{104, txtHost_}, {105, txtUser_}, {106, txtPassword_}}) {
    auto* label = new QLabel(Str(id), d);
    // The buddy lets a shortcut letter in the label move the focus to its box.
    label->setBuddy(edit);
    edit->installEventFilter(filter);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  command1_ = new QPushButton(Str(107), d);
  command2_ = new QPushButton(Str(108), d);
  command1_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(command1_);
  buttons->addWidget(command2_);
  auto* layout = new QVBoxLayout(d);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  d->setMinimumWidth(320);

  QObject::connect(command1_, &QPushButton::clicked, d, [this] {
    WmiModule& m = *module_;
    m.host = txtHost_->text().toStdString();
    m.user = txtUser_->text().toStdString();
    // Overwrites the old password first, since the assignment alone could leave its characters in
    // memory.
    WipeText(m.password);
    m.password = txtPassword_->text().toStdString();
    m.LogonCancelled = false;
    // accept does not emit rejected, so the flag cleared above stays false.
    dialog_->accept();
  });
  // Cancel, Escape and the window frame's close all cancel; the typed texts are dropped.
  QObject::connect(command2_, &QPushButton::clicked, d, [this] { dialog_->reject(); });
  QObject::connect(d, &QDialog::rejected, d, [this] { module_->LogonCancelled = true; });
}

frmLogon::~frmLogon() {
  // Runs while the dialog still exists, as members are destroyed only after this body.
  if (txtPassword_) txtPassword_->clear();
}

void frmLogon::Load() {
  const WmiModule& m = *module_;
  txtHost_->setText(QString::fromStdString(m.host));
  txtUser_->setText(QString::fromStdString(m.user));
  txtPassword_->setText(QString::fromStdString(m.password));
  // The size has to be settled before the window is centred: on a 1920 by 1080 screen a window of
  // 320 by 160 goes to 800, 460.
  dialog_->adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    dialog_->move(s.width() / 2 - dialog_->width() / 2, s.height() / 2 - dialog_->height() / 2);
  }
}

void frmLogon::ShowModal() {
  Load();
  module_->LogonCancelled = true;  // until Connect says otherwise
  dialog_->exec();
  // Connect has already copied the password, so the box need not keep it.
  txtPassword_->clear();
}

LogonDialogFactory LogonDialogOfForms(WmiModule& module) {
  // Each call makes a new window. The module is captured by reference and must outlive the
  // factory.
  return [&module] { return std::make_unique<frmLogon>(module); };
}

}  // namespace wmibrowser
