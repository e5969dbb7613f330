#pragma once
// One labelled value as rows of a two-column list: a list text (entries behind a one-character
// separator) gives one row per entry, the caption only on the first.

#include <string>

#include "common/ui/KeyedTree.h"

namespace unitviews {

// Adds the rows of caption and value to list (nothing when it is null). An empty separator is
// ";". With onlyWithData an empty value adds no row. Returns 0 or the list's refusal (a key
// it holds already, an icon it lacks); the rows added before a refusal stay.
int AddMultiValueRows(const std::string& caption, const std::string& value,
                      const std::string& iconKey, std::string separator, ui::KeyedList* list,
                      bool onlyWithData);

}  // namespace unitviews
