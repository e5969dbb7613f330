/*
 * Parses RTF source into a Document in a single forward pass. Parse splits the source into braces,
 * control words and bytes; groups push and pop a State, while words change the top one. Characters
 * from all sources end in Char, which sends them to the text, the font table or the color table,
 * or drops them, depending on the current group's destination. Pictures and objects in the text
 * bypass this and are copied as source by KeepGroup. The first error sets the shared error_, which
 * ends the main loop.
 */
#include "common/rtf/RtfReader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "base/text/Cp1252.h"

namespace rtf {

namespace {

enum class Dest { kText, kFontTable, kColorTable, kSkip };

struct State {
  Dest dest = Dest::kText;
  int font = -1;  // index in the font table; -1 for the default font
  int color = 0;  // 0 is the automatic colour
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int uc = 1;
};

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// -1 marks a character that is no hex digit; Symbol depends on it to reject a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Groups the subset cannot show: kept whole as their source.
bool IsKeptGroup(std::string_view word) {
  return word == "pict" || word == "object" || word == "shppict" || word == "nonshppict" ||
         word == "shp" || word == "shpgrp";
}

// Without this list the contents of these groups would appear as document text. fldinst is in it
// but fldrslt is not, so the instruction of a field is dropped while its visible result is read.
bool IsSkippedDestination(std::string_view word) {
  static const char* const kSkipped[] = {"stylesheet",
                                         "info",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "footnote",
                                         "pntext",
                                         "pntxta",
                                         "pntxtb",
                                         "fldinst",
                                         "xe",
                                         "tc",
                                         "listtable",
                                         "listoverridetable",
                                         "revtbl",
                                         "rsidtbl",
                                         "generator",
                                         "template",
                                         "comment",
                                         "author",
                                         "title",
                                         "subject",
                                         "keywords",
                                         "operator",
                                         "company",
                                         "themedata",
                                         "colorschememapping",
                                         "latentstyles",
                                         "datastore",
                                         "xmlnstbl",
                                         "filetbl",
                                         "pgdsctbl",
                                         "listtext",
                                         "bkmkstart",
                                         "bkmkend",
                                         "annotation",
                                         "atnid",
                                         "atnauthor"};
  for (const char* s : kSkipped)
    if (word == s) return true;
  return false;
}

// Good for one parse: Parse moves the document out. The source and the error string are held by
// reference and must outlive the parser.
class Parser {
 public:
  Parser(std::string_view src, std::string& error) : src_(src), error_(error) {}

  // The caller must have checked that the source starts with a brace, since that character is
  // stepped over unseen. The \rtf word itself then arrives in Word, which ignores it. After an
  // error the paragraphs read so far are still returned, so the error text is what tells failure
  // from success.
  Document Parse() {
    states_.push_back(State{});
    // The opening brace of the document is the first group.
    pos_ = 1;
    depth_ = 1;
    while (pos_ < src_.size() && error_.empty()) {
      const char c = src_[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        if (!CloseGroup()) break;
      } else if (c == '\\') {
        ++pos_;
        Control();
      } else {
        ++pos_;
        // Raw line ends only wrap the source and mean nothing in RTF; paragraphs come from \par or
        // from a backslash before the line end.
        if (c == '\r' || c == '\n') continue;
        if (c == '\t') {
          Word("tab", false, 0);
          continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) continue;
        Byte(static_cast<std::uint8_t>(c));
      }
    }
    if (error_.empty() && depth_ > 0) error_ = "The document ends inside a group";
    FlushHighSurrogate();
    // Text after the last \par still forms a paragraph, while a source ending in \par gets no
    // extra empty one.
    if (!para_.runs.empty()) doc_.paragraphs.push_back(std::move(para_));
    Normalize(doc_);
    return std::move(doc_);
  }

 private:
  State& St() { return states_.back(); }

  void OpenGroup() {
    skip_ = 0;
    if (depth_ + 1 > RtfReader::kMaxDepth) {
      error_ = "Groups are nested too deeply";
      return;
    }
    if (St().dest == Dest::kText && KeepGroup()) return;
    ++depth_;
    states_.push_back(St());
  }

