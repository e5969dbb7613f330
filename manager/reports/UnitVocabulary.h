#pragma once
// The fixed and stored lists of the unit query window: unit types, the columns and attributes
// of the units table by caption, the operators, operating systems and joiners, and the custom
// values (CustomDef) and custom searches (LUMITAX.INI beside the database) that become columns.

#include <filesystem>
#include <string>
#include <vector>

namespace jet {
class Recordset;
}

namespace reports {

// An entry of the column list: its key as saved reports store it, its text and its tag
// (empty: a unit field by caption; "UserValue"j: a custom search; else a CustomDef ID).
struct VocabularyItem {
  std::string key;
  std::string text;
  std::string tag;
};

// The caption string numbers of the unit types in list order (1438 "Unknown" last).
const std::vector<int>& UnitTypeIds();
// Their captions in the running language; a number without a string is left out.
std::vector<std::string> UnitTypeCaptions();

// x274 first, then every field caption of 201-264 and 276-294 that has a non-empty string.
std::vector<VocabularyItem> FieldColumns();

// The attribute list as the sorted combo shows it: "", then the field captions, string 200
// and the raw column names, ordered without regard to case.
std::vector<std::string> AttributeEntries();

// Sorts as the sorted lists of the windows do: without regard to case, "" first.
void SortEntries(std::vector<std::string>& entries);

std::vector<std::string> ConditionOperators();  // "", "=", "<", ">", "<>", 1707, 1708, 1709, 1714
std::vector<std::string> BoundOperators();      // "", "=", "<", ">"
const std::vector<std::string>& OsEntries();    // "" and the thirteen names
const std::vector<std::string>& Joiners();      // " AND ", " OR "

// The first ten rows of CustomDef: key "x"n by row position, text Value, tag ID; a row with an
// empty Value uses up its number. Nothing when the recordset is not open.
std::vector<VocabularyItem> CustomValueColumns(jet::Recordset* rsCustomDef);

// LUMITAX.INI in the database folder (the name found without regard to case).
std::filesystem::path SettingsFileOf(const std::string& databaseFolder);

// The sections CustomSearch1 to CustomSearch10 that hold a Name: key and tag "UserValue"j.
std::vector<VocabularyItem> CustomSearchColumns(const std::filesystem::path& settingsFile);

}  // namespace reports
