#pragma once
// Reads the entries of a software filter file (FilterConfig.xml): the children of every element
// named exactly Include or Exclude under the root, in document order.

#include <string>
#include <string_view>
#include <vector>

namespace software {

struct FilterEntry {
  std::string software;
  bool exclude = false;
};

// The entries of the document; false with a description in *error (and no entries) when the
// text is not well-formed XML or has no root element.
bool ReadFilterConfig(std::string_view xml, std::vector<FilterEntry>* entries, std::string* error);

}  // namespace software