  // A waiting surrogate is flushed and an unfinished font name stored before the pop, because both
  // depend on the state of the group that is ending. The first state is never popped, so St()
  // stays valid up to the end of Parse.
  bool CloseGroup() {
    skip_ = 0;
    FlushHighSurrogate();
    if (St().dest == Dest::kFontTable) StoreFontName();
    --depth_;
    if (states_.size() <= 1) {
      depth_ = 0;
      return false;  // the document's own group ended; what follows is not read
    }
    const Dest was = St().dest;
    states_.pop_back();
    if (was == Dest::kFontTable && St().dest != Dest::kFontTable) fontName_.clear();
    return true;
  }

  // A group at pos_ (after its brace) that starts with a kept word is copied whole.
  bool KeepGroup() {
    // Looks ahead without moving pos_, so that after a false result the group is read in the
    // normal way. An optional \* and line ends may stand before the word, as in {\*\shppict ...}.
    std::size_t p = pos_;
    if (src_.compare(p, 2, "\\*") == 0) p += 2;
    while (p < src_.size() && (src_[p] == '\r' || src_[p] == '\n')) ++p;
    if (p >= src_.size() || src_[p] != '\\') return false;
    std::size_t q = p + 1;
    while (q < src_.size() && IsLetter(src_[q]) && q - p <= RtfReader::kMaxWordLength) ++q;
    if (!IsKeptGroup(src_.substr(p + 1, q - p - 1))) return false;
    const std::size_t start = pos_ - 1;
    int depth = 1;
    p = pos_;
    while (p < src_.size() && depth > 0) {
      const char c = src_[p];
      if (c == '{') {
        // depth_ counts the groups already open outside and depth those inside the copy, so the
        // limit holds for the sum of both.
        if (depth_ + ++depth > RtfReader::kMaxDepth) {
          error_ = "Groups are nested too deeply";
          return true;
        }
        ++p;
      } else if (c == '}') {
        --depth;
        ++p;
      } else if (c == '\\') {
        // Binary data may contain braces and backslashes, so it is jumped over by its length:
        // after "\bin3 " the next three bytes are not examined. A length beyond the source is cut
        // to what is left, and the group then counts as unclosed.
        if (src_.compare(p, 4, "\\bin") == 0) {
          std::size_t d = p + 4;
          std::uint64_t n = 0;
          int digits = 0;
          while (d < src_.size() && src_[d] >= '0' && src_[d] <= '9' &&
                 digits <= RtfReader::kMaxDigits) {
            n = n * 10 + static_cast<unsigned>(src_[d] - '0');
            ++d;
            ++digits;
          }
          if (digits > RtfReader::kMaxDigits) {
            error_ = "A number is too long";
            return true;
          }
          if (d < src_.size() && src_[d] == ' ') ++d;
          p = d + std::min<std::uint64_t>(n, src_.size() - d);
        } else {
          // Passing the backslash together with the next character keeps \{ and \} from being
          // counted as braces.
          p += 2;
        }
      } else {
        ++p;
      }
    }
    if (depth > 0) {
      error_ = "The document ends inside a group";
      pos_ = src_.size();
      return true;
    }
    Run r;
    // The source is copied from the opening brace to the closing one, so the document doesn't
    // depend on the source text staying alive.
    r.opaque = std::string(src_.substr(start, p - start));
    para_.runs.push_back(std::move(r));
    pos_ = p;
    return true;
  }

