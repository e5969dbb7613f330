#pragma once
// A rich text as the suite's notes hold it: paragraphs of runs with one character format each.
// Groups that the subset cannot show (pictures, embedded objects) stay as their RTF source, so
// that writing the document puts them back where they were.

#include <cstdint>
#include <string>
#include <vector>

namespace rtf {

struct CharFormat {
  std::string font;     // the font table's name; "" for the document's default font
  int halfPoints = 24;  // \fs: size in half points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool hasColor = false;    // false: the automatic colour
  std::uint32_t color = 0;  // 0xRRGGBB
  bool operator==(const CharFormat&) const = default;
};

// Line breaks inside a paragraph are U+2028 in the text, tabs are "\t".
constexpr char32_t kLineSeparator = 0x2028;

struct Run {
  std::string text;  // UTF-8
  CharFormat format;
  std::string opaque;  // a kept group's RTF source; text is then empty
  bool operator==(const Run&) const = default;
};

struct Paragraph {
  std::vector<Run> runs;
  bool operator==(const Paragraph&) const = default;
};

struct Document {
  std::vector<Paragraph> paragraphs;
  bool operator==(const Document&) const = default;
  bool HasOpaque() const;
  // The text of every paragraph, each followed by "\n"; a line break as "\n" too.
  std::string PlainText() const;
};

// Joins neighbouring runs of one format and drops empty ones.
void Normalize(Document& doc);

}  // namespace rtf
