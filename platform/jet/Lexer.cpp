/*
 * Turns SQL text into a flat token list in one left-to-right pass. The first character of each
 * token chooses the branch that reads it, and each branch leaves the position just past what it
 * took. Words are not told apart from names here; keywords are the parser's concern. The list ends
 * with kEnd on success or kError at the first lexical error.
 */
#include "platform/jet/Lexer.h"

#include <cctype>

namespace jet::sql {
namespace {

// Bytes from 0x80 up count as letters, so multi-byte UTF-8 characters stay whole inside a name.
bool IsNameStart(unsigned char c) {
  return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || std::isdigit(c);
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  auto error = [&](size_t at) {
    out.push_back(Token{TokenKind::kError, {}, false, at});
    return out;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    Token t;
    t.offset = i;
    if (c == '\'' || c == '"') {
      // A quote inside the literal is written twice.
      t.kind = TokenKind::kString;
      ++i;
      // Only the opening quote character closes the literal, so "it's" needs no doubling. The text
      // '''' yields a single quote: the middle pair becomes one character and the last one closes.
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == c) {
          if (i + 1 < s.size() && s[i + 1] == c) {
            t.text.push_back(c);
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        t.text.push_back(s[i++]);
      }
      if (!closed) return error(t.offset);
    } else if (c == '[') {
      t.kind = TokenKind::kName;
      t.bracketed = true;
      size_t end = s.find(']', i + 1);
      if (end == std::string_view::npos) return error(i);
      t.text = std::string(s.substr(i + 1, end - i - 1));
      // An empty name or a second opening bracket inside the name is an error.
      if (t.text.empty() || t.text.find('[') != std::string::npos) return error(i);
      i = end + 1;
    } else if (c == '#') {
      t.kind = TokenKind::kDate;
      size_t end = s.find('#', i + 1);
      if (end == std::string_view::npos) return error(i);
      t.text = std::string(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      t.kind = TokenKind::kNumber;
      while (i < s.size() && IsDigit(s[i])) t.text.push_back(s[i++]);
      if (i < s.size() && s[i] == '.') {
        t.text.push_back(s[i++]);
        while (i < s.size() && IsDigit(s[i])) t.text.push_back(s[i++]);
      }
      // The exponent is taken only when a digit follows it. In 12e the letter stays unread, and
      // the check below then refuses it.
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
          t.text.append(s.substr(i, j - i));
          i = j;
          while (i < s.size() && IsDigit(s[i])) t.text.push_back(s[i++]);
        }
      }
      if (i < s.size() && IsNameStart(static_cast<unsigned char>(s[i]))) return error(i);
    } else if (IsNameStart(static_cast<unsigned char>(c))) {
      t.kind = TokenKind::kName;
      while (i < s.size() && IsNameChar(static_cast<unsigned char>(s[i]))) t.text.push_back(s[i++]);
    } else {
      t.kind = TokenKind::kSymbol;
      const std::string_view two = s.substr(i, 2);
      // Two-character operators are tried first; otherwise <= would come out as < and =.
      if (two == "<>" || two == "<=" || two == ">=") {
        t.text = std::string(two);
        i += 2;
      } else if (std::string_view("=<>+-*/\\&(),.;").find(c) != std::string_view::npos) {
        t.text = std::string(1, c);
        ++i;
      } else {
        return error(i);
      }
    }
    out.push_back(std::move(t));
  }
  out.push_back(Token{TokenKind::kEnd, {}, false, s.size()});
  return out;
}

}  // namespace jet::sql