  // Starts behind the backslash and reads letters, an optional sign and digits. A non-letter goes
  // to Symbol as a one-character control.
  void Control() {
    if (pos_ >= src_.size()) {
      error_ = "The document ends inside a control word";
      return;
    }
    const char c = src_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      Symbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < src_.size() && IsLetter(src_[pos_])) {
      if (pos_ - start >= static_cast<std::size_t>(RtfReader::kMaxWordLength)) {
        error_ = "A control word is too long";
        return;
      }
      ++pos_;
    }
    const std::string_view word = src_.substr(start, pos_ - start);
    bool hasParam = false;
    bool negative = false;
    std::int64_t param = 0;
    if (pos_ < src_.size() && src_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < src_.size() && src_[pos_] >= '0' && src_[pos_] <= '9') {
      if (++digits > RtfReader::kMaxDigits) {
        error_ = "A number is too long";
        return;
      }
      param = param * 10 + (src_[pos_] - '0');
      ++pos_;
      hasParam = true;
    }
    // Tested before the sign is applied, so both signs fit the int passed to Word; -2147483648 is
    // refused too, as its magnitude is one too large.
    if (param > INT32_MAX) {
      error_ = "A number is out of range";
      return;
    }
    if (negative) param = -param;
    // One space ends the control word and belongs to it; a second one would be text.
    if (pos_ < src_.size() && src_[pos_] == ' ') ++pos_;
    // The raw bytes are stepped over here so that they are never read as RTF. A negative length
    // counts as 0 and one too large stops at the end of the source.
    if (word == "bin") {
      const auto n = static_cast<std::size_t>(std::max<std::int64_t>(param, 0));
      pos_ += std::min(n, src_.size() - pos_);
      return;
    }
    Word(word, hasParam, static_cast<int>(param));
  }

  void Symbol(char c) {
    switch (c) {
      case '\'': {
        // Both digits must be there before either is used. In \'e5 they give 14 * 16 + 5 = 229,
        // which is å in code page 1252. Going through Byte makes the whole escape count as one
        // fallback item.
        if (pos_ + 2 > src_.size() || HexValue(src_[pos_]) < 0 || HexValue(src_[pos_ + 1]) < 0) {
          error_ = "A hexadecimal escape is incomplete";
          return;
        }
        const int b = HexValue(src_[pos_]) * 16 + HexValue(src_[pos_ + 1]);
        pos_ += 2;
        Byte(static_cast<std::uint8_t>(b));
        return;
      }
      case '\\':
      case '{':
      case '}':
        Byte(static_cast<std::uint8_t>(c));
        return;
      case '~':
        Char(0xA0);
        return;
      case '_':
        Char(0x2011);
        return;
      case '*':
        if (skip_ > 0) {
          --skip_;
          return;
        }
        // Word returns early in this state, so the whole group is dropped, even if its word is one
        // that Word knows. Kept groups in the text don't get here, because OpenGroup has copied
        // them before.
        St().dest = Dest::kSkip;
        return;
      case '\r':
      case '\n':
        // With CR LF after the backslash, the CR makes the paragraph and Parse then ignores the
        // LF, so just one results.
        Word("par", false, 0);
        return;
      default:
        if (skip_ > 0) --skip_;
        return;  // \- and unknown symbols
    }
  }

