#pragma once
// The import of one DAT file into the units and messages recordsets, shared by the manager's
// import and the import server: read the record (and its SOI companion), find or add the unit,
// write its row, let the import rules choose its group, store its messages, delete the files.
// The callers differ in the companion's record length, their progress lines and what they do
// with a failed step; those come in as hooks.
//
// Both files are read whole before the database is touched, and deleted only once the unit row
// and its message rows are committed: a damaged file, or one whose row cannot be stored, stays
// for the next run. Each is deleted only while it is still the file that was read (the same
// inode, size and time): a newer delivery under the same name stays for the next run.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/jet/Value.h"

namespace dat {
class Variant;
}

namespace jet {
class Database;
class Recordset;
class Transaction;
}  // namespace jet

namespace import {

// A record member as a column value: Empty and Null give Null.
jet::Value ValueOfVariant(const dat::Variant& v);

class UnitIndex;
class Removals;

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
  // Names the file whose steps follow: before a file's import, again before its deletion once
  // its batch is committed, and, when that deletion failed, before those failures are told,
  // so a caller can count failures per file.
  std::function<void(const std::filesystem::path& dat)> forFile;
  // The database of the two recordsets. A batch of files is one transaction of it and each
  // file a savepoint inside, so a failure part-way leaves nothing of that file behind.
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

struct [[nodiscard]] ImportResult {
  ImportOutcome outcome = ImportOutcome::kKept;
  bool newUnit = false;
  std::filesystem::path dat;  // the DAT file imported
  // When kept: the number and description of the failure and the file concerned.
  int number = 0;
  std::string description;
  std::filesystem::path file;
};

// How long one batch holds the database's write lock: it ends after this many files or this
// time, whichever comes first; the figures are in docs/architecture.md.
struct BatchBounds {
  std::size_t files = 200;
  std::chrono::milliseconds time{150};
  // Between a commit and the next batch's begin, so that a writer waiting for the lock (which
  // looks every few milliseconds) gets it.
  std::chrono::milliseconds handover{10};
};

// The files of one run stored in batches. Each file is told once its outcome is final, on the
// caller's thread and in the order of the outcomes: a file that fails rolls back its own
// savepoint and is told kept at once; a stored file is deleted only after its batch's commit
// returned, on a few threads of the batch's own while the next files are read, and told once
// it is gone (before any later file is told, and by Finish at the latest); when the commit
// fails, every file of the batch is told kept with the commit's error. When the batch cannot begin (another holds the
// write lock past the wait), the files up to the batch's bound are told kept without another
// wait. The index, when given and built, stands for searching the units recordset and follows
// the rows stored.
class ImportBatch {
 public:
  using Done = std::function<void(const ImportResult&)>;
  ImportBatch(jet::Recordset& units, jet::Recordset& messages, UnitIndex* index,
              const ImportHooks& hooks, Done done, BatchBounds bounds = {});
  ~ImportBatch();
  ImportBatch(const ImportBatch&) = delete;
  ImportBatch& operator=(const ImportBatch&) = delete;

  void Add(const std::filesystem::path& path);
  // Commits the open batch and deletes its files.
  void Finish();

  struct Pending;
  struct Columns;

 private:
  bool Open(ImportResult* refused);
  void Commit();
  // Waits for the removals of the last committed batch and tells its files.
  void Settle();
  void Tell(const ImportResult& r);
  jet::Recordset& units_;
  jet::Recordset& messages_;
  UnitIndex* index_;
  const ImportHooks& hooks_;
  Done done_;
  BatchBounds bounds_;
  std::unique_ptr<Columns> columns_;
  std::unique_ptr<jet::Transaction> transaction_;
  std::vector<Pending> pending_;
  std::size_t count_ = 0;  // files of the open (or refused) batch
  std::chrono::steady_clock::time_point began_;
  std::chrono::steady_clock::time_point committed_;
  bool hasCommitted_ = false;
  // The file's change counter when the units recordset was last read by the batch (-1 before:
  // a keyset taken before the batch may miss rows other programs have committed since).
  std::int64_t seenVersion_ = -1;
  ImportResult refused_;  // why the batch could not begin, while count_ runs to the bound
  bool refusing_ = false;
  std::unique_ptr<Removals> removals_;
  std::vector<ImportResult> removing_;  // the files of the removals running, in their order
  std::filesystem::path current_;       // the file of the last Add
};

// Imports the one DAT file at path, in a batch of its own.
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
