#pragma once
// Texts to values, for passes that look many keys up: the keys' texts lie in one buffer and an
// open-addressing table holds a part of each key's hash beside its entry, so that a look-up
// mostly touches one cell and one entry. Keys are compared as given (callers that compare as
// the engine does upper-case them first).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace import {

template <class V>
class TextMap {
 public:
  // Room for n keys without growing.
  void Reserve(std::size_t n) {
    entries_.reserve(n);
    if (2 * n > cells_.size()) Grow(2 * n);
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The value under the key, or nullptr.
  V* Find(std::string_view key) {
    if (cells_.empty()) return nullptr;
    const std::uint64_t h = Hash(key);
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t i = h & mask; cells_[i].entry != 0; i = (i + 1) & mask) {
      if (cells_[i].tag != Tag(h)) continue;
      Entry& e = entries_[cells_[i].entry - 1];
      if (Text(e) == key) return &e.value;
    }
    return nullptr;
  }

  // The value under the key, made (value-initialised) when there was none; second tells so.
  std::pair<V*, bool> Emplace(std::string_view key) {
    if (2 * (entries_.size() + 1) > cells_.size()) Grow(2 * (entries_.size() + 1));
    const std::uint64_t h = Hash(key);
    const std::size_t mask = cells_.size() - 1;
    std::size_t i = h & mask;
    for (; cells_[i].entry != 0; i = (i + 1) & mask) {
      if (cells_[i].tag != Tag(h)) continue;
      Entry& e = entries_[cells_[i].entry - 1];
      if (Text(e) == key) return {&e.value, false};
    }
    entries_.push_back(Entry{static_cast<std::uint32_t>(text_.size()),
                             static_cast<std::uint32_t>(key.size()), h, V()});
    text_.append(key);
    cells_[i] = Cell{Tag(h), static_cast<std::uint32_t>(entries_.size())};
    return {&entries_.back().value, true};
  }

 private:
  struct Entry {
    std::uint32_t off, len;
    std::uint64_t hash;
    V value;
  };
  struct Cell {
    std::uint32_t tag = 0;
    std::uint32_t entry = 0;  // index + 1 into entries_; 0: empty
  };

  static std::uint64_t Hash(std::string_view key) { return std::hash<std::string_view>()(key); }
  static std::uint32_t Tag(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
  std::string_view Text(const Entry& e) const {
    return std::string_view(text_).substr(e.off, e.len);
  }

  // At least n cells, a power of two; the entries are placed again.
  void Grow(std::size_t n) {
    std::size_t c = 16;
    while (c < n) c *= 2;
    cells_.assign(c, Cell());
    const std::size_t mask = c - 1;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      std::size_t i = entries_[k].hash & mask;
      while (cells_[i].entry != 0) i = (i + 1) & mask;
      cells_[i] = Cell{Tag(entries_[k].hash), static_cast<std::uint32_t>(k + 1)};
    }
  }

  std::string text_;
  std::vector<Entry> entries_;
  std::vector<Cell> cells_;
};

}  // namespace import
