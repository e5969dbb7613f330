#pragma once
// The identity columns of the units recordset held in memory, so that finding the unit of a
// record does not read the whole table for every file. Keys are the texts as the engine
// compares them (upper-cased); each key knows its rows in recordset order, and the first row
// of a key is the one a search from the first row would find.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/jet/Status.h"

namespace jet {
class Recordset;
}

namespace import {

enum class Search { kMac, kNameSerial, kNameIp, kName, kIp, kHost, kUser };

struct UnitKeys {
  // The stored texts; an absent value (Null) is never found.
  std::string mac, name, serial, ip, host, user;
  bool hasMac = false, hasName = false, hasSerial = false, hasIp = false, hasHost = false,
       hasUser = false;
};

// Where the identity columns lie in the units recordset (-1 when it has none of the name).
struct KeyColumns {
  int mac = -1, name = -1, serial = -1, ip = -1, host = -1, user = -1;
};

class UnitIndex {
 public:
  // Reads every row of the recordset (which is left at its end).
  jet::Status Build(jet::Recordset& units);
  bool Built() const { return built_; }

  // The bookmark of the first row whose columns equal the values, or -1.
  std::int64_t Find(Search search, std::string_view a, std::string_view b = {}) const;
  // The row's keys after it was saved (new or changed), or its removal.
  void Put(std::int64_t bookmark, UnitKeys keys);
  void Remove(std::int64_t bookmark);

  // The keys of the current row of the recordset.
  static UnitKeys KeysOf(const jet::Recordset& units);
  static UnitKeys KeysOf(const jet::Recordset& units, const KeyColumns& columns);
  static KeyColumns ColumnsOf(const jet::Recordset& units);

 private:
  // The rows of one key in ascending order. Nearly every key has one row, kept without an
  // allocation of its own; the rest follow in a sorted vector.
  class Rows {
   public:
    bool empty() const { return n_ == 0; }
    std::int64_t front() const { return first_; }
    void insert(std::int64_t b);
    void erase(std::int64_t b);

   private:
    std::int64_t first_ = 0;
    std::size_t n_ = 0;
    std::vector<std::int64_t> rest_;
  };
  void Add(Search s, std::string key, std::int64_t bookmark);
  void Drop(Search s, const std::string& key, std::int64_t bookmark);
  static std::string Key(std::string_view a);
  static std::string Key(std::string_view a, std::string_view b);
  std::unordered_map<std::string, Rows>& Map(Search s) { return maps_[static_cast<int>(s)]; }

  std::unordered_map<std::string, Rows> maps_[7];
  std::unordered_map<std::int64_t, UnitKeys> rows_;
  bool built_ = false;
};

}  // namespace import
