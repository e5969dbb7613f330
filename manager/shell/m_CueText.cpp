/*
 * Switches a line edit between a grey hint and the user's own text as focus comes and goes.
 * Focus-in empties a box marked -1, and focus-out with nothing but spaces left brings the hint
 * back. The state sits in dynamic properties of the box itself, and once AttachCueText has run,
 * each text change recomputes the marker by comparing the text with the hint.
 */
#include "manager/shell/m_CueText.h"

#include <QEvent>
#include <QObject>
#include <QPalette>

namespace manager {
namespace {

void SetColor(QLineEdit& box, const QColor& color) {
  QPalette palette = box.palette();
  palette.setColor(QPalette::Text, color);
  box.setPalette(palette);
}

QString Trimmed(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

class CueFocusFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box != nullptr) {
      if (event->type() == QEvent::FocusIn) CueTextGotFocus(*box);
      if (event->type() == QEvent::FocusOut) CueTextLostFocus(*box);
    }
    // False lets the box handle the focus event itself as well.
    return false;
  }
};

}  // namespace

void ShowCueText(QLineEdit& box, const std::string& hint) {
  SetColor(box, kCueHintColor);
  // Tag is stored before the text, because setText notifies CueTextChange, which compares against
  // Tag.
  box.setProperty("Tag", QString::fromStdString(hint));
  box.setText(QString::fromStdString(hint));
}

void CueTextChange(QLineEdit& box) {
  const bool isHint = Trimmed(box.text()) == box.property("Tag").toString();
  box.setProperty("HelpContextID", isHint ? -1 : 0);
}

void CueTextGotFocus(QLineEdit& box) {
  if (CueMarker(box) == -1) {
    // In an attached box this clearing also runs CueTextChange, which moves the marker from -1 to
    // 0 for a non-empty hint.
    box.setText(QString());
    SetColor(box, kCueTextColor);
  } else {
    box.setSelection(0, static_cast<int>(box.text().size()));
    box.setProperty("HelpContextID", 0);
  }
}

void CueTextLostFocus(QLineEdit& box) {
  if (!Trimmed(box.text()).isEmpty()) return;
  box.setText(box.property("Tag").toString());
  SetColor(box, kCueHintColor);
  box.setProperty("HelpContextID", -1);
}

void AttachCueText(QLineEdit& box) {
  // Programmatic changes notify too, as the procedures rely on.
  QObject::connect(&box, &QLineEdit::textChanged, &box, [&box] { CueTextChange(box); });
  // The box is the filter's parent, so the filter is deleted with it.
  box.installEventFilter(new CueFocusFilter(&box));
}

int CueMarker(const QLineEdit& box) {
  return box.property("HelpContextID").toInt();
}

QColor CueColor(const QLineEdit& box) {
  return box.palette().color(QPalette::Text);
}

}  // namespace manager
