/*
 * Parses queries, object paths and monikers, and writes the quoted literals that the first two
 * read back. The query and path parsers walk the text with a Scanner, whose readers move on as
 * they match, while the moniker parser cuts the text by position and keeps its object path
 * unparsed. Each parser fills a local result and moves it to the caller only at the end, so a
 * failed parse leaves the caller's object as it was.
 */
#include "platform/wmi/Wql.h"

#include <cctype>

namespace wmi {
namespace {

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsIdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A cursor over the text with the few readers the grammars need.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}
  void SkipBlanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) {
      ++pos_;
    }
  }
  bool AtEnd() const { return pos_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }
  bool Take(char c) {
    // A NUL in the text and the end both peek as '\0'; AtEnd tells them apart, so pos_ cannot run
    // past the end.
    if (Peek() != c || AtEnd()) return false;
    ++pos_;
    return true;
  }
  // A keyword must be followed by a non-identifier character.
  bool Keyword(std::string_view word) {
    // The readers check for the end before they advance, so pos_ never exceeds the size and this
    // subtraction cannot wrap.
    if (s_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      // Only the text is raised to upper case, so word must be given in capitals.
      if (Upper(s_[pos_ + i]) != word[i]) return false;
    }
    std::size_t after = pos_ + word.size();
    if (after < s_.size() && IsIdentChar(s_[after])) return false;
    pos_ = after;
    return true;
  }
  bool Ident(std::string* out) {
    if (!IsIdentStart(Peek())) return false;
    std::size_t start = pos_;
    while (!AtEnd() && IsIdentChar(s_[pos_])) ++pos_;
    *out = std::string(s_.substr(start, pos_ - start));
    return true;
  }
  // A literal in `quote`s whose backslash escapes only a backslash or that quote.
  bool Quoted(char quote, std::string* out) {
    // On failure the position stays where reading stopped, so a caller must give up rather than
    // try another reader.
    if (!Take(quote)) return false;
    out->clear();
    while (!AtEnd()) {
      char c = s_[pos_++];
      if (c == quote) return true;
      if (c == '\\') {
        if (AtEnd()) return false;
        char e = s_[pos_++];
        if (e != '\\' && e != quote) return false;
        *out += e;
      } else {
        *out += c;
      }
    }
    return false;
  }
  std::string_view Rest() const { return s_.substr(pos_); }
  std::size_t pos() const { return pos_; }
  void Advance(std::size_t n) { pos_ += n; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

// The inverse of Scanner::Quoted for the same quote: C:\a in single quotes becomes 'C:\\a'. The
// other kind of quote stays bare, since Quoted refuses a backslash before it.
std::string Escaped(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == '\\' || c == quote) out += '\\';
    out += c;
  }
  out += quote;
  return out;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

HResult ParseQuery(std::string_view wql, Query* query) {
  Query q;
  Scanner s(wql);
  // Blanks between tokens are optional, so SELECT*FROM X parses, while SELECTX fails in Keyword.
  s.SkipBlanks();
  if (!s.Keyword("SELECT")) return kInvalidQuery;
  s.SkipBlanks();
  if (!s.Take('*')) return kInvalidQuery;
  s.SkipBlanks();
  if (!s.Keyword("FROM")) return kInvalidQuery;
  s.SkipBlanks();
  if (!s.Ident(&q.className)) return kInvalidQuery;
  s.SkipBlanks();
  if (s.Keyword("WHERE")) {
    s.SkipBlanks();
    if (!s.Ident(&q.whereProperty)) return kInvalidQuery;
    s.SkipBlanks();
    if (!s.Take('=')) return kInvalidQuery;
    s.SkipBlanks();
    if (!s.Quoted('\'', &q.whereValue)) return kInvalidQuery;
    s.SkipBlanks();
  }
  // Anything after the one condition, such as AND, makes the whole query invalid.
  if (!s.AtEnd()) return kInvalidQuery;
  *query = std::move(q);
  return kOk;
}

std::string QuoteLiteral(std::string_view text) {
  return Escaped(text, '\'');
}

std::string QuotePathValue(std::string_view text) {
  return Escaped(text, '"');
}

