/*
 * Compiles a Like pattern into a list of items once, then matches texts against that list. Pattern
 * and text are both turned into code points and upper-cased, so one item takes one character
 * rather than one byte, and case plays no part. Matching is iterative and returns to the latest
 * star on a mismatch.
 */
#include "platform/jet/Like.h"

#include "base/text/Cp1252.h"

namespace jet {

LikePattern::LikePattern(std::string_view pattern) {
  const std::u32string p = text::Utf8ToU32(pattern);
  for (size_t i = 0; i < p.size(); ++i) {
    Item item;
    item.kind = Item::kChar;
    const char32_t c = p[i];
    if (c == '*') {
      // A run of stars matches the same as one star, so only the first is kept.
      if (!items_.empty() && items_.back().kind == Item::kStar) continue;
      item.kind = Item::kStar;
    } else if (c == '?') {
      item.kind = Item::kAny;
    } else if (c == '#') {
      item.kind = Item::kDigit;
    } else if (c == '[') {
      const size_t close = p.find(U']', i + 1);
      if (close == std::u32string::npos) {
        // Only the bracket itself is consumed here; the characters after it are read as ordinary
        // pattern items.
        item.ch = text::UpperChar(c);
      } else {
        item.kind = Item::kClass;
        size_t j = i + 1;
        if (j < close && p[j] == '!') {
          item.negated = true;
          ++j;
        }
        for (; j < close; ++j) {
          char32_t lo = text::UpperChar(p[j]);
          char32_t hi = lo;
          // A hyphen makes a range only with a character on both sides before the bracket closes.
          // [a-z] gives A to Z, while [a-] gives A and the hyphen itself.
          if (j + 2 < close && p[j + 1] == '-') {
            hi = text::UpperChar(p[j + 2]);
            j += 2;
          }
          item.ranges.emplace_back(lo, hi);
        }
        i = close;
      }
    } else {
      item.ch = text::UpperChar(c);
    }
    items_.push_back(std::move(item));
  }
}

bool LikePattern::ItemMatches(const Item& item, char32_t c) const {
  switch (item.kind) {
    case Item::kChar:
      return item.ch == c;
    case Item::kAny:
      return true;
    case Item::kDigit:
      return c >= '0' && c <= '9';
    case Item::kClass: {
      bool in = false;
      for (const auto& [lo, hi] : item.ranges) {
        if (c >= lo && c <= hi) in = true;
      }
      return in != item.negated;
    }
    // Matches handles stars before it calls this method, since a star may take no character at
    // all.
    case Item::kStar:
      return false;
  }
  return false;
}

bool LikePattern::Matches(std::string_view textUtf8) const {
  std::u32string s = text::Utf8ToU32(textUtf8);
  for (char32_t& c : s) c = text::UpperChar(c);
  // Greedy match with one backtrack point per star; every other item takes one character.
  size_t si = 0, pi = 0;
  size_t starP = std::u32string::npos, starS = 0;
  while (si < s.size()) {
    if (pi < items_.size() && items_[pi].kind == Item::kStar) {
      starP = pi++;
      starS = si;
    } else if (pi < items_.size() && ItemMatches(items_[pi], s[si])) {
      ++pi;
      ++si;
    } else if (starP != std::u32string::npos) {
      // Lets the star take one more character and retries what follows it. For *AB on AAB, the
      // first A matches, the second A fails against B, and the retry from position 1 succeeds.
      pi = starP + 1;
      si = ++starS;
    } else {
      return false;
    }
  }
  while (pi < items_.size() && items_[pi].kind == Item::kStar) ++pi;
  return pi == items_.size();
}

}  // namespace jet
