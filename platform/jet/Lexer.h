#pragma once
// Splits the engine's SQL and criteria texts into tokens.

#include <string>
#include <string_view>
#include <vector>

namespace jet::sql {

enum class TokenKind { kEnd, kName, kString, kNumber, kDate, kSymbol, kError };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;  // name without brackets, string without quotes, symbol, number, date text
  bool bracketed = false;
  size_t offset = 0;
};

// Tokens of the whole text, ending with one kEnd token; a kError token marks a lexical error
// (an unterminated literal or bracket) and ends the list.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace jet::sql
