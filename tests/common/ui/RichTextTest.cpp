/*
 * Loads RTF into a QTextDocument with ui::SetRtf and reads it back with ui::ToRtfDocument or
 * ui::GetRtf, comparing runs and plain text. The fixtures are held against what rtf::RtfReader
 * makes of the same source, an edited document against its own second reading. The last test pins
 * the flags SetRtf returns for plain, damaged, picture-holding and empty input.
 */
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include "common/rtf/RtfReader.h"
#include "common/ui/RichText.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Fixture(const std::string& name) {
  return testsupport::ReadFile(testsupport::SourceDir() / "tests/common/rtf/fixtures" / name);
}

TEST(RichText, FixturesComeThroughTheDocumentWithTheirRuns) {
  for (const char* name : {"richedit-note.rtf", "richedit-field.rtf"}) {
    const std::string source = Fixture(name);
    rtf::RtfReader reader;
    const rtf::Document want = reader.read(source);
    QTextDocument doc;
    const ui::RichTextLoad load = ui::SetRtf(doc, source);
    EXPECT_FALSE(load.ReadOnly()) << name;
    rtf::Document got = ui::ToRtfDocument(doc);
    // Runs without a font of their own take the document's; the fixtures name theirs.
    EXPECT_EQ(got, want) << name;
    // QTextDocument puts line breaks between blocks only, while PlainText also ends the last
    // paragraph with one.
    EXPECT_EQ(doc.toPlainText().toStdString() + "\n", want.PlainText()) << name;
  }
}

TEST(RichText, AnEditedDocumentSurvivesWriteAndRead) {
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextCharFormat plain;
  plain.setFontFamilies({"Arial"});
  plain.setFontPointSize(10);
  QTextCharFormat bold = plain;
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat red = plain;
  red.setForeground(QColor(200, 10, 20));
  red.setFontPointSize(8.5);
  red.setFontUnderline(true);
  c.insertText(QString::fromUtf8("Pris \xE2\x82\xAC\t"), plain);
  c.insertText("fet", bold);
  c.insertText(QString::fromUtf8(" r\xC3\xB8"
                                 "d \xE2\x88\x9A"),
               red);
  c.insertBlock();
  c.insertText(QString::fromUtf8("linje\xE2\x80\xA8"
                                 "to"),
               plain);
  // Leaves an empty last paragraph, the third block counted below, which must survive the round
  // trip.
  c.insertBlock();
  const std::string written = ui::GetRtf(doc);
  // RTF counts font sizes in half points, so 8.5 points is written as 17.
  EXPECT_NE(written.find("\\fs17"), std::string::npos) << written;
  QTextDocument back;
  EXPECT_FALSE(ui::SetRtf(back, written).ReadOnly());
  EXPECT_EQ(ui::ToRtfDocument(back), ui::ToRtfDocument(doc));
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
  EXPECT_EQ(back.blockCount(), 3);
}

TEST(RichText, PlainDamagedAndKeptNotes) {
  QTextDocument doc;
  EXPECT_FALSE(ui::SetRtf(doc, "just text\nsecond").ReadOnly());
  EXPECT_EQ(doc.toPlainText().toStdString(), "just text\nsecond");

  // The closing brace is missing. The blank after \b ends the control word and is not text, so one
  // blank remains in "cut here".
  ui::RichTextLoad damaged = ui::SetRtf(doc, "{\\rtf1 cut \\b here");
  EXPECT_TRUE(damaged.error);
  EXPECT_TRUE(damaged.ReadOnly());
  EXPECT_EQ(doc.toPlainText().toStdString(), "cut here");

  ui::RichTextLoad kept = ui::SetRtf(doc, Fixture("richedit-pict.rtf"));
  EXPECT_TRUE(kept.kept);
  EXPECT_FALSE(kept.error);
  EXPECT_EQ(doc.toPlainText().toStdString(), "Bilde: etter ferdig");

  // The document still holds the note loaded before, so an empty source must clear it.
  EXPECT_FALSE(ui::SetRtf(doc, "").ReadOnly());
  EXPECT_TRUE(ui::ToRtfDocument(doc).paragraphs.empty());
}

}  // namespace
