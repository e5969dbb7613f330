#pragma once
// The one comparison of version texts: parts at every dot, each read as a whole number from
// its start after blanks (as far as it has digits; none reads as 0), missing parts counting as 0. So
// 5.1.2600.10 is above 5.1.2600.9, and 1.2 equals 1.2.0.

#include <string_view>

namespace software {

// Below zero when a is the lower version, zero when equal, above zero when a is the higher.
int CompareVersions(std::string_view a, std::string_view b);

// Whether version lies within [minVer, maxVer]; an empty bound leaves that side open.
bool VersionInRange(std::string_view version, std::string_view minVer, std::string_view maxVer);

}  // namespace software
