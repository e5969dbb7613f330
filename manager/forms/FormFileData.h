#pragma once
// The form files and icons the generator compiled in.

#include <cstddef>
#include <string_view>

namespace forms {

struct FormFileText {
  std::string_view name;
  std::string_view text;
};
struct IconBytes {
  std::string_view key;
  std::string_view png;
};

extern const FormFileText kFormFiles[];
extern const std::size_t kFormFileCount;
extern const IconBytes kIcons[];
extern const std::size_t kIconCount;

}  // namespace forms