HResult ParsePath(std::string_view text, ObjectPath* path) {
  ObjectPath p;
  std::string_view rest = text;
  // Two leading slashes of either kind announce a server, which must be non-empty and end at
  // another slash: \\PC\root\cimv2:X gives server PC and leaves root\cimv2:X.
  if (rest.size() >= 2 && (rest[0] == '\\' || rest[0] == '/') &&
      (rest[1] == '\\' || rest[1] == '/')) {
    rest.remove_prefix(2);
    std::size_t sep = rest.find_first_of("\\/");
    if (sep == std::string_view::npos || sep == 0) return kInvalidSyntax;
    p.server = std::string(rest.substr(0, sep));
    rest.remove_prefix(sep + 1);
  }
  // A namespace ends at the first ":" that comes before any quote.
  std::size_t colon = rest.find(':');
  std::size_t quote = rest.find('"');
  // In X.Id="C:" the colon follows the quote and belongs to the value, so no namespace is cut off.
  if (colon != std::string_view::npos && (quote == std::string_view::npos || colon < quote)) {
    p.nameSpace = std::string(rest.substr(0, colon));
    if (p.nameSpace.empty()) return kInvalidSyntax;
    rest.remove_prefix(colon + 1);
  } else if (!p.server.empty()) {
    // A server needs a namespace after it: \\PC\X has no colon and is refused.
    return kInvalidSyntax;
  }
  Scanner s(rest);
  if (!s.Ident(&p.className)) return kInvalidSyntax;
  auto value = [&](std::string* out) {
    if (s.Peek() == '"') return s.Quoted('"', out);
    // These positions index rest only because s was built over that same view.
    std::size_t start = s.pos();
    while (!s.AtEnd() && (std::isdigit(static_cast<unsigned char>(s.Peek())) || s.Peek() == '-')) {
      s.Advance(1);
    }
    *out = std::string(rest.substr(start, s.pos() - start));
    return !out->empty();
  };
  if (s.Take('=')) {
    if (s.Take('@')) {
      p.singleton = true;
    } else {
      std::string v;
      if (!value(&v)) return kInvalidSyntax;
      // A lone key, as in X="a", is stored under an empty name.
      p.keys.emplace_back("", v);
    }
  } else if (s.Take('.')) {
    // Each comma calls for another name=value, so X.A=1, fails. A class name with neither "=" nor
    // "." passes with no keys and singleton false.
    do {
      std::string name, v;
      if (!s.Ident(&name) || !s.Take('=') || !value(&v)) return kInvalidSyntax;
      p.keys.emplace_back(name, v);
    } while (s.Take(','));
  }
  if (!s.AtEnd()) return kInvalidSyntax;
  *path = std::move(p);
  return kOk;
}

HResult ParseMoniker(std::string_view text, Moniker* moniker) {
  constexpr std::string_view kPrefix = "WINMGMTS:";
  if (text.size() < kPrefix.size() || !SameName(text.substr(0, kPrefix.size()), kPrefix)) {
    return kInvalidSyntax;
  }
  std::string_view rest = text.substr(kPrefix.size());
  Moniker m;
  if (!rest.empty() && rest[0] == '{') {
    std::size_t close = rest.find('}');
    if (close == std::string_view::npos) return kInvalidSyntax;
    // The security part is dropped unread; only its closing brace matters.
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest[0] == '!') rest.remove_prefix(1);
  }
  // The object path follows the first ":" before any quote; a namespace holds none. Without
  // one, a text with a separator is a location, any other an object path of the default
  // namespace.
  std::size_t quote = rest.find_first_of("\"'");
  // With no quote, substr takes npos as the whole text. A single quote ends the search too, unlike
  // in ParsePath.
  std::size_t colon = rest.substr(0, quote).find(':');
  std::string_view location = rest;
  if (colon != std::string_view::npos) {
    location = rest.substr(0, colon);
    m.objectPath = std::string(rest.substr(colon + 1));
    // A colon must be followed by a path, though a bare "winmgmts:" is fine and leaves the object
    // path empty.
    if (m.objectPath.empty()) return kInvalidSyntax;
  } else if (rest.find_first_of("\\/") == std::string_view::npos ||
             quote != std::string_view::npos) {
    // X.Id="C:\a" lands here: it has a separator, but the quote marks it as an object path.
    location = {};
    m.objectPath = std::string(rest);
  }
  if (location.size() >= 2 && (location[0] == '\\' || location[0] == '/') &&
      (location[1] == '\\' || location[1] == '/')) {
    location.remove_prefix(2);
    std::size_t sep = location.find_first_of("\\/");
    m.host = std::string(location.substr(0, sep));
    if (m.host.empty()) return kInvalidSyntax;
    location = sep == std::string_view::npos ? std::string_view() : location.substr(sep + 1);
    if (sep != std::string_view::npos && location.empty()) return kInvalidSyntax;
  } else if (!location.empty()) {
    if (location[0] == '\\' || location[0] == '/') return kInvalidSyntax;
  }
  m.nameSpace = std::string(location);
  // Either slash is accepted on input, but the namespace is kept with backslashes: root/cimv2
  // becomes root\cimv2.
  for (char& c : m.nameSpace) {
    if (c == '/') c = '\\';
  }
  *moniker = std::move(m);
  return kOk;
}

}  // namespace wmi
