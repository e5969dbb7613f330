#pragma once
// Whether a label's text is whole on the screen: drawn in its font, wrapped as the label wraps
// it, within the label's box, and the box within every parent's.

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <string>

namespace testsupport {

// "" when the label shows its whole text; else what is cut, for the failure message. The
// containers are looked at when asked (they must be laid out, as a shown window's are).
inline std::string ClippedText(const QLabel& label, bool containers = true) {
  const QString text = label.text();
  const QFontMetrics m(label.font());
  const QRect box = label.contentsRect();
  const QRect need = m.boundingRect(QRect(0, 0, label.wordWrap() ? box.width() : 100000, 100000),
                                    static_cast<int>(label.alignment()) |
                                        (label.wordWrap() ? Qt::TextWordWrap : 0),
                                    text);
  std::string out;
  const std::string name = label.objectName().toStdString() + " \"" + text.toStdString() + "\"";
  if (need.width() > box.width() || need.height() > box.height())
    out += name + " needs " + std::to_string(need.width()) + "x" + std::to_string(need.height()) +
           " in a box of " + std::to_string(box.width()) + "x" + std::to_string(box.height()) +
           "; ";
  // The box as far as each parent shows it.
  QRect shown = label.rect();
  for (const QWidget* w = &label; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
    shown.translate(w->pos());
    shown &= w->parentWidget()->rect();
  }
  const QRect whole = QRect(label.mapTo(label.window(), QPoint(0, 0)), label.size());
  if (containers && label.window() != &label && shown != whole)
    out += name + " is cut by its container to " + std::to_string(shown.width()) + "x" +
           std::to_string(shown.height()) + " of " + std::to_string(whole.width()) + "x" +
           std::to_string(whole.height()) + "; ";
  return out;
}

}  // namespace testsupport
