#pragma once
// The program totals: the defined programs of SOFTINFO.INI, and for one of them the units
// whose Software text holds its file with a version inside the program's range.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/software/SoftInfo.h"
#include "common/software/VersionCompare.h"
#include "common/ui/KeyedTree.h"

namespace db {
struct DbState;
}

namespace software {

// The window lists at most this many programs.
inline constexpr std::size_t kSoftTotalLimit = 100;

// The version of every place where progName (up to its first "*") stands in a Software text,
// without regard to case: the field after the third ";" from the place ("" when there is none).
std::vector<std::string_view> FileVersionsAt(std::string_view software, std::string_view progName);

// Whether the Software text carries the program with a version in range at any of its places;
// true for any text when both bounds are empty.
bool SjekkFileVer(std::string_view software, std::string_view progName, std::string_view minVer,
                  std::string_view maxVer);

struct VersionRange {
  std::string minVer;
  std::string maxVer;
};

// The bounds of the first program of exactly that title (case counts); both empty when the
// title is not among the programs.
VersionRange HentFileVer(const SoftInfo& info, const std::string& title);

// The units of the listing: Software Like "*" progName "*" (its wildcards kept), only the
// group's units when groupGUID is not empty, then the version test. An empty progName lists
// nothing. Rows: key, Datamaskinnavn, icon, User, MAC. rsUnits2 holds all units afterwards.
std::vector<ui::ListRow> ProgramTotalUnits(db::DbState& s, const std::string& progName,
                                           const VersionRange& range, const std::string& groupGUID);

}  // namespace software
