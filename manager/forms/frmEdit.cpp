/*
 * Shows one text value in a modal box and leaves the storing to unitviews::Command1_Click, which
 * works on this window through the FieldEditor interface. The caller fills State() and the setters
 * first; ShowModal then copies the state's texts to the labels and blocks in its own event loop
 * until the window is destroyed.
 */
#include "manager/forms/frmEdit.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Localize.h"

namespace manager {

frmEdit::frmEdit(unitviews::UnitWindow& unitWindow, db::DbState& db, ui::Prompt& prompt,
                 const ui::ImageList* images, QWidget* parent)
    : ctlhost::Form("frmEdit", parent),
      unitWindow_(unitWindow),
      db_(db),
      prompt_(prompt),
      images_(images) {
  forms::LoadForm(*this);
  lblUnit = forms::ControlAs<QLabel>(*this, "lblUnit");
  txtValue = forms::ControlAs<QTextEdit>(*this, "txtValue");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  lblMultiVal = forms::ControlAs<QLabel>(*this, "lblMultiVal");
  lblRecord = forms::ControlAs<QLabel>(*this, "lblRecord");
  lblDBID = forms::ControlAs<QLabel>(*this, "lblDBID");
  lblUnit->setTextFormat(Qt::PlainText);
  txtValue->setAcceptRichText(false);
  txtValue->setLineWrapMode(QTextEdit::NoWrap);  // both scroll bars
  // A little above the middle of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    // The divisor 1.5 lifts the window: 300 pixels high on a screen of 1080 it gets top 540 - 200
    // = 340, where the true middle would be 390.
    move(s.width() / 2 - width() / 2, static_cast<int>(s.height() / 2 - height() / 1.5));
  }
  setWindowTitle(Title());
  LocalizeForm(*this, UIFontName());
  // textChanged also fires when SetValueText fills the box, so ValueChanged tells the user's edits
  // apart only after a ClearValueChanged that follows the fill.
  QObject::connect(txtValue, &QTextEdit::textChanged, this, [this] { changed_ = true; });
  QObject::connect(Command1, &QPushButton::clicked, this,
                   [this] { unitviews::Command1_Click(*this, unitWindow_, db_, prompt_); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { Close(); });
}

QString frmEdit::Title() {
  const std::string edit = strings::LoadResString(strings::kManager, 1202);
  // The first character of the resource is dropped, so "&Edit" would give "Edit"; substr(1) on an
  // empty string would throw, hence the test.
  return QString::fromStdString("Data - " + (edit.empty() ? edit : edit.substr(1)));
}

void frmEdit::SetUnitCaption(const std::string& caption) {
  lblUnit->setText(QString::fromStdString(caption));
}

void frmEdit::SetValueText(const std::string& text) {
  QString t = QString::fromStdString(text);
  t.replace("\r\n", "\n");
  txtValue->setPlainText(t);
}

std::string frmEdit::ValueText() const {
  QString t = txtValue->toPlainText();
  // The box holds plain \n breaks; this reverses SetValueText, so "a\r\nb" comes back unchanged.
  t.replace("\n", "\r\n");
  return t.toStdString();
}

void frmEdit::SetReportFont() {
  txtValue->setFont(QFont("Courier New", 9));
}

void frmEdit::SetOkEnabled(bool enabled) {
  Command1->setEnabled(enabled);
}

void frmEdit::SetIconKey(const std::string& imageKey) {
  if (images_ != nullptr && images_->Has(imageKey)) setWindowIcon(images_->Icon(imageKey));
}

void frmEdit::closeEvent(QCloseEvent* event) {
  // Qt must not close the window itself; Close() unloads it by the same path as Command3.
  event->ignore();
  Close();
}

void frmEdit::ShowModal() {
  lblMultiVal->setText(QString::fromStdString(state_.lblMultiVal));
  lblRecord->setText(QString::fromStdString(state_.lblRecord));
  lblDBID->setText(QString::fromStdString(state_.lblDBID));
  // Modality takes effect only if it is set before the window is shown.
  setWindowModality(Qt::ApplicationModal);
  Show();
  QPointer<frmEdit> self(this);
  if (onShown) onShown(*this);
  // The callback may already have closed the window; the guard pointer is tested first because no
  // member may be used once the object is gone.
  if (self == nullptr || !isVisible()) return;
  QEventLoop loop;
  // The wait ends with the window's destruction, not with its hiding, so nothing after exec() may
  // touch a member.
  QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace manager
