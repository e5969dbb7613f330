// Text through QPainter on the context's surface, with the platform's flags.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/System.h"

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

// Text laid out once, as QPainter lays it out: per line its glyph runs (from the text's top
// left), advance and width; the height of all lines. Rows of a list draw the same few texts
// again and again.
struct PlainText {
  struct Line {
    QList<QGlyphRun> runs;
    // Mnemonic underlines, drawn after the glyphs as QPainter draws them: from x1 to x2 at
    // y, the ends rounded down where the line lands.
    struct Underline {
      qreal x1, x2, y;
    };
    std::vector<Underline> underlines;
    qreal advance = 0;
  };
  qreal lineThickness = 1;
  std::vector<Line> lines;
  qreal width = 0;
  qreal height = 0;
};

// Text with nothing else to interpret than mnemonics: no tab or line break, no decoration of
// the font, on a transparent background.
bool IsPlainText(const QString& s, const QFont& font, unsigned format, DC* dc) {
  if (s.isEmpty() || dc->bkMode == kOpaque) return false;
  if (font.underline() || font.strikeOut() || font.overline()) return false;
  if (format & kDtCalcRect) return false;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == 0x9C) return false;
    // Scripts that lay out right to left or join are left to the full path.
    if (u >= 0x0590) return false;
  }
  return true;
}

enum class Prefix { kNone, kShow, kHide };

// The text QPainter lays out: "&" taken out before each letter ("&&" leaves one), the letter
// underlined where mnemonics show.
QString WithoutPrefixes(const QString& s, Prefix prefix, QList<QTextLayout::FormatRange>* lines) {
  if (prefix == Prefix::kNone || !s.contains(u'&')) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (++i == s.size()) break;
      if (s[i] != u'&' && prefix == Prefix::kShow) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(out.size());
        range.length = 1;
        range.format.setFontUnderline(true);
        lines->append(range);
      }
    }
    out += s[i];
  }
  return out;
}

// Keyed by the font itself: drawing code makes a new font object for the same font often.
struct LayoutKey {
  QFont font;
  int lineWidth;
  bool wrap;
  Prefix prefix;
  int dpi;  // for a measure: the Qt flags
  QString text;
  bool operator==(const LayoutKey&) const = default;
};
struct LayoutKeyHash {
  std::size_t operator()(const LayoutKey& k) const {
    return qHash(k.text, qHash(k.font) ^ (static_cast<std::size_t>(k.lineWidth) << 4) ^
                             (k.wrap ? 1 : 0) ^ (static_cast<std::size_t>(k.prefix) << 1) ^
                             (static_cast<std::size_t>(k.dpi) << 40));
  }
};

const PlainText& LaidOut(const QString& s, const QFont& font, int lineWidth, bool wrap,
                         Prefix prefix, QPaintDevice* device) {
  static std::unordered_map<LayoutKey, PlainText, LayoutKeyHash> cache;
  LayoutKey key{font, lineWidth, wrap, prefix, device->logicalDpiY(), s};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Enough for every row of a long list; a few megabytes at most.
  if (cache.size() > 16384) cache.clear();
  QList<QTextLayout::FormatRange> underlines;
  QTextLayout layout(WithoutPrefixes(s, prefix, &underlines), font, device);
  layout.setCacheEnabled(true);
  layout.setFormats(underlines);
  QTextOption option;
  option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
  if (!wrap) option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  const qreal leading = QFontMetricsF(font, device).leading();
  PlainText out;
  // Each line starts on a whole pixel; the height is not rounded.
  qreal height = -leading;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
    out.width = std::max(out.width, line.naturalTextWidth());
  }
  layout.endLayout();
  out.height = height;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    PlainText::Line l{line.glyphRuns(), {}, line.horizontalAdvance()};
    for (QGlyphRun& run : l.runs) {
      if (!run.underline()) continue;
      run.setUnderline(false);
      out.lineThickness = run.rawFont().lineThickness();
      const qreal y = line.y() + line.ascent() + std::ceil(run.rawFont().underlinePosition()) + 0.5;
      for (const QTextLayout::FormatRange& u : underlines)
        if (u.start >= line.textStart() && u.start < line.textStart() + line.textLength())
          l.underlines.push_back({line.cursorToX(u.start), line.cursorToX(u.start + 1), y});
    }
    out.lines.push_back(std::move(l));
  }
  PlainText& slot = cache[std::move(key)];
  slot = std::move(out);
  return slot;
}

// A text's measured size: the same font, room and flags measure the same, and menus measure
// every item each time they open.
QSize Measured(const QString& s, const QFont& font, int roomWidth, int flags) {
  static std::unordered_map<LayoutKey, QSize, LayoutKeyHash> cache;
  LayoutKey key{font, roomWidth, false, Prefix::kNone, flags, s};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() > 16384) cache.clear();
  const QRect used = QFontMetrics(font).boundingRect(QRect(0, 0, roomWidth, 1 << 20), flags, s);
  cache[std::move(key)] = used.size();
  return used.size();
}

}  // namespace

int DrawTextEx(HDC h, const std::string& text, Rect* rect, unsigned format,
               const DrawTextParams* params) {
  return detail::DrawTextExAs(h, text, rect, format, params, true);
}

