#pragma once
// An ordered collection of shared entries under text keys, with the platform collection's
// rules: keys compared exactly, positions counted from 1, enumeration in insertion order.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace software {

// The runtime's errors of a collection, as callers of Remove see them.
constexpr int kErrInvalidArgument = 5;  // no entry under that key
constexpr int kErrSubscript = 9;        // no entry at that position

template <class T>
class KeyedCollection {
 public:
  using Entry = std::shared_ptr<T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  // Stores the entry under the key; false, and nothing stored, when the key is taken.
  bool Add(const std::string& key, Entry entry) {
    if (!index_.emplace(key, entry).second) return false;
    keys_.push_back(key);
    entries_.push_back(std::move(entry));
    return true;
  }
  // The entry under the key or at the position; null when there is none.
  Entry Item(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
  }
  Entry Item(long position) const {
    if (position < 1 || position > count()) return nullptr;
    return entries_[static_cast<std::size_t>(position - 1)];
  }
  long count() const { return static_cast<long>(entries_.size()); }
  // 0, or kErrInvalidArgument / kErrSubscript when there is no such entry.
  int Remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return kErrInvalidArgument;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) {
        keys_.erase(keys_.begin() + static_cast<long>(i));
        entries_.erase(entries_.begin() + static_cast<long>(i));
        break;
      }
    }
    index_.erase(it);
    return 0;
  }
  int Remove(long position) {
    if (position < 1 || position > count()) return kErrSubscript;
    return Remove(std::string(keys_[static_cast<std::size_t>(position - 1)]));
  }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  // Room for this many entries without growing.
  void Reserve(std::size_t n) {
    keys_.reserve(n);
    entries_.reserve(n);
    index_.reserve(n);
  }

 private:
  // Looks a key up by its text's view, without a copy.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::vector<std::string> keys_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> index_;
};

}  // namespace software
