#pragma once
// The users logged on at a workstation (NetWkstaUserEnum, level 0). This computer answers with
// the users of its login records in their order; any other server answers 53 (not reachable).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace netapi {

// The user names of level 0 into *users; 0, 53 for another server, 124 for another level.
[[nodiscard]] std::uint32_t NetWkstaUserEnum(std::string_view server, std::uint32_t level,
                                             std::vector<std::string>* users);

// Stands in for the enumeration (tests); an empty function restores it.
using WkstaUserSource =
    std::function<std::uint32_t(std::string_view server, std::vector<std::string>* users)>;
void SetWkstaUserSource(WkstaUserSource source);

}  // namespace netapi
