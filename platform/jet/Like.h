#pragma once
// The engine's Like patterns: * any run, ? one character, # one digit, [abc], [a-z], [!abc];
// letters compare without regard to case. An unmatched "[" stands for itself.

#include <string>
#include <string_view>
#include <vector>

namespace jet {

class LikePattern {
 public:
  explicit LikePattern(std::string_view pattern);
  bool Matches(std::string_view text) const;

 private:
  struct Item {
    enum Kind { kChar, kAny, kStar, kDigit, kClass } kind = kChar;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
  };
  bool ItemMatches(const Item& item, char32_t c) const;
  std::vector<Item> items_;
};

}  // namespace jet
