#pragma once
// The identity columns of the units recordset held in memory, so that finding the unit of a
// record does not read the whole table for every file. Keys are the texts as the engine
// compares them (upper-cased); each key knows its rows in recordset order, and the first row
// of a key is the one a search from the first row would find. A search's table is made at its
// first use: most runs use two or three of the seven.

#include <cstdint>
#include <string>
#include <string_view>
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

// The fields of UnitKeys as bits, for a change of some of them.
enum KeyField : std::uint8_t {
  kKeyMac = 1,
  kKeyName = 2,
  kKeySerial = 4,
  kKeyIp = 8,
  kKeyHost = 16,
  kKeyUser = 32
};

// The text as the engine compares it (upper-cased), as jet::UpperText gives it.
void UpperKey(std::string_view text, std::string* out);
std::string UpperKey(std::string_view text);

// Where the identity columns lie in the units recordset (-1 when it has none of the name).
struct KeyColumns {
  int mac = -1, name = -1, serial = -1, ip = -1, host = -1, user = -1;
};

class UnitIndex {
 public:
  // Reads every row of the recordset (which is left at its end). The rows stand for no known
  // state of the file until SetVersion says which.
  jet::Status Build(jet::Recordset& units);
  bool Built() const { return built_; }
  // The database's change counter (jet::Database::ChangeCounter) that the rows stand for, read
  // before the recordset's keyset was taken; -1 when not known.
  std::int64_t Version() const { return version_; }
  void SetVersion(std::int64_t version) { version_ = version; }
  // Room for that many units, for an index filled by Put; only before the first.
  void Prepare(std::size_t units) {
    if (units_.empty()) Reserve(units);
  }

  // The bookmark of the first row whose columns equal the values, or -1.
  std::int64_t Find(Search search, std::string_view a, std::string_view b = {});
  // The row's keys after it was saved (new or changed), or its removal.
  void Put(std::int64_t bookmark, const UnitKeys& keys);
  // The row's keys after a change of the fields in given (KeyField bits); the others keep what
  // the index holds of the row. False when the keys are the ones held (a change of case only).
  bool Change(std::int64_t bookmark, const UnitKeys& keys, std::uint8_t given);
  void Remove(std::int64_t bookmark);

  // The keys of the current row of the recordset.
  static UnitKeys KeysOf(const jet::Recordset& units);
  static UnitKeys KeysOf(const jet::Recordset& units, const KeyColumns& columns);
  static KeyColumns ColumnsOf(const jet::Recordset& units);

 private:
  // Flat tables: every row's upper-cased texts lie once in one buffer; each search is an
  // open-addressing table of precomputed hashes pointing at groups (one per distinct key).
  static constexpr int kFields = 6;    // mac, name, serial, ip, host, user
  static constexpr int kSearches = 7;  // as Search
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Span {
    std::uint32_t off = 0, len = 0;
  };
  struct Unit {
    std::int64_t bookmark = 0;
    Span text[kFields];
    std::uint32_t group[kSearches];  // kNone where the row has no such key
    std::uint8_t has = 0;            // a bit per field present
    bool live = false;
  };
  // The rows of one key in ascending order; nearly every key has one row, kept inline.
  struct Group {
    Span a, b;
    std::int64_t first = 0;
    std::uint32_t n = 0;
    std::uint32_t rest = kNone;  // into rest_, the rows after the first
  };
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t group = kNone;
  };
  struct Table {
    std::vector<Slot> cells;
    std::uint32_t used = 0;
    bool ready = false;  // made, and kept as rows change
  };
  struct BookmarkSlot {
    std::int64_t bookmark = 0;
    std::uint32_t unit = kNone;
  };

  void Clear();
  void Reserve(std::size_t units);
  Span Store(std::string_view upper);
  std::string_view Text(Span s) const { return std::string_view(text_).substr(s.off, s.len); }
  std::uint32_t GroupFor(int search, std::uint64_t hash, Span a, Span b);
  void Insert(Group& g, std::int64_t b);
  void Erase(Group& g, std::int64_t b);
  std::uint32_t* UnitSlot(std::int64_t bookmark);
  Unit* Held(std::int64_t bookmark);
  void Link(std::uint32_t unit, int search);
  void MakeTable(int search);
  void Unlink(Unit& u);
  void Add(std::int64_t bookmark, const std::string_view (&upper)[kFields], std::uint8_t has);
  void Compact();

  std::string text_;
  std::size_t liveText_ = 0;
  std::vector<Unit> units_;
  std::vector<Group> groups_;
  std::vector<std::vector<std::int64_t>> rest_;
  Table tables_[kSearches];
  std::vector<BookmarkSlot> bookmarks_;
  std::uint32_t bookmarksUsed_ = 0;
  bool built_ = false;
  std::int64_t version_ = -1;
};

}  // namespace import
