/*
 * Shows a rich text file in a box that can be read but not typed in. The constructor binds an edit
 * menu object and link detection to the box, and Closing releases both once, whichever of unload,
 * close event or destructor comes first. The event filter drops key presses and turns a
 * right-button release into ShowEditMenu, which uses the caller's menu if one was given and
 * otherwise builds its own.
 */
#include "manager/forms/frmUpdateInfo.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <fstream>
#include <sstream>

#include "common/ui/RichText.h"
#include "common/ui/RightClick.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/TextBoxMessages.h"
#include "manager/shell/mURLDetect.h"
#include "platform/ctlhost/Window.h"

namespace manager {

frmUpdateInfo::frmUpdateInfo(const std::filesystem::path& programFolder,
                             std::function<void(cEditMenu&, const QPoint&)> editMenu,
                             QWidget* parent)
    : ctlhost::Form("frmUpdateInfo", parent), showMenu_(std::move(editMenu)) {
  forms::LoadForm(*this);
  Label3 = forms::ControlAs<QLabel>(*this, "Label3");
  Label4 = forms::ControlAs<QLabel>(*this, "Label4");
  RichTextBox1 = forms::ControlAs<QTextEdit>(*this, "RichTextBox1");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  // Not localised: the texts of the form file stand.
  RichTextBox1->setReadOnly(true);
  editMenu_ = std::make_unique<cEditMenu>();
  editMenu_->SetObject(RichTextBox1);
  // The handle returned here is what link detection needs, so the attachment comes first.
  const winmsg::HWND rich = AttachTextBoxProcedure(*RichTextBox1, true);
  EnableURLDetect(rich, ctlhost::WindowHandle(this));
  // A file that cannot be opened leaves the box as loaded, without a message.
  std::ifstream in(programFolder / "news.rtf", std::ios::binary);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    ui::SetRtf(*RichTextBox1->document(), text.str());
  }
  RichTextBox1->installEventFilter(this);
  // Mouse events of a text edit arrive at its viewport and key events at the edit itself, so both
  // are watched.
  RichTextBox1->viewport()->installEventFilter(this);
  ui::KeepRightClick(*RichTextBox1);
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Unload(); });
  AddUnloadHandler([this] { Closing(); });
}

frmUpdateInfo::~frmUpdateInfo() {
  Closing();
}

void frmUpdateInfo::Closing() {
  if (closed_) return;
  closed_ = true;
  // From here on EditMenu() returns null and ShowEditMenu does nothing.
  editMenu_.reset();
  DisableURLDetect();
}

void frmUpdateInfo::closeEvent(QCloseEvent* event) {
  Closing();
  ctlhost::Form::closeEvent(event);
}

void frmUpdateInfo::ShowEditMenu(const QPoint& at) {
  if (!editMenu_) return;
  if (showMenu_) {
    showMenu_(*editMenu_, at);
    return;
  }
  // popup() returns at once, so the menu must outlive this call; the previous one is deleted only
  // when the next is built.
  delete lastMenu_;
  lastMenu_ = new QMenu(this);
  cEditMenu& m = *editMenu_;
  lastMenu_->addAction("Undo", [&m] { m.Undo(); })->setEnabled(m.CanUndo());
  lastMenu_->addSeparator();
  lastMenu_->addAction("Cut", [&m] { m.Cut(); })->setEnabled(m.CanCut());
  lastMenu_->addAction("Copy", [&m] { m.Copy(); })->setEnabled(m.CanCopy());
  lastMenu_->addAction("Paste", [&m] { m.Paste(); })->setEnabled(m.CanPaste());
  // Delete is enabled on the same condition as Cut.
  lastMenu_->addAction("Delete", [&m] { m.Delete(true); })->setEnabled(m.CanCut());
  lastMenu_->addSeparator();
  lastMenu_->addAction("Select All", [&m] { m.SelectAll(); });
  lastMenu_->popup(at);
}

bool frmUpdateInfo::eventFilter(QObject* watched, QEvent* event) {
  // This includes Ctrl+C and the paging keys, so copying goes through the menu.
  if (watched == RichTextBox1 && event->type() == QEvent::KeyPress) return true;  // no keys
  if (watched == RichTextBox1->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
      ShowEditMenu(me->globalPosition().toPoint());
      return true;
    }
  }
  return ctlhost::Form::eventFilter(watched, event);
}

}  // namespace manager
