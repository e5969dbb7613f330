/*
 * Converts between RTF text and a QTextDocument, with rtf::Document as the form in between. SetRtf
 * parses the text and has FromRtfDocument rebuild the document block by block; GetRtf goes the
 * other way through ToRtfDocument and the writer. Opaque runs are dropped on the way in, so they
 * are absent from what GetRtf writes later.
 */
#include "common/ui/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

#include "common/rtf/RtfReader.h"
#include "common/rtf/RtfWriter.h"

namespace ui {

namespace {

QTextCharFormat ToQt(const rtf::CharFormat& f) {
  QTextCharFormat q;
  // With no font name the family stays unset and the document's default font applies.
  if (!f.font.empty()) q.setFontFamilies({QString::fromStdString(f.font)});
  q.setFontPointSize(f.halfPoints / 2.0);
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  if (f.hasColor) q.setForeground(QColor(QRgb(f.color)));
  return q;
}

rtf::CharFormat FromQt(const QTextCharFormat& q, const QFont& base) {
  rtf::CharFormat f;
  const QStringList families = q.fontFamilies().toStringList();
  f.font = (families.isEmpty() ? base.family() : families.first()).toStdString();
  double pt = q.fontPointSize();
  // A fragment without a point size reports 0 and takes the base font's. The result is kept at 1
  // half-point or more; 10.5 pt gives 21.
  if (pt <= 0) pt = base.pointSizeF();
  f.halfPoints = std::max(1, static_cast<int>(std::lround(pt * 2)));
  // Weights below Bold, DemiBold included, are stored as not bold.
  f.bold = q.fontWeight() >= QFont::Bold;
  f.italic = q.fontItalic();
  f.underline = q.fontUnderline();
  if (q.foreground().style() != Qt::NoBrush) {
    f.hasColor = true;
    // The mask drops the alpha byte: 0xFF112233 becomes 0x112233.
    f.color = q.foreground().color().rgb() & 0xFFFFFF;
  }
  return f;
}

}  // namespace

void FromRtfDocument(QTextDocument& doc, const rtf::Document& rtf) {
  doc.clear();
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  bool first = true;
  for (const auto& p : rtf.paragraphs) {
    // A cleared document already holds one block, which the first paragraph fills; inserting there
    // too would leave an empty line on top.
    if (!first) cursor.insertBlock();
    first = false;
    for (const auto& r : p.runs)
      if (r.opaque.empty()) cursor.insertText(QString::fromStdString(r.text), ToQt(r.format));
  }
  cursor.endEditBlock();
}

rtf::Document ToRtfDocument(const QTextDocument& doc) {
  rtf::Document out;
  const QFont base = doc.defaultFont();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    rtf::Paragraph p;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      rtf::Run r;
      r.text = frag.text().toStdString();
      r.format = FromQt(frag.charFormat(), base);
      p.runs.push_back(std::move(r));
    }
    out.paragraphs.push_back(std::move(p));
  }
  // An empty document is one empty block.
  if (out.paragraphs.size() == 1 && out.paragraphs[0].runs.empty()) out.paragraphs.clear();
  rtf::Normalize(out);
  return out;
}

RichTextLoad SetRtf(QTextDocument& doc, std::string_view text) {
  RichTextLoad load;
  if (!rtf::LooksLikeRtf(text)) {
    doc.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return load;
  }
  rtf::RtfReader reader;
  const rtf::Document parsed = reader.read(text);
  load.error = reader.hasError();
  load.errorText = reader.errorString();
  load.kept = parsed.HasOpaque();
  FromRtfDocument(doc, parsed);
  return load;
}

std::string GetRtf(const QTextDocument& doc) {
  return rtf::WriteRtf(ToRtfDocument(doc));
}

}  // namespace ui
