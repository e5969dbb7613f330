#pragma once
// The import of one DAT file into the units and messages recordsets, shared by the manager's
// import and the import server: read the record (and its SOI companion), find or add the unit,
// write its row, let the import rules choose its group, store its messages, delete the files.
// The callers differ in the companion's record length, their progress lines and what they do
// with a failed step; those come in as hooks.
//
// Both files are read whole before the database is touched, and deleted only once the unit row
// and its message rows are stored: a damaged file, or one whose row cannot be stored, stays
// for the next run.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

namespace jet {
class Database;
class Recordset;
}

namespace import {

class UnitIndex;

struct ImportHooks {
  std::size_t soiRecordLength = 0;
  // The import server stores the serial number in its decrypted form once the name-and-serial
  // search has used it; the manager stores it as read.
  bool decryptSerial = false;
  // "NewRecord", "EditRecord - " + MAC, "SOIfile - " + path.
  std::function<void(const std::string& line)> progress;
  // A failed step that counts: the engine's (or the runtime's) number and description. The
  // required-field error 3314 and the runtime's 458 are passed over without a call.
  std::function<void(int number, const std::string& description)> failure;
  std::function<std::string(const std::string& mac)> vendorOf;
  // The group of the import rules for the row being written, or "".
  std::function<std::string(const jet::Recordset& units, bool newUnit)> applyRules;
  std::function<void()> doEvents;
  // The database of the two recordsets: when given, one file's unit row and message rows are
  // stored in one transaction, so a failure part-way leaves nothing of that file behind.
  jet::Database* database = nullptr;
  // The companion of a DAT file; FindCompanion when not set. A run over a whole folder passes
  // a CompanionIndex, so that no file's import lists the folder again.
  std::function<std::filesystem::path(const std::filesystem::path& datPath)> companionOf;
};

enum class ImportOutcome {
  kImported,    // row and messages stored, files deleted (or their deletion reported)
  kNoIdentity,  // nothing to match on: nothing stored, files deleted
  kKept,        // nothing or not all stored: the files stay; error says why
};

struct ImportResult {
  ImportOutcome outcome = ImportOutcome::kKept;
  bool newUnit = false;
  // When kept: the number and description of the failure and the file concerned.
  int number = 0;
  std::string description;
  std::filesystem::path file;
};

// Imports the DAT file at path. The index, when given and built, stands for searching the
// units recordset and is kept up to date with the rows written.
ImportResult ImportUnitFile(const std::filesystem::path& path, jet::Recordset& units,
                            jet::Recordset& messages, UnitIndex* index, const ImportHooks& hooks);

// The SOI companion of a DAT file as it lies in the folder (found without regard to case);
// empty when there is none.
std::filesystem::path FindCompanion(const std::filesystem::path& datPath);

// The SOI files of one folder, listed once: the companion of each DAT file of a run is its
// exact name when that exists, else the listed file of the same name in other letters.
class CompanionIndex {
 public:
  explicit CompanionIndex(const std::filesystem::path& folder);
  std::filesystem::path Find(const std::filesystem::path& datPath) const;

 private:
  std::filesystem::path folder_;
  std::unordered_map<std::string, std::string> names_;  // upper-cased name -> name
};

// The runtime's error number and text for a failed file removal (errno).
int RemoveErrorNumber(int err);
std::string RemoveErrorText(int number);

}  // namespace import
