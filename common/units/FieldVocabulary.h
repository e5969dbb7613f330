#pragma once
// The captions under which the manager shows the columns of the units table and the unit-type
// texts, in the language of the user interface, and the way back from a caption to the name.

#include <string>
#include <string_view>

#include "common/strings/StringTables.h"

namespace units {

// The caption of a column name or unit-type text; the name itself when the vocabulary lacks it.
// Names are matched without regard to case, as the database resolves column names.
std::string FieldCaption(std::string_view name);
std::string FieldCaption(std::string_view name, strings::Language language);

// The column name or unit-type text of a caption of the given language (exact match); the
// caption itself when the vocabulary lacks it.
std::string FieldFromCaption(std::string_view caption);
std::string FieldFromCaption(std::string_view caption, strings::Language language);

}  // namespace units
