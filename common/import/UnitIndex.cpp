/*
 * Keeps the key columns of a units recordset in memory, so that a row's bookmark can be found
 * without searching the recordset. Build reads the rows and hands each to Add, which stores the
 * upper-cased texts in one shared buffer and records the unit under its bookmark. Each kind of
 * search has its own hash table of groups, one group per distinct key, made when that search is
 * first used and kept up to date by Add from then on. Change, Put and Remove carry later edits of
 * rows into the index. Removed units and emptied groups stay in place until Compact or Clear,
 * since positions in the vectors serve as references.
 */
#include "common/import/UnitIndex.h"

#include <algorithm>
#include <functional>

#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"

namespace import {
namespace {

// A negative column index, a failed read and a Null all count as an absent field, which leaves the
// row out of the searches using it.
void Read(const jet::Recordset& rs, int index, std::string* text, bool* has) {
  jet::Value v;
  *has = index >= 0 && rs.GetValue(index, &v).ok() && !v.IsNull();
  *text = *has ? v.ToText() : std::string();
}

// Which fields make each search's key (as Search; -1: a single field).
constexpr int kFirst[] = {0, 1, 1, 1, 3, 4, 5};
// Positions follow the field order mac, name, serial, ip, host, user. Search 1 has first 1 and
// second 2, so its key is name with serial; search 4 has 3 and -1, so ip alone. The order must
// match the arrays in Build and Change.
constexpr int kSecond[] = {-1, 2, 3, -1, -1, -1, -1};

std::uint64_t Hash(std::string_view a) {
  return std::hash<std::string_view>()(a);
}
// The first hash is shifted into the mix, so the result depends on which text comes first. Equal
// hashes are still settled by comparing the texts.
std::uint64_t Hash(std::string_view a, std::string_view b) {
  const std::uint64_t h = Hash(a);
  return h ^ (Hash(b) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}
// The tables pick a cell by the low bits, so the high bits of the product are folded down into
// them.
std::uint64_t Hash(std::int64_t bookmark) {
  const std::uint64_t h = static_cast<std::uint64_t>(bookmark) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

// Smallest power of two, at least 16, that holds n entries at most half full: 20 entries need 40
// cells and get 64. The power of two lets size - 1 act as the mask.
std::size_t Capacity(std::size_t n) {
  std::size_t c = 16;
  while (c < 2 * n) c *= 2;
  return c;
}

}  // namespace

// Plain ASCII, by far the common case, without the round trip through code points.
void UpperKey(std::string_view s, std::string* out) {
  if (std::all_of(s.begin(), s.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out->assign(s);
    for (char& c : *out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
  } else {
    *out = jet::UpperText(s);
  }
}

std::string UpperKey(std::string_view s) {
  std::string out;
  UpperKey(s, &out);
  return out;
}

// Looked up once for a run over many rows; the KeysOf that takes the result then reads by
// position.
KeyColumns UnitIndex::ColumnsOf(const jet::Recordset& units) {
  KeyColumns c;
  c.mac = units.FieldIndex("MAC");
  c.name = units.FieldIndex("Datamaskinnavn");
  c.serial = units.FieldIndex("Serienummer");
  c.ip = units.FieldIndex("IPAdr");
  c.host = units.FieldIndex("IPHost");
  c.user = units.FieldIndex("User");
  return c;
}

UnitKeys UnitIndex::KeysOf(const jet::Recordset& units) {
  return KeysOf(units, ColumnsOf(units));
}

UnitKeys UnitIndex::KeysOf(const jet::Recordset& units, const KeyColumns& c) {
  UnitKeys k;
  Read(units, c.mac, &k.mac, &k.hasMac);
  Read(units, c.name, &k.name, &k.hasName);
  Read(units, c.serial, &k.serial, &k.hasSerial);
  Read(units, c.ip, &k.ip, &k.hasIp);
  Read(units, c.host, &k.host, &k.hasHost);
  Read(units, c.user, &k.user, &k.hasUser);
  return k;
}

void UnitIndex::Clear() {
  text_.clear();
  liveText_ = 0;
  units_.clear();
  groups_.clear();
  rest_.clear();
  for (auto& t : tables_) t = Table();
  bookmarks_.clear();
  bookmarksUsed_ = 0;
}

void UnitIndex::Reserve(std::size_t n) {
  units_.reserve(n);
  text_.reserve(n * 48);
  bookmarks_.assign(Capacity(n), BookmarkSlot());
}

// Spans are offsets, not pointers, so they stay valid when the buffer grows. Views obtained from
// it do not.
UnitIndex::Span UnitIndex::Store(std::string_view upper) {
  Span s{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(upper.size())};
  text_.append(upper);
  return s;
}

// Returns the group of this key, adding an empty one when the key is new. The table grows before
// it would pass half full: with 8 of 16 cells used, the next call makes 32. A free cell therefore
// always remains, and that is what ends the probing. Adding a group can move groups_, so callers
// should keep the number and not a reference.
std::uint32_t UnitIndex::GroupFor(int search, std::uint64_t hash, Span a, Span b) {
  Table& t = tables_[search];
  if (2 * (t.used + 1) > t.cells.size()) {
    std::vector<Slot> old(Capacity(t.used + 1), Slot());
    old.swap(t.cells);
    const std::size_t mask = t.cells.size() - 1;
    for (const Slot& s : old) {
      // Used cells hold distinct keys, so moving them needs no comparison of texts.
      if (s.group == kNone) continue;
      std::size_t i = s.hash & mask;
      while (t.cells[i].group != kNone) i = (i + 1) & mask;
      t.cells[i] = s;
    }
  }
  const std::size_t mask = t.cells.size() - 1;
  const bool pair = kSecond[search] >= 0;
  std::size_t i = hash & mask;
  for (; t.cells[i].group != kNone; i = (i + 1) & mask) {
    if (t.cells[i].hash != hash) continue;
    const Group& g = groups_[t.cells[i].group];
    if (Text(g.a) == Text(a) && (!pair || Text(g.b) == Text(b))) return t.cells[i].group;
  }
  Group g;
  g.a = a;
  g.b = b;
  groups_.push_back(g);
  t.cells[i] = Slot{hash, static_cast<std::uint32_t>(groups_.size() - 1)};
  ++t.used;
  return t.cells[i].group;
}

// Keeps first as the smallest bookmark of the group and the others in ascending order in a list
// made only for a second member. Adding 3 to a group holding 7 makes 3 the first and puts 7 in the
// list. A bookmark already present changes nothing.
void UnitIndex::Insert(Group& g, std::int64_t b) {
  if (g.n == 0) {
    g.first = b;
    g.n = 1;
    return;
  }
  if (b == g.first) return;
  if (b < g.first) std::swap(b, g.first);
  if (g.rest == kNone) {
    g.rest = static_cast<std::uint32_t>(rest_.size());
    rest_.emplace_back();
  }
  auto& rest = rest_[g.rest];
  auto it = std::lower_bound(rest.begin(), rest.end(), b);
  if (it != rest.end() && *it == b) return;
  rest.insert(it, b);
  ++g.n;
}

// When the first goes, the front of the sorted list takes its place. A group that becomes empty
// keeps its cell: freeing it would break the probe chains running through it, and the same key may
// come back.
void UnitIndex::Erase(Group& g, std::int64_t b) {
  if (g.n == 0) return;
  if (b == g.first) {
    if (g.n == 1) {
      g.n = 0;
      return;
    }
    auto& rest = rest_[g.rest];
    g.first = rest.front();
    rest.erase(rest.begin());
    --g.n;
    return;
  }
  if (g.rest == kNone) return;
  auto& rest = rest_[g.rest];
  auto it = std::lower_bound(rest.begin(), rest.end(), b);
  if (it == rest.end() || *it != b) return;
  rest.erase(it);
  --g.n;
}

// Returns the unit number stored for the bookmark, or a new cell still holding kNone. The caller
// must fill a new one at once, because kNone also marks a free cell. The pointer lasts only until
// the table grows.
std::uint32_t* UnitIndex::UnitSlot(std::int64_t bookmark) {
  if (2 * (bookmarksUsed_ + 1) > bookmarks_.size()) {
    std::vector<BookmarkSlot> old(Capacity(bookmarksUsed_ + 1), BookmarkSlot());
    old.swap(bookmarks_);
    const std::size_t mask = bookmarks_.size() - 1;
    for (const BookmarkSlot& s : old) {
      if (s.unit == kNone) continue;
      std::size_t i = Hash(s.bookmark) & mask;
      while (bookmarks_[i].unit != kNone) i = (i + 1) & mask;
      bookmarks_[i] = s;
    }
  }
  const std::size_t mask = bookmarks_.size() - 1;
  std::size_t i = Hash(bookmark) & mask;
  for (; bookmarks_[i].unit != kNone; i = (i + 1) & mask) {
    if (bookmarks_[i].bookmark == bookmark) return &bookmarks_[i].unit;
  }
  bookmarks_[i].bookmark = bookmark;
  ++bookmarksUsed_;
  return &bookmarks_[i].unit;
}

// Takes the unit out of its groups but keeps its bookmark cell and its texts. The texts cannot be
// reclaimed here, as a group's key may be the span of the unit that first created it; only the
// live total goes down. The live check keeps that total from being reduced twice.
void UnitIndex::Unlink(Unit& u) {
  if (!u.live) return;
  for (int s = 0; s < kSearches; ++s) {
    if (u.group[s] != kNone) Erase(groups_[u.group[s]], u.bookmark);
    u.group[s] = kNone;
  }
  for (const Span& t : u.text) liveText_ -= t.len;
  u.live = false;
}

// Also returns units that were removed, so callers that need a current row must check live. The
// empty check matters because the mask of an empty table would be meaningless.
UnitIndex::Unit* UnitIndex::Held(std::int64_t bookmark) {
  if (bookmarks_.empty()) return nullptr;
  const std::size_t mask = bookmarks_.size() - 1;
  for (std::size_t i = Hash(bookmark) & mask; bookmarks_[i].unit != kNone; i = (i + 1) & mask) {
    if (bookmarks_[i].bookmark == bookmark) return &units_[bookmarks_[i].unit];
  }
  return nullptr;
}

// The unit under its key in a made table.
void UnitIndex::Link(std::uint32_t index, int s) {
  Unit& u = units_[index];
  const int fa = kFirst[s], fb = kSecond[s];
  std::uint32_t g = kNone;
  // A unit lacking either half of a pair joins no group: a row with a name but no serial is not
  // found by name and serial.
  if ((u.has >> fa & 1) && (fb < 0 || (u.has >> fb & 1))) {
    const Span a = u.text[fa], b = fb >= 0 ? u.text[fb] : Span();
    g = GroupFor(s, fb >= 0 ? Hash(Text(a), Text(b)) : Hash(Text(a)), a, b);
    Insert(groups_[g], u.bookmark);
  }
  // Remembered so that Unlink can reach the group without hashing the key again.
  units_[index].group[s] = g;
}

void UnitIndex::MakeTable(int s) {
  Table& t = tables_[s];
  std::size_t live = 0;
  for (const Unit& u : units_) live += u.live ? 1 : 0;
  // Even with no live units this gives 16 cells, so a made table can be probed at once.
  t.cells.assign(Capacity(live), Slot());
  t.used = 0;
  groups_.reserve(groups_.size() + live);
  t.ready = true;
  for (std::uint32_t i = 0; i < units_.size(); ++i) {
    if (units_[i].live) Link(i, s);
  }
}

// Adds the row or replaces what is held for its bookmark. The views must not point into text_,
// since storing one field may move the buffer under the next.
void UnitIndex::Add(std::int64_t bookmark, const std::string_view (&upper)[kFields],
                    std::uint8_t has) {
  std::uint32_t* slot = UnitSlot(bookmark);
  if (*slot == kNone) {
    *slot = static_cast<std::uint32_t>(units_.size());
    units_.emplace_back();
  }
  const std::uint32_t index = *slot;
  // Must come before the new texts and groups are set, as it needs the old ones to leave the old
  // groups.
  Unlink(units_[index]);
  Unit& u = units_[index];
  u.bookmark = bookmark;
  u.has = has;
  for (int f = 0; f < kFields; ++f) {
    u.text[f] = (has >> f & 1) ? Store(upper[f]) : Span();
    liveText_ += u.text[f].len;
  }
  for (int s = 0; s < kSearches; ++s) {
    if (tables_[s].ready) {
      Link(index, s);
    } else {
      // MakeTable links this unit later, when the search is first used.
      u.group[s] = kNone;
    }
  }
  u.live = true;
}

void UnitIndex::Compact() {
  // Texts of changed and removed rows pile up; the live rows again, in a buffer of their own.
  std::string text;
  text.swap(text_);
  std::vector<Unit> units;
  units.swap(units_);
  bool ready[kSearches];
  // Clear resets the ready flags, so they are saved first; the tables in use are then made empty
  // and filled by Add.
  for (int s = 0; s < kSearches; ++s) ready[s] = tables_[s].ready;
  Clear();
  std::size_t live = 0;
  for (const Unit& u : units) live += u.live ? 1 : 0;
  Reserve(live);
  for (int s = 0; s < kSearches; ++s) {
    if (ready[s]) MakeTable(s);
  }
  for (const Unit& u : units) {
    if (!u.live) continue;
    std::string_view upper[kFields];
    for (int f = 0; f < kFields; ++f)
      upper[f] = std::string_view(text).substr(u.text[f].off, u.text[f].len);
    Add(u.bookmark, upper, u.has);
  }
}

// Moves the recordset's current row, ending past the last one. The index counts as built only once
// every row has been read, so a failure part-way leaves it marked as not built. An empty recordset
// gives a built, empty index.
jet::Status UnitIndex::Build(jet::Recordset& units) {
  Clear();
  built_ = false;
  version_ = -1;
  if (const auto count = units.RecordCount(); count > 0) {
    Reserve(static_cast<std::size_t>(count));
    const KeyColumns c = ColumnsOf(units);
    const int columns[kFields] = {c.mac, c.name, c.serial, c.ip, c.host, c.user};
    jet::Value v;
    std::string upper[kFields];
    jet::Status st = units.MoveFirst();
    if (!st.ok()) return st;
    while (!units.Eof()) {
      jet::Bookmark b = 0;
      st = units.GetBookmark(&b);
      if (!st.ok()) return st;
      std::uint8_t has = 0;
      std::string_view views[kFields];
      for (int f = 0; f < kFields; ++f) {
        if (columns[f] < 0 || !units.GetValue(columns[f], &v).ok() || v.IsNull()) continue;
        if (v.kind() == jet::Value::Kind::kText) {
          UpperKey(v.AsText(), &upper[f]);
        } else {
          UpperKey(v.ToText(), &upper[f]);
        }
        views[f] = upper[f];
        has |= static_cast<std::uint8_t>(1u << f);
      }
      Add(b, views, has);
      st = units.MoveNext();
      if (!st.ok()) return st;
    }
  }
  built_ = true;
  return jet::Status();
}

void UnitIndex::Put(std::int64_t bookmark, const UnitKeys& keys) {
  Change(bookmark, keys, kKeyMac | kKeyName | kKeySerial | kKeyIp | kKeyHost | kKeyUser);
}

void UnitIndex::Remove(std::int64_t bookmark) {
  if (Unit* u = Held(bookmark)) Unlink(*u);
}

// Fields whose bit is set in given come from keys, and an absent one there clears the field; the
// others keep what the index holds. Giving only the ip of a known unit thus keeps its name, and
// its name-and-ip key moves to the new pair. Returns false when nothing differs after
// upper-casing, so a change of letter case alone stores nothing.
bool UnitIndex::Change(std::int64_t bookmark, const UnitKeys& keys, std::uint8_t given) {
  const std::string* texts[kFields] = {&keys.mac, &keys.name, &keys.serial,
                                       &keys.ip,  &keys.host, &keys.user};
  const bool present[kFields] = {keys.hasMac, keys.hasName, keys.hasSerial,
                                 keys.hasIp,  keys.hasHost, keys.hasUser};
  const Unit* held = Held(bookmark);
  if (held != nullptr && !held->live) held = nullptr;
  std::string upper[kFields];
  std::uint8_t has = 0;
  bool same = held != nullptr;
  for (int f = 0; f < kFields; ++f) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << f);
    if (!(given & bit)) {
      // Copied: the stored texts move when the buffer grows.
      if (held != nullptr && (held->has & bit)) {
        upper[f] = Text(held->text[f]);
        has |= bit;
      }
      continue;
    }
    if (present[f]) {
      UpperKey(*texts[f], &upper[f]);
      has |= bit;
    }
    if (same && ((held->has & bit) != (has & bit) || Text(held->text[f]) != upper[f])) same = false;
  }
  if (same) return false;
  std::string_view views[kFields];
  for (int f = 0; f < kFields; ++f) views[f] = upper[f];
  Add(bookmark, views, has);
  // Compacts when dead text outweighs the live: with 100000 live bytes, once the buffer passes
  // 265536. The fixed part spares small indexes frequent rebuilds. All unit numbers and spans
  // change here, so none may be held across this call.
  if (text_.size() > 65536 + 2 * liveText_) Compact();
  return true;
}

// Returns the smallest bookmark stored under the key, without regard to case, or -1 when there is
// none. The first call for a search makes its table, so looking up can change the index.
std::int64_t UnitIndex::Find(Search search, std::string_view a, std::string_view b) {
  const int s = static_cast<int>(search);
  if (!tables_[s].ready) MakeTable(s);
  const Table& t = tables_[s];
  if (t.cells.empty()) return -1;
  const bool pair = kSecond[s] >= 0;
  thread_local std::string ua, ub;
  UpperKey(a, &ua);
  if (pair) UpperKey(b, &ub);
  const std::uint64_t hash = pair ? Hash(ua, ub) : Hash(ua);
  const std::size_t mask = t.cells.size() - 1;
  for (std::size_t i = hash & mask; t.cells[i].group != kNone; i = (i + 1) & mask) {
    if (t.cells[i].hash != hash) continue;
    const Group& g = groups_[t.cells[i].group];
    // The key was seen before, but all its rows may since have been removed or changed; first is
    // then stale and must not be returned.
    if (Text(g.a) == ua && (!pair || Text(g.b) == ub)) return g.n == 0 ? -1 : g.first;
  }
  return -1;
}

}  // namespace import
