#pragma once
// One labelled value as rows of a two-column list: a list text (entries behind a one-character
// separator) gives one row per entry, the caption only on the first.

#include <string>

#include "common/ui/KeyedTree.h"

namespace unitviews {

// A value with no entry once trimmed (subscript out of range).
inline constexpr int kErrNoEntries = 9;

// Adds the rows of caption and value to list (nothing when it is null). An empty separator is
// ";". An empty value (or the separator alone) adds a caption row, or none with onlyWithData;
// a value of blanks adds nothing and returns kErrNoEntries. Returns 0, that, or the list's
// refusal (a key it holds already, an icon it lacks); the rows added before a refusal stay.
int AddMultiValueRows(const std::string& caption, const std::string& value,
                      const std::string& iconKey, std::string separator, ui::KeyedList* list,
                      bool onlyWithData);

}  // namespace unitviews
