#pragma once
// The unit's software list: the program files of its disk scan that match a program definition
// of SOFTINFO.INI within the definition's versions, then its installed programs.

#include <string>

#include "common/ui/KeyedTree.h"
#include "manager/unitviews/UnitRow.h"

namespace unitviews {

// The most program definitions read.
inline constexpr std::size_t kSoftwareDefinitionLimit = 255;

// One file the disk scan recorded: ";" path ";" size ";" date ";" version. start is the
// position (from 1) at which its reading began.
struct ScannedFile {
  std::string path, size, date, version;
  std::size_t start = 1;
};
// The entries of a Software text; a short last entry leaves its missing values empty.
std::vector<ScannedFile> ReadScannedFiles(const std::string& software);

// Fills list from the row; SOFTINFO.INI is looked for in databaseFolder without regard to case.
void FillSoftwareList(ui::KeyedList& list, const UnitRow& row, const std::string& databaseFolder);

}  // namespace unitviews