  void Word(std::string_view w, bool hasParam, int n) {
    State& s = St();
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (w == "u") {
      Unicode(n);
      skip_ = s.uc;
      return;
    }
    if (s.dest == Dest::kSkip) return;
    if (w == "fonttbl") {
      s.dest = Dest::kFontTable;
      return;
    }
    if (w == "colortbl") {
      s.dest = Dest::kColorTable;
      colorPending_ = {};
      return;
    }
    if (IsSkippedDestination(w)) {
      s.dest = Dest::kSkip;
      return;
    }
    if (w == "uc") {
      s.uc = std::clamp(n, 0, 10);
      return;
    }
    if (w == "deff") {
      defaultFont_ = n;
      // Format resolves font -1 through defaultFont_, so a format computed earlier may no longer
      // hold.
      cacheValid_ = false;
      return;
    }
    if (s.dest == Dest::kFontTable) {
      if (w == "f") {
        // Saves the name of the previous entry if no ";" ended it, and has to run before the
        // number changes.
        StoreFontName();
        fontNumber_ = n;
      }
      return;
    }
    if (s.dest == Dest::kColorTable) {
      const int v = std::clamp(n, 0, 255);
      // Each word replaces its own byte and keeps the other two: \red255\green128\blue0 gives
      // 0xFF8000. An entry with none of the three stays unset, which means the automatic color.
      if (w == "red") colorPending_ = (colorPending_.value_or(0) & 0x00FFFF) | (v << 16);
      if (w == "green") colorPending_ = (colorPending_.value_or(0) & 0xFF00FF) | (v << 8);
      if (w == "blue") colorPending_ = (colorPending_.value_or(0) & 0xFFFF00) | v;
      return;
    }
    // A switch without a number turns on, as \b does; \b0 turns off.
    const bool on = !hasParam || n != 0;
    if (w == "par" || w == "row") {
      // Flushed first so that the replacement character falls in the paragraph it belongs to.
      // Empty paragraphs are stored as well, and a table row becomes one paragraph with a tab
      // after each cell.
      FlushHighSurrogate();
      doc_.paragraphs.push_back(std::move(para_));
      para_ = {};
    } else if (w == "line") {
      Char(kLineSeparator);
    } else if (w == "tab" || w == "cell") {
      Char('\t');
    } else if (w == "f") {
      s.font = n;
    } else if (w == "fs") {
      s.halfPoints = n > 0 ? n : 24;
    } else if (w == "b") {
      s.bold = on;
    } else if (w == "i") {
      s.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" ||
               w == "ulth") {
      s.underline = on;
    } else if (w == "ulnone") {
      s.underline = false;
    } else if (w == "cf") {
      s.color = n;
    } else if (w == "plain") {
      // Resets the character format alone; the destination and the fallback count stay.
      s.font = -1;
      s.color = 0;
      s.halfPoints = 24;
      s.bold = s.italic = s.underline = false;
    } else if (w == "emdash") {
      Char(0x2014);
    } else if (w == "endash") {
      Char(0x2013);
    } else if (w == "bullet") {
      Char(0x2022);
    } else if (w == "lquote") {
      Char(0x2018);
    } else if (w == "rquote") {
      Char(0x2019);
    } else if (w == "ldblquote") {
      Char(0x201C);
    } else if (w == "rdblquote") {
      Char(0x201D);
    } else if (w == "emspace" || w == "enspace") {
      Char(' ');
    }
  }

