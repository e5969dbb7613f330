#pragma once
// Writes the software filter: FilterConfig.xml with the include entries first, and the two
// switches of the current user.

#include <filesystem>
#include <string>
#include <vector>

#include "common/software/FilterConfigReader.h"

namespace software {

// The document: the root FilterConfig, an Include element when there is an include entry,
// then an Exclude element when there is an exclude one, each with one FilterString per entry
// in list order. No declaration.
std::string FilterConfigText(const std::vector<FilterEntry>& includes,
                             const std::vector<FilterEntry>& excludes);

// Writes the file whole under a temporary name and renames it over the old one. False with
// the file and the system's text in *error; the old file then stays.
bool WriteFilterConfig(const std::filesystem::path& file, const std::vector<FilterEntry>& includes,
                       const std::vector<FilterEntry>& excludes, std::string* error);

// SoftwareFilter and SoftwareFilterIncludeOnly as 32-bit numbers 1 / 0; the key is made when
// missing. False with the reason when a value could not be written.
bool WriteFilterSwitches(bool on, bool includeOnly, std::string* error);

}  // namespace software
