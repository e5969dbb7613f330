#pragma once
// The custom-search page's editing: adding the search the boxes describe, removing one, and
// loading one back into the boxes. The list is the dialog's; nothing here touches a file.

#include <optional>
#include <string>
#include <vector>

#include "common/text/CustomSearchValue.h"
#include "manager/options/OptionsState.h"

namespace options {

// The edit boxes of the three kinds and the name.
struct SearchBoxes {
  int kind = 0;            // Combo3: 0 INI file, 1 registry, 2 environment
  std::string iniFile;     // Text4(0)
  std::string iniSection;  // Text5(0)
  std::string iniKey;      // Text6(0)
  std::string hive;        // Combo2
  std::string regKey;      // Text5(1)
  std::string regValue;    // Text6(1)
  std::string variable;    // Text4(2)
  std::string name;        // Text7
};

// Why an addition was refused.
enum class AddRefusal { kNone, kListFull, kEmptyBox, kDuplicate };

// The message of a refusal: string 1039 for the full list, else the fixed texts.
inline constexpr const char* kFillAllBoxes = "Fyll inn alle tekstbokser.";
inline constexpr const char* kAlreadyThere = "Denne eksissterer fra før.";

// The value text the boxes of their kind describe; nothing when one of them (or the name) is
// empty.
std::optional<std::string> ValueOfBoxes(const SearchBoxes& boxes);

// Appends the search unless the list holds ten, a box is empty or its value text is there.
AddRefusal AddSearch(std::vector<CustomSearch>& list, const SearchBoxes& boxes);

// Splits a value text into the boxes of each kind whose marker (";INI", ";REG", ";ENV") it
// holds anywhere, in that order, and selects the last such kind; the name is set too. False
// when it holds none of them.
bool LoadSearchIntoBoxes(const CustomSearch& search, SearchBoxes& boxes);

}  // namespace options
