/*
 * Turns the units' software texts into a sorted list of distinct programs and writes the query
 * that finds the units of one program. ForEachProgram splits a text into names and serves both the
 * counting scan and BuildSoftwareIndex; FilterShows then decides which names reach the list. A
 * scan may let window messages run, and these may start another fill on the same Catalogue. The
 * shared generation_ counter tells the earlier scan that it has been overtaken. Rows are gathered
 * apart from the list, which changes only when a fill completes.
 */
#include "manager/software/m_Software.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>

#include "base/text/VbStrings.h"

namespace software {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool CaselessLess(const std::string& a, const std::string& b) {
  // Compares folded copies, so names that differ only in case count as equal in the sort.
  return text::UCase(a) < text::UCase(b);
}

// The scan's clock: yields when the interval has passed and tells whether it was superseded.
struct Yielder {
  CatalogueEnv& env;
  // A reference to the catalogue's live counter, while mine is the value this scan drew at its
  // start.
  const std::uint64_t& generation;
  std::uint64_t mine;
  std::chrono::steady_clock::time_point last;
  bool Superseded() {
    // Without doEvents no other fill can get in between, and the clock is not asked.
    if (!env.doEvents) return false;
    const auto t = env.now();
    if (t - last < env.yieldEvery) return false;
    env.doEvents();
    // Read again, so that time spent in the messages does not count towards the next interval.
    last = env.now();
    return generation != mine;
  }
};

}  // namespace

std::vector<UnitSoftware> SnapshotCache(const clsSWCache& cache) {
  std::vector<UnitSoftware> units;
  units.reserve(static_cast<std::size_t>(cache.count()));
  for (const auto& entry : cache) {
    units.push_back({entry->Key, entry->gGUID, entry->Value});
  }
  return units;
}

void ForEachProgram(std::string_view text, const std::function<void(std::string_view)>& program) {
  if (text.empty()) return;
  // Only one leading separator is dropped, and before the trim, so a space after it goes too.
  if (text.front() == ';') text.remove_prefix(1);
  text = Trim(text);
  // Views into text, valid for the length of the call; names that differ in case are different
  // names.
  std::unordered_set<std::string_view> seen;
  std::size_t start = 0;
  // With <= a text that ends in ";" yields a last, empty name, which the list filling drops.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = text.substr(start, end - start);
    start = end + 1;
    const std::size_t bar = entry.find('|');
    const std::string_view name = entry.substr(0, bar);
    // The name is noted before the update test, so of several entries with one name the first
    // alone decides whether it counts.
    if (!seen.insert(name).second) continue;
    // DisplayName|DisplayVersion|InstallLocation|Publisher|ParentDisplayName|ReleaseType
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
      const std::size_t next = entry.find('|', at);
      parts.push_back(entry.substr(at, next == std::string_view::npos ? next : next - at));
      if (next == std::string_view::npos) break;
      at = next + 1;
    }
    // "Fix|1|||App|" has six parts with the fifth filled and is passed over; "App|1||||" has both
    // empty and counts, as does an entry with any other number of parts.
    if (parts.size() == 6 && (!parts[4].empty() || !parts[5].empty())) continue;
    program(name);
  }
}

bool FilterShows(const SoftwareFilterState& filter, std::string_view name) {
  if (!filter.SWFilterOn) return true;
  // With include-only on, a name that no entry matches stays hidden; with it off, such a name is
  // shown.
  bool excluded = filter.SWFilterIncludeOnly;
  const std::string upper = text::UCase(std::string(name));
  // No early exit, since a later match overrules an earlier one: "alpha" excluded and then "alpha
  // beta" not excluded shows "Alpha Beta 2" but hides "Alpha 2".
  for (const auto& entry : filter.SWFilter) {
    if (upper.find(text::UCase(entry->Software)) != std::string::npos) excluded = entry->Exclude;
  }
  return !excluded;
}

