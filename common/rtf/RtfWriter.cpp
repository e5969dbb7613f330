/*
 * Turns a Document into RTF text in two passes over its runs. The first pass gathers the fonts and
 * colours of the text runs, and the header's tables are written from those lists. The second pass
 * looks up the same lists for its \f and \cf numbers and writes a control word only where a run's
 * format differs from the text run before it. Opaque runs skip both the tables and the format
 * tracking.
 */
#include "common/rtf/RtfWriter.h"

#include <algorithm>
#include <cstdio>

#include "base/text/Cp1252.h"

namespace rtf {

namespace {

constexpr const char* kDefaultFont = "Arial";

// With inText false, as for font names, tabs and line breaks fall through to the control character
// branch and are dropped.
void AppendEscaped(std::string& out, std::string_view utf8, bool inText) {
  for (char32_t cp : text::Utf8ToU32(utf8)) {
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (inText && cp == '\t') {
      out += "\\tab ";
    } else if (inText && (cp == kLineSeparator || cp == '\n' || cp == '\r')) {
      out += "\\line ";
    } else if (cp < 0x20) {
      // other control characters have no place in the text
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (const int b = text::CodePointToCp1252(cp); b >= 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\'%02x", b);
      out += hex;
    } else {
      // Beyond the code page: UTF-16 units as signed numbers, "?" for readers without \u.
      auto unit = [&out](unsigned u) {
        out += "\\u" +
               std::to_string(u >= 0x8000 ? static_cast<int>(u) - 65536 : static_cast<int>(u)) +
               "?";
      };
      if (cp > 0xFFFF) {
        const unsigned v = cp - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
      } else {
        unit(cp);
      }
    }
  }
}

// Adds a missing value at the end, so indexes already given out stay valid. The body's lookups
// find what the first pass stored, which keeps them in step with the written tables.
template <class T>
int IndexOf(std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) return static_cast<int>(it - list.begin());
  list.push_back(value);
  return static_cast<int>(list.size() - 1);
}

}  // namespace

std::string WriteRtf(const Document& doc) {
  std::vector<std::string> fonts;
  std::vector<std::uint32_t> colors;
  for (const auto& p : doc.paragraphs)
    for (const auto& r : p.runs) {
      if (!r.opaque.empty()) continue;
      IndexOf(fonts, r.format.font.empty() ? std::string(kDefaultFont) : r.format.font);
      if (r.format.hasColor) IndexOf(colors, r.format.color);
    }
  if (fonts.empty()) fonts.push_back(kDefaultFont);

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
    AppendEscaped(out, fonts[i], false);
    out += ";}";
  }
  out += "}\r\n";
  if (!colors.empty()) {
    // The lone ";" is entry 0, the automatic colour, so colors[0] is \cf1.
    out += "{\\colortbl ;";
    for (std::uint32_t c : colors)
      out += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" +
             std::to_string((c >> 8) & 0xFF) + "\\blue" + std::to_string(c & 0xFF) + ";";
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1\\pard";

  // What the reader assumes before the first run.
  CharFormat cur;
  cur.font = fonts[0];
  int curFont = 0;
  for (const auto& p : doc.paragraphs) {
    for (const auto& r : p.runs) {
      if (!r.opaque.empty()) {
        // cur stays as it was: the next text run is compared with the last text run.
        out += r.opaque;
        continue;
      }
      const CharFormat& f = r.format;
      std::string words;
      const int font = IndexOf(fonts, f.font.empty() ? std::string(kDefaultFont) : f.font);
      if (font != curFont) words += "\\f" + std::to_string(font);
      if (f.halfPoints != cur.halfPoints) words += "\\fs" + std::to_string(f.halfPoints);
      if (f.bold != cur.bold) words += f.bold ? "\\b" : "\\b0";
      if (f.italic != cur.italic) words += f.italic ? "\\i" : "\\i0";
      if (f.underline != cur.underline) words += f.underline ? "\\ul" : "\\ulnone";
      if (f.hasColor != cur.hasColor || (f.hasColor && f.color != cur.color))
        words += "\\cf" + std::to_string(f.hasColor ? IndexOf(colors, f.color) + 1 : 0);
      // The space ends the last control word; without it \fs24 before the text "5" would read as
      // \fs245.
      if (!words.empty()) out += words + " ";
      cur = f;
      curFont = font;
      AppendEscaped(out, r.text, true);
    }
    // cur carries over into the next paragraph, as \par leaves character formatting in force.
    out += "\\par\r\n";
  }
  out += "}\r\n";
  return out;
}

}  // namespace rtf