int detail::DrawTextExAs(HDC h, const std::string& text, Rect* rect, unsigned format,
                         const DrawTextParams* params, bool fast) {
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
    const bool wrap = (format & kDtWordBreak) && !(format & kDtSingleLine);
    const QSize used =
        Measured(s, font, wrap ? std::max(1, box.width()) : 1 << 20,
                 flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom));
    const int height = s.isEmpty() ? QFontMetrics(font).height() : used.height();
    rect->right = rect->left + lm + (s.isEmpty() ? 0 : used.width()) + rm;
    rect->bottom = rect->top + height;
    return height;
  }
  QImage* image = Surface(dc);
  if (!image) return 0;
  ClipScope clip(dc);
  QPainter painter(image);
  painter.translate(dc->org.x, dc->org.y);
  if (fast && IsPlainText(s, font, format, dc)) {
    // Placed as QPainter places its lines: offsets from the box, each line on its own.
    const bool single = format & kDtSingleLine;
    const bool centre = format & kDtCenter;
    const bool right = !centre && (format & kDtRight);
    const Prefix prefix = (format & kDtHidePrefix) ? Prefix::kHide
                          : (format & kDtNoPrefix) ? Prefix::kNone
                                                   : Prefix::kShow;
    const PlainText& t =
        LaidOut(s, font, box.width(), !single && (format & kDtWordBreak), prefix, image);
    qreal yoff = 0;
    if (single && (format & kDtBottom)) {
      yoff = box.height() - t.height;
    } else if (single && (format & kDtVCenter)) {
      yoff = (box.height() - t.height) / 2;
    }
    const auto xoff = [&](qreal width) {
      return centre ? (box.width() - width) / 2 : right ? box.width() - width : 0;
    };
    const QRectF bounds(box.x() + xoff(t.width), box.y() + yoff, t.width, t.height);
    if (!QRectF(box).contains(bounds)) painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(QColor(RValue(dc->text), GValue(dc->text), BValue(dc->text)));
    for (const PlainText::Line& line : t.lines) {
      const QPointF at(box.x() + xoff(line.advance), box.y() + yoff);
      for (const QGlyphRun& run : line.runs) painter.drawGlyphRun(at, run);
      if (line.underlines.empty()) continue;
      QPen pen = painter.pen();
      pen.setWidthF(t.lineThickness);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      for (const PlainText::Line::Underline& u : line.underlines)
        painter.drawLine(QLineF(std::floor(at.x() + u.x1), at.y() + u.y, std::floor(at.x() + u.x2),
                                at.y() + u.y));
      painter.setPen(QColor(RValue(dc->text), GValue(dc->text), BValue(dc->text)));
    }
    return bounds.toAlignedRect().height();
  }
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
  ClipScope clip(dc);
  QPainter painter(image);
  painter.setFont(font);
  painter.translate(x + dc->org.x, y + dc->org.y);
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

bool ExtTextOut(HDC h, int x, int y, unsigned options, const Rect* rect, const std::string& text) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  if (!image) return false;
  ClipScope clip(dc);
  QPainter painter(image);
  painter.translate(dc->org.x, dc->org.y);
  const QColor bk(RValue(dc->bk), GValue(dc->bk), BValue(dc->bk));
  if (rect) {
    const QRect box(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (options & kEtoOpaque) painter.fillRect(box, bk);
    if (options & kEtoClipped) painter.setClipRect(box);
  }
  const QFont& font = FontIn(dc);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QString s = QString::fromStdString(text);
  if (dc->bkMode == kOpaque && !(options & kEtoOpaque))
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), bk);
  painter.setPen(QColor(RValue(dc->text), GValue(dc->text), BValue(dc->text)));
  painter.drawText(x, y + metrics.ascent(), s);
  return true;
}

bool GetTextMetrics(HDC h, TextMetric* metric) {
  DC* dc = AsDC(h);
  if (!dc || !metric) return false;
  const QFont& font = FontIn(dc);
  const QFontMetrics m(font);
  metric->tmAscent = m.ascent();
  metric->tmDescent = m.descent();
  metric->tmHeight = m.ascent() + m.descent();
  // The em height is what the font was asked for; the rest of the cell is internal leading.
  const int em = font.pixelSize() > 0 ? font.pixelSize()
                                      : static_cast<int>(font.pointSizeF() * kDpi / 72 + 0.5);
  metric->tmInternalLeading = std::max(0, metric->tmHeight - em);
  metric->tmAveCharWidth = m.averageCharWidth();
  metric->tmWeight = font.bold() ? 700 : 400;
  metric->tmItalic = font.italic();
  metric->tmUnderlined = font.underline();
  metric->tmStruckOut = font.strikeOut();
  metric->tmDigitizedAspectY = kDpi;
  metric->tmCharSet = 0;
  return true;
}

std::string GetTextFace(HDC h) {
  DC* dc = AsDC(h);
  if (!dc) return {};
  auto* f = As<Font>(dc->font, Kind::kFont);
  if (f && !f->face.empty()) return f->face;
  return FontIn(dc).family().toStdString();
}

bool GetTextExtentPoint32(HDC h, const std::string& text, int* cx, int* cy) {
  DC* dc = AsDC(h);
  if (!dc) return false;
  const QFontMetrics m(FontIn(dc));
  if (cx) *cx = m.horizontalAdvance(QString::fromStdString(text));
  if (cy) *cy = m.height();
  return true;
}

HFONT CreateFontIndirect(const LogFont& lf) {
  const std::string name = lf.faceName.empty() ? std::string("MS Sans Serif") : lf.faceName;
  // A negative height is the em in pixels; a positive one the cell, leading included.
  double pixels = lf.height < 0 ? -lf.height : lf.height;
  if (pixels == 0) pixels = 13;
  QFont font =
      MakeFont(name, pixels * 72.0 / kDpi, lf.weight >= 600, lf.italic, lf.underline, lf.strikeOut);
  if (lf.height > 0) {
    const QFontMetrics m(font);
    const int cell = m.ascent() + m.descent();
    if (cell > 0) font.setPixelSize(std::max(1, static_cast<int>(pixels * pixels / cell + 0.5)));
  }
  auto f = std::make_unique<Font>();
  f->font = font;
  f->face = name;
  return Add(std::move(f));
}

}  // namespace gdi