FillResult Catalogue::FillDistinctSoftwareList(ui::KeyedList& list, bool indexMode,
                                               const std::string& groupGUID,
                                               const std::vector<UnitSoftware>& units,
                                               SoftwareFilterState& filter, CatalogueEnv& env,
                                               std::string* selected) {
  // Drawn in both modes, so filling from the index also overtakes a scan that is yielding.
  const std::uint64_t mine = ++generation_;
  if (env.setBusy) env.setBusy(true);
  std::vector<ui::ListRow> rows;
  if (indexMode) {
    for (const std::string& name : index_.names) {
      if (!name.empty() && FilterShows(filter, name)) rows.push_back({name, name, "software", {}});
    }
  } else {
    // Done for the full scan only; index mode uses the filter as it was passed in.
    if (reloadFilter) reloadFilter(filter);
    // Memory grows with the distinct names only: one count per name.
    std::unordered_map<std::string, std::size_t> at;
    std::vector<std::pair<std::string, long>> counts;
    Yielder yielder{env, generation_, mine, env.now ? env.now() : std::chrono::steady_clock::now()};
    for (const UnitSoftware& unit : units) {
      // Leaves without touching the list or setBusy: the later fill ran inside doEvents and made
      // its own calls.
      if (yielder.Superseded()) return FillResult::kSuperseded;
      if (!unit.regSoftware) continue;
      // A unit without a gGUID reads as "" and so belongs to no group.
      if (!groupGUID.empty() && unit.gGUID.value_or("") != groupGUID) continue;
      ForEachProgram(*unit.regSoftware, [&](std::string_view name) {
        // counts.size() is the place the new pair is about to take. As ForEachProgram gives a name
        // once per unit, the number is one of units, not of entries.
        auto [it, added] = at.try_emplace(std::string(name), counts.size());
        if (added) {
          counts.emplace_back(it->first, 1);
        } else {
          ++counts[it->second].second;
        }
      });
    }
    for (const auto& [name, count] : counts) {
      // Filtered after counting, so the filter runs once for each distinct name.
      if (!name.empty() && FilterShows(filter, name)) {
        rows.push_back({name, name, "software", {std::to_string(count)}});
      }
    }
  }
  // Stable, so names equal but for case stay in first-seen order.
  std::stable_sort(rows.begin(), rows.end(), [](const ui::ListRow& a, const ui::ListRow& b) {
    return CaselessLess(a.text, b.text);
  });
  list.Clear();
  for (const ui::ListRow& row : rows) list.AddRow(row);  // a taken key is skipped
  if (selected != nullptr) *selected = rows.empty() ? std::string() : rows.front().key;
  if (env.setBusy) env.setBusy(false);
  return FillResult::kFilled;
}

void Catalogue::BuildSoftwareIndex(const std::vector<UnitSoftware>& units) {
  SoftwareIndex index;
  // Set even when the units give no names, which tells an empty index from one never built.
  index.built = true;
  std::unordered_set<std::string> known;
  for (const UnitSoftware& unit : units) {
    if (!unit.regSoftware) continue;
    ForEachProgram(*unit.regSoftware, [&](std::string_view name) {
      if (known.emplace(name).second) index.names.emplace_back(name);
    });
  }
  // Replaced in one step, once all the names are gathered.
  index_ = std::move(index);
}

std::string LikeEscape(std::string_view name) {
  std::string out;
  for (char c : name) {
    // A wildcard in brackets stands for itself: "C#" becomes "C[#]".
    if (c == '*' || c == '?' || c == '#' || c == '[') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::string SqlText(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    // The quote is doubled, so "it's" becomes 'it''s' and cannot end the literal early.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string HentDataSql(std::string_view program, std::string_view groupGUID) {
  // Only the name is escaped; the stars added below must stay wildcards. For App the patterns are
  // "*;App;*", "*;App|*" and "*;App".
  const std::string e = LikeEscape(program);
  std::string where = "(Tabell1.RegSoftware Like " + SqlText("*;" + e + ";*") +
                      " Or Tabell1.RegSoftware Like " + SqlText("*;" + e + "|*") +
                      " Or Tabell1.RegSoftware Like " + SqlText("*;" + e) + ")";
  // The alternatives stand in brackets because And binds tighter than Or; without them the group
  // would limit only the first.
  if (!groupGUID.empty()) where = "gGUID=" + SqlText(groupGUID) + " And " + where;
  return "Select * From Tabell1 Where " + where;
}

std::optional<std::int32_t> UnitIdFromKey(std::string_view key) {
  const std::size_t at = key.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::int32_t id = 0;
  const char* first = key.data();
  const char* last = key.data() + at;
  const auto [ptr, ec] = std::from_chars(first, last, id);
  // The number must fill the whole part before the "@": "12x@dbID" and "@dbID" give nothing, while
  // a negative number passes.
  if (ec != std::errc() || ptr != last || id == 0) return std::nullopt;
  return id;
}

}  // namespace software
