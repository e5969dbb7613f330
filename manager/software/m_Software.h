#pragma once
// The catalogue of distinct installed programs: the units' software texts turned into one
// list of programs with the number of units that have each, the index of all names kept
// from the last rebuild of the unit tree, the filter test, and the unit query of one program.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/software/SoftwareFilter.h"
#include "common/software/clsSWCache.h"
#include "common/ui/KeyedTree.h"

namespace software {

// One unit as a source gives it: the cache's Key, Value and gGUID, or the recordset's ID,
// RegSoftware and gGUID (null when the column is).
struct UnitSoftware {
  std::string key;
  std::optional<std::string> gGUID;
  std::optional<std::string> regSoftware;
};

// The cache's entries as they stand now; the scan walks this copy, so a refill of the cache
// during a yield changes nothing under it.
std::vector<UnitSoftware> SnapshotCache(const clsSWCache& cache);

// Calls program(name) for each program of one unit's text that counts: every name once per
// unit, an update (six parts, the fifth or sixth not empty) not at all.
void ForEachProgram(std::string_view text, const std::function<void(std::string_view)>& program);

// True when the filter lets the name through: the last entry whose text the name holds
// (without regard to case) decides, starting from the include-only switch.
bool FilterShows(const SoftwareFilterState& filter, std::string_view name);

// The program names of every unit in first-seen order, kept in the manager's state.
struct SoftwareIndex {
  bool built = false;
  std::vector<std::string> names;
};

struct CatalogueEnv {
  // Lets pending window messages run; called at most every yieldEvery while a scan runs.
  std::function<void()> doEvents;
  std::chrono::milliseconds yieldEvery{100};
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
  // The hourglass while a scan runs.
  std::function<void(bool busy)> setBusy;
};

enum class FillResult { kFilled, kSuperseded };

// The manager's catalogue: one at a time per list; a fill asked for while another one yields
// supersedes it, and the earlier one ends without touching its list.
class Catalogue {
 public:
  // The full scan (indexMode false, counts in the second column, only units of the group when
  // groupGUID is not empty) or the names of the index (indexMode true). The rows go into the
  // list sorted by name without regard to case; selected, if given, gets the first key.
  FillResult FillDistinctSoftwareList(ui::KeyedList& list, bool indexMode,
                                      const std::string& groupGUID,
                                      const std::vector<UnitSoftware>& units,
                                      SoftwareFilterState& filter, CatalogueEnv& env,
                                      std::string* selected = nullptr);
  // Replaces the index with every program name of the units, unfiltered.
  void BuildSoftwareIndex(const std::vector<UnitSoftware>& units);

  const SoftwareIndex& Index() const { return index_; }
  // Reloads the filter before a full scan; tests put a fixed filter in place.
  std::function<void(SoftwareFilterState&)> reloadFilter = [](SoftwareFilterState& f) {
    LoadSoftwareFilter(f);
  };

 private:
  SoftwareIndex index_;
  std::uint64_t generation_ = 0;
};

// The units query of one program: a name matches only itself (the wildcards * ? # [ escaped),
// as an entry followed by another one, as the display name of an entry, or as the last entry;
// with a group, only that group's units. The texts are SQL literals with ' doubled.
std::string LikeEscape(std::string_view name);
std::string SqlText(std::string_view value);
std::string HentDataSql(std::string_view program, std::string_view groupGUID);

// The number of a list key ("40000@dbID" gives 40000); nothing for a key without "@", "0" or
// a number that does not fit 32 bits.
std::optional<std::int32_t> UnitIdFromKey(std::string_view key);

}  // namespace software
