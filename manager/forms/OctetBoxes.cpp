#include "manager/forms/OctetBoxes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "common/text/VbFormat.h"

namespace manager {

double OctetValue(const std::string& text) {
  return text::Val(text);
}

OctetBoxes::OctetBoxes(QLineEdit* const (&boxes)[8], QWidget* after, QObject* parent)
    : QObject(parent), after_(after) {
  for (int i = 0; i < 8; ++i) {
    boxes_[i] = boxes[i];
    boxes_[i]->installEventFilter(this);
  }
  for (int i = 0; i < 3; ++i) {
    QLineEdit* mirror = boxes_[i + 4];
    QObject::connect(boxes_[i], &QLineEdit::textChanged, mirror,
                     [mirror](const QString& t) { mirror->setText(t); });
  }
  QWidget::setTabOrder(boxes_[0], boxes_[1]);
  QWidget::setTabOrder(boxes_[1], boxes_[2]);
  QWidget::setTabOrder(boxes_[2], boxes_[3]);
  QWidget::setTabOrder(boxes_[3], boxes_[7]);
  if (after_) QWidget::setTabOrder(boxes_[7], after_);
}

std::string OctetBoxes::Text(int index) const {
  return boxes_[index]->text().toStdString();
}

std::string OctetBoxes::Address(bool last) const {
  const int first = last ? 4 : 0;
  return Text(first) + "." + Text(first + 1) + "." + Text(first + 2) + "." + Text(first + 3);
}

void OctetBoxes::SetEnabled(bool on, bool withMirrors) {
  for (int i = 0; i < 8; ++i)
    if (withMirrors || i < 4 || i == 7) boxes_[i]->setEnabled(on);
}

int OctetBoxes::IndexOf(QObject* o) const {
  for (int i = 0; i < 8; ++i)
    if (boxes_[i] == o) return i;
  return -1;
}

QWidget* OctetBoxes::NextOf(int index) const {
  switch (index) {
    case 0:
    case 1:
    case 2:
      return boxes_[index + 1];
    case 3:
      return boxes_[7];
    default:
      return after_;
  }
}

bool OctetBoxes::eventFilter(QObject* watched, QEvent* event) {
  const int index = IndexOf(watched);
  // A box being destroyed still sends its focus-out, when it is a line edit no more.
  if (index < 0 || qobject_cast<QLineEdit*>(watched) == nullptr) return false;
  QLineEdit* box = boxes_[index];
  switch (event->type()) {
    case QEvent::FocusIn:
      box->selectAll();
      // A click places the cursor after the focus arrives.
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
      return false;
    case QEvent::MouseButtonRelease:
      // A click into the box that has the focus selects its text as entering it does; a drag
      // keeps the part it marked.
      if (box->hasFocus() && !box->hasSelectedText())
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
      return false;
    case QEvent::FocusOut:
      if (OctetValue(box->text().toStdString()) > 255)
        QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
      return false;
    case QEvent::KeyPress:
      return KeyPress(index, event);
    default:
      return false;
  }
}

// Only the keys that type a character come here; navigation, Enter and Esc go on as usual.
bool OctetBoxes::KeyPress(int index, QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    // Delete types no character: it edits the box as in any text box.
    case Qt::Key_Delete:
      return false;
    default:
      break;
  }
  const QString typed = key->text();
  if (typed.isEmpty()) return false;
  QLineEdit* box = boxes_[index];
  if (box->hasSelectedText()) box->clear();
  const QChar c = typed.at(0);
  const bool digit = c >= '0' && c <= '9';
  if (!digit && c != '.') return true;
  if (c == '.') {
    if (!box->text().isEmpty())
      if (QWidget* next = NextOf(index)) next->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (box->text().size() >= 2) {
    box->insert(QString(c));
    if (QWidget* next = NextOf(index)) next->setFocus(Qt::TabFocusReason);
    return true;
  }
  return false;
}

}  // namespace manager
