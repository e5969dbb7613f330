#pragma once
// The ten custom values and the note of a unit (one CustomVal row by uGUID), as the unit window
// loads and saves them. A save runs in one transaction and finds the row inside it, so two first
// saves make one row; a value that another writer changed since the load is replaced only when
// the user says so.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/Status.h"

namespace manager {

constexpr int kCustomValueCount = 10;
constexpr int kNoteField = kCustomValueCount;  // the note in a list of field numbers

struct CustomValues {
  bool found = false;                                 // the unit has a row
  std::array<std::string, kCustomValueCount> values;  // Null reads as ""
  std::string note;                                   // CustomInfo's RTF text
};

// Reads the unit's row; a unit without one gives found false and empty texts.
jet::Status LoadCustomValues(jet::Database& db, const std::string& uGUID, CustomValues* out);

struct CustomEdits {
  std::array<bool, kCustomValueCount> changed{};
  std::array<std::string, kCustomValueCount> values;
  bool noteChanged = false;
  std::string note;
};

enum class SaveResult {
  kSaved,
  kReloaded,  // the user kept the stored values; *stored holds them
  kFailed,    // nothing written; the status says why
};

// Asked once when changed fields differ from what was loaded: the field numbers (0 to 9, and
// kNoteField) and the stored row. True replaces them, false keeps the stored ones.
using ConflictQuestion =
    std::function<bool(const std::vector<int>& fields, const CustomValues& stored)>;

// Writes the changed values, and the note when it changed or the row is new.
SaveResult SaveCustomValues(jet::Database& db, const std::string& uGUID, const CustomValues& loaded,
                            const CustomEdits& edits, const ConflictQuestion& ask,
                            CustomValues* stored, jet::Status* status);

// The column of value i: "CustomValue" and the index.
std::string CustomValueColumn(int index);

}  // namespace manager
