/*
 * Lets the user write a short message, sends it through the messenger mailslot and shows the text
 * that the send returns. The recipient is filled in through SetRecipient, and the boxes keep their
 * contents after sending.
 */
#include "manager/forms/frmMessage.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/messenger/m_Messenger.h"
#include "manager/shell/m_Localize.h"

namespace manager {

namespace {
constexpr int kMaxMessage = 800;
}

frmMessage::frmMessage(ui::Prompt& prompt, QWidget* parent)
    : ctlhost::Form("frmMessage", parent), prompt_(prompt) {
  forms::LoadForm(*this);
  Text1 = forms::ControlAs<QLineEdit>(*this, "Text1");
  Text2 = forms::ControlAs<QTextEdit>(*this, "Text2");
  Text3 = forms::ControlAs<QLineEdit>(*this, "Text3");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    // Centred across, but above the middle in height: on a screen 1080 high, a window of 300 goes
    // to 540 - 200 = 340 instead of 390.
    move(s.width() / 2 - width() / 2, s.height() / 2 - height() * 2 / 3);
  }
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(strings::LoadResString(strings::kManager, 1802)));
  // At most 800 characters of message.
  QObject::connect(Text2, &QTextEdit::textChanged, this, [this] {
    const QString t = Text2->toPlainText();
    // setPlainText fires textChanged again; that second pass sees exactly 800 characters and
    // stops.
    if (t.size() > kMaxMessage) Text2->setPlainText(t.left(kMaxMessage));
  });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frmMessage::SetRecipient(const std::string& text) {
  Text3->setText(QString::fromStdString(text));
}

// Sender and message are converted with ToOemLetters, while the target goes out as typed.
void frmMessage::Command3_Click() {
  messenger::MessageRecord r;
  r.sender = messenger::ToOemLetters(Text1->text().toStdString());
  r.target = Text3->text().toStdString();
  r.message = messenger::ToOemLetters(Text2->toPlainText().toStdString());
  prompt_.MsgBox(messenger::SendMailslotMessage(r), ui::kVbOkOnly, "");
}

}  // namespace manager
