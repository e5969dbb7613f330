// Text through QPainter on the context's surface, with the platform's flags.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/gdi/Objects.h"

namespace gdi {

using namespace detail;

namespace {

const QFont& FontIn(DC* dc) {
  auto* f = As<Font>(dc->font, Kind::kFont);
  if (!f) f = As<Font>(GetStockObject(kSystemFont), Kind::kFont);
  return f->font;
}

int QtFlags(unsigned format) {
  int flags = 0;
  if (format & kDtCenter) {
    flags |= Qt::AlignHCenter;
  } else if (format & kDtRight) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  // Vertical placement counts only for one line, as on the platform.
  if ((format & kDtSingleLine) && (format & kDtVCenter)) {
    flags |= Qt::AlignVCenter;
  } else if ((format & kDtSingleLine) && (format & kDtBottom)) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  if (format & kDtSingleLine) {
    flags |= Qt::TextSingleLine;
  } else if (format & kDtWordBreak) {
    flags |= Qt::TextWordWrap;
  }
  if (format & kDtHidePrefix) {
    flags |= Qt::TextHideMnemonic;
  } else if (!(format & kDtNoPrefix)) {
    flags |= Qt::TextShowMnemonic;
  }
  return flags;
}

}  // namespace

int DrawTextEx(HDC h, const std::string& text, Rect* rect, unsigned format,
               const DrawTextParams* params) {
  DC* dc = AsDC(h);
  if (!dc || !rect) return 0;
  const QFont& font = FontIn(dc);
  const QString s = QString::fromStdString(text);
  const int lm = params ? params->leftMargin : 0;
  const int rm = params ? params->rightMargin : 0;
  const int flags = QtFlags(format);
  const QRect box(rect->left + lm, rect->top, std::max(0, rect->right - rect->left - lm - rm),
                  std::max(0, rect->bottom - rect->top));
  if (format & kDtCalcRect) {
    const QFontMetrics metrics(font);
    const bool wrap = (format & kDtWordBreak) && !(format & kDtSingleLine);
    const QRect room(box.left(), box.top(), wrap ? std::max(1, box.width()) : 1 << 20, 1 << 20);
    const QRect used = metrics.boundingRect(room, flags & ~(Qt::AlignHCenter | Qt::AlignRight |
                                                            Qt::AlignVCenter | Qt::AlignBottom),
                                            s);
    const int height = s.isEmpty() ? metrics.height() : used.height();
    rect->right = rect->left + lm + (s.isEmpty() ? 0 : used.width()) + rm;
    rect->bottom = rect->top + height;
    return height;
  }
  QImage* image = Surface(dc);
  if (!image) return 0;
  QPainter painter(image);
  painter.setFont(font);
  QRect used;
  // An opaque background needs the text's rectangle first; else drawing lays it out once.
  if (dc->bkMode == kOpaque && !s.isEmpty()) {
    used = painter.boundingRect(box, flags, s);
    painter.fillRect(used, QColor(RValue(dc->bk), GValue(dc->bk), BValue(dc->bk)));
  }
  painter.setPen(QColor(RValue(dc->text), GValue(dc->text), BValue(dc->text)));
  painter.drawText(box, flags, s, &used);
  return used.height();
}

bool TextOut(HDC h, int x, int y, const std::string& text) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  if (!image) return false;
  auto* f = As<Font>(dc->font, Kind::kFont);
  const QFont& font = FontIn(dc);
  QPainter painter(image);
  painter.setFont(font);
  painter.translate(x, y);
  if (f && f->escapement) painter.rotate(-f->escapement / 10.0);
  const QFontMetrics metrics(font);
  const QString s = QString::fromStdString(text);
  if (dc->bkMode == kOpaque) {
    painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(s), metrics.height()),
                     QColor(RValue(dc->bk), GValue(dc->bk), BValue(dc->bk)));
  }
  painter.setPen(QColor(RValue(dc->text), GValue(dc->text), BValue(dc->text)));
  painter.drawText(0, metrics.ascent(), s);
  return true;
}

}  // namespace gdi
