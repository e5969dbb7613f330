#pragma once
// One entry of the software cache: a unit's software text and group, keyed by its ID.

#include <cstdint>
#include <string>

namespace software {

struct clsSWCacheVal {
  std::string Key;  // the unit's ID as decimal text
  std::string Name;
  std::string Value;  // the unit's software text
  std::string gGUID;  // the unit's group
  std::int32_t count = 0;
  bool Exclude = false;
};

}  // namespace software