  // RTF writes code units above 32767 as negative numbers, so -10179 becomes 0xD83D, a high
  // surrogate that is held until its partner comes. With -8704, which is 0xDE00, the two give
  // 0x1F600. A half without its partner becomes U+FFFD.
  void Unicode(int n) {
    char32_t cp = static_cast<char32_t>(n < 0 ? n + 65536 : n) & 0xFFFF;
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      if (high_) {
        const char32_t full = 0x10000 + ((high_ - 0xD800) << 10) + (cp - 0xDC00);
        // Cleared before Char is called, which would otherwise flush the half just used as an
        // extra U+FFFD.
        high_ = 0;
        Char(full);
      } else {
        Char(0xFFFD);
      }
      return;
    }
    FlushHighSurrogate();
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      high_ = cp;
      return;
    }
    Char(cp);
  }

  void FlushHighSurrogate() {
    if (high_ == 0) return;
    // Has to come before Char, which calls this method while high_ is set; in the other order the
    // two would call each other without end.
    high_ = 0;
    Char(0xFFFD);
  }

  // Fallback bytes are dropped before they reach Char, so the "?" between the two halves of a
  // surrogate pair doesn't break the pair.
  void Byte(std::uint8_t b) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    Char(text::Cp1252ToCodePoint(b));
  }

  void Char(char32_t cp) {
    if (high_ != 0) FlushHighSurrogate();
    switch (St().dest) {
      case Dest::kText: {
        const CharFormat& f = Format();
        // A new run starts after a kept group or when the format differs; otherwise the character
        // joins the last run.
        if (para_.runs.empty() || !para_.runs.back().opaque.empty() ||
            para_.runs.back().format != f) {
          Run r;
          r.format = f;
          para_.runs.push_back(std::move(r));
        }
        text::AppendUtf8(para_.runs.back().text, cp);
        break;
      }
      case Dest::kFontTable:
        if (cp == ';') {
          StoreFontName();
        } else if (cp >= 0x20 && fontName_.size() < 256) {
          text::AppendUtf8(fontName_, cp);
        }
        break;
      case Dest::kColorTable:
        // Each ";" closes an entry, even an empty one, because \cf counts entries by position. In
        // "\colortbl;\red255\green0\blue0;" entry 0 is unset and entry 1 is red. The cap bounds
        // the memory a long table can take.
        if (cp == ';' && colors_.size() < 4096) {
          colors_.push_back(colorPending_);
          cacheValid_ = false;
          colorPending_ = {};
        }
        break;
      case Dest::kSkip:
        break;
    }
  }

  // The format of the current state, computed again only when the state changed.
  const CharFormat& Format() {
    const State& s = states_.back();
    // dest and uc are left out of the comparison because they don't affect the format. What does
    // affect it from outside the state, the tables and the default font, must clear cacheValid_
    // when it changes.
    if (cacheValid_ && s.font == cached_.font && s.color == cached_.color &&
        s.halfPoints == cached_.halfPoints && s.bold == cached_.bold &&
        s.italic == cached_.italic && s.underline == cached_.underline)
      return cachedFormat_;
    cached_ = s;
    cacheValid_ = true;
    CharFormat& f = cachedFormat_;
    f = CharFormat{};
    const int font = s.font >= 0 ? s.font : defaultFont_;
    // A number the font table lacks leaves the name empty, which stands for the default font. In
    // the same way an index outside the color table, or at an unset entry, leaves the automatic
    // color.
    if (auto it = fonts_.find(font); it != fonts_.end()) f.font = it->second;
    f.halfPoints = s.halfPoints;
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    if (s.color >= 0 && static_cast<std::size_t>(s.color) < colors_.size() && colors_[s.color]) {
      f.hasColor = true;
      f.color = *colors_[s.color];
    }
    return f;
  }

  // The first name stored for a number wins, and a name without a number is discarded. The buffer
  // is emptied in either case, ready for the next entry.
  void StoreFontName() {
    std::size_t b = fontName_.find_first_not_of(' ');
    std::size_t e = fontName_.find_last_not_of(' ');
    if (fontNumber_ >= 0 && b != std::string::npos && !fonts_.count(fontNumber_))
      fonts_[fontNumber_] = fontName_.substr(b, e - b + 1);
    fontName_.clear();
    cacheValid_ = false;
  }

  std::string_view src_;
  std::string& error_;
  std::size_t pos_ = 0;
  // Equals the size of states_ until the document's own group closes, then 0; a value above 0 at
  // the end of the source means a missing brace.
  int depth_ = 0;
  std::vector<State> states_;
  Document doc_;
  Paragraph para_;
  int skip_ = 0;
  // High surrogate waiting for its low half, 0 when there is none.
  char32_t high_ = 0;
  int defaultFont_ = 0;
  std::map<int, std::string> fonts_;
  int fontNumber_ = -1;
  std::string fontName_;
  std::vector<std::optional<std::uint32_t>> colors_;
  std::optional<std::uint32_t> colorPending_;
  bool cacheValid_ = false;
  State cached_;
  CharFormat cachedFormat_;
};

}  // namespace

// Exact and case-sensitive, with nothing allowed before the brace; a text shorter than five
// characters simply compares unequal.
bool LooksLikeRtf(std::string_view text) {
  return text.substr(0, 5) == "{\\rtf";
}

Document RtfReader::read(std::string_view source) {
  // Clears the result of an earlier call, which would otherwise stop the new parser before its
  // first character.
  error_.clear();
  if (!LooksLikeRtf(source)) {
    error_ = "The text is not an RTF document";
    return {};
  }
  Parser parser(source, error_);
  return parser.Parse();
}

}  // namespace rtf
