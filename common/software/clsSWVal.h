#pragma once
// One entry of the software filter: a part of a program name that admits or hides programs.

#include <cstdint>
#include <string>

namespace software {

struct clsSWVal {
  std::string Key;
  std::string Software;  // the pattern, stored unchanged
  std::int32_t count = 0;
  bool Exclude = false;  // true: hides the programs it matches
};

}  // namespace software
