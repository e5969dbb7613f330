#include "common/import/UnitIndex.h"

#include <algorithm>

#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"

namespace import {
namespace {

void Read(const jet::Recordset& rs, int index, std::string* text, bool* has) {
  jet::Value v;
  *has = index >= 0 && rs.GetValue(index, &v).ok() && !v.IsNull();
  *text = *has ? v.ToText() : std::string();
}

}  // namespace

void UnitIndex::Rows::insert(std::int64_t b) {
  if (n_ == 0) {
    first_ = b;
    n_ = 1;
    return;
  }
  if (b == first_) return;
  if (b < first_) std::swap(b, first_);
  auto it = std::lower_bound(rest_.begin(), rest_.end(), b);
  if (it != rest_.end() && *it == b) return;
  rest_.insert(it, b);
  ++n_;
}

void UnitIndex::Rows::erase(std::int64_t b) {
  if (n_ == 0) return;
  if (b == first_) {
    if (rest_.empty()) {
      n_ = 0;
      return;
    }
    first_ = rest_.front();
    rest_.erase(rest_.begin());
    --n_;
    return;
  }
  auto it = std::lower_bound(rest_.begin(), rest_.end(), b);
  if (it == rest_.end() || *it != b) return;
  rest_.erase(it);
  --n_;
}

std::string UnitIndex::Key(std::string_view a) {
  return jet::UpperText(a);
}
std::string UnitIndex::Key(std::string_view a, std::string_view b) {
  // A separator that no column value compares equal to across the join.
  return jet::UpperText(a) + '\x1F' + jet::UpperText(b);
}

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

jet::Status UnitIndex::Build(jet::Recordset& units) {
  for (auto& m : maps_) m.clear();
  rows_.clear();
  built_ = false;
  if (const auto count = units.RecordCount(); count > 0) {
    for (auto& m : maps_) m.reserve(static_cast<std::size_t>(count));
    rows_.reserve(static_cast<std::size_t>(count));
    const KeyColumns columns = ColumnsOf(units);
    jet::Status st = units.MoveFirst();
    if (!st.ok()) return st;
    while (!units.Eof()) {
      jet::Bookmark b = 0;
      st = units.GetBookmark(&b);
      if (!st.ok()) return st;
      Put(b, KeysOf(units, columns));
      st = units.MoveNext();
      if (!st.ok()) return st;
    }
  }
  built_ = true;
  return jet::Status();
}

void UnitIndex::Add(Search s, std::string key, std::int64_t bookmark) {
  Map(s).try_emplace(std::move(key)).first->second.insert(bookmark);
}

void UnitIndex::Drop(Search s, const std::string& key, std::int64_t bookmark) {
  auto& m = Map(s);
  auto it = m.find(key);
  if (it == m.end()) return;
  it->second.erase(bookmark);
  if (it->second.empty()) m.erase(it);
}

void UnitIndex::Put(std::int64_t bookmark, UnitKeys keys) {
  Remove(bookmark);
  const UnitKeys& k = rows_[bookmark] = std::move(keys);
  if (k.hasMac) Add(Search::kMac, Key(k.mac), bookmark);
  if (k.hasName) Add(Search::kName, Key(k.name), bookmark);
  if (k.hasIp) Add(Search::kIp, Key(k.ip), bookmark);
  if (k.hasHost) Add(Search::kHost, Key(k.host), bookmark);
  if (k.hasUser) Add(Search::kUser, Key(k.user), bookmark);
  if (k.hasName && k.hasSerial) Add(Search::kNameSerial, Key(k.name, k.serial), bookmark);
  if (k.hasName && k.hasIp) Add(Search::kNameIp, Key(k.name, k.ip), bookmark);
}

void UnitIndex::Remove(std::int64_t bookmark) {
  auto it = rows_.find(bookmark);
  if (it == rows_.end()) return;
  const UnitKeys& k = it->second;
  if (k.hasMac) Drop(Search::kMac, Key(k.mac), bookmark);
  if (k.hasName) Drop(Search::kName, Key(k.name), bookmark);
  if (k.hasIp) Drop(Search::kIp, Key(k.ip), bookmark);
  if (k.hasHost) Drop(Search::kHost, Key(k.host), bookmark);
  if (k.hasUser) Drop(Search::kUser, Key(k.user), bookmark);
  if (k.hasName && k.hasSerial) Drop(Search::kNameSerial, Key(k.name, k.serial), bookmark);
  if (k.hasName && k.hasIp) Drop(Search::kNameIp, Key(k.name, k.ip), bookmark);
  rows_.erase(it);
}

std::int64_t UnitIndex::Find(Search search, std::string_view a, std::string_view b) const {
  const bool pair = search == Search::kNameSerial || search == Search::kNameIp;
  const auto& m = maps_[static_cast<int>(search)];
  auto it = m.find(pair ? Key(a, b) : Key(a));
  if (it == m.end() || it->second.empty()) return -1;
  return it->second.front();
}

}  // namespace import
