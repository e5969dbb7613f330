#pragma once
// The ten custom values and the note of a unit (one CustomVal row by uGUID), as the unit window
// loads and saves them. A save runs in one transaction and finds the row inside it, so two first
// saves make one row.

#include <array>
#include <optional>
#include <string>

#include "platform/jet/Database.h"
#include "platform/jet/Status.h"

namespace manager {

constexpr int kCustomValueCount = 10;

struct CustomValues {
  bool found = false;  // the unit has a row
  // None where the column holds no value (Null): the box keeps what it shows.
  std::array<std::optional<std::string>, kCustomValueCount> values;
  std::optional<std::string> note;  // CustomInfo's RTF text
};

// Reads the unit's row; a unit without one gives found false and no values.
jet::Status LoadCustomValues(jet::Database& db, const std::string& uGUID, CustomValues* out);

struct CustomEdits {
  std::array<bool, kCustomValueCount> changed{};
  std::array<std::string, kCustomValueCount> values;
  // Written on every save; none leaves the stored note alone (one the box cannot hold whole).
  std::optional<std::string> note;
};

// Writes the changed values and the note, adding the row when the unit has none.
jet::Status SaveCustomValues(jet::Database& db, const std::string& uGUID,
                             const CustomEdits& edits);

// The column of value i: "CustomValue" and the index.
std::string CustomValueColumn(int index);

}  // namespace manager
