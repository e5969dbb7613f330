#pragma once
// The merge of another inventory database into the open one: groups, units, custom values,
// messages and saved reports, in that order. The source is opened read-only in a workspace of
// its own; the merge is one transaction on the target, so a killed process or a failure of
// the merge as a whole leaves the target as it was. A value the target refuses leaves its
// column as it was, and a row whose write fails is not written: both are told through the
// hooks and counted, and the merge goes on. Units are found through a UnitIndex (that
// follows the rows the merge adds), the other tables through key maps made once, so no step
// reads the target again for each row. The merge window is its shell: progress and yields
// come in as hooks.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/jet/Status.h"

namespace jet {
class Database;
class Workspace;
}  // namespace jet

namespace manager {

enum class MergeStep { kGroups, kUnits, kCustomValues, kMessages, kReports };
inline constexpr int kMergeSteps = 5;

// The source table of each step, in the order the steps run.
const char* MergeTable(MergeStep step);

// The other database, opened read-only.
class MergeSource {
 public:
  MergeSource();
  ~MergeSource();
  MergeSource(const MergeSource&) = delete;
  MergeSource& operator=(const MergeSource&) = delete;

  // Refuses the file that targetPath names too (the open database merged into itself: 3051).
  jet::Status Open(const std::string& path, const std::string& targetPath);
  bool IsOpen() const { return db_ != nullptr; }
  // Whether the step's source table can be read.
  bool HasTable(MergeStep step) const;
  jet::Database* Database() const { return db_.get(); }
  void Close();

 private:
  std::unique_ptr<jet::Workspace> ws_;
  std::unique_ptr<jet::Database> db_;
};

// A value or a row passed over: the table, the source row (from 1), the target field (empty
// for a row not written), the engine's number and text.
struct MergeSkip {
  std::string table;
  long row = 0;
  std::string field;
  int number = 0;
  std::string description;
  std::string Text() const;
};

struct MergeHooks {
  // Before each source row: the step, the row (from 1) and the table's row count.
  std::function<void(MergeStep step, long row, long rows)> progress;
  // A source unit without MAC, name, IP address, host name or user, which is skipped.
  std::function<void(long row)> unitSkipped;
  // A refused value or a row not written.
  std::function<void(const MergeSkip& skip)> skipped;
  // The moment of the merge as Datoversjon holds it.
  std::function<std::string()> now;
};

// Why a merge wrote nothing: the table and source row concerned (row 0: the merge as a whole,
// such as the transaction's begin or commit), the engine's number and text.
struct MergeFailure {
  std::string table;
  long row = 0;
  int number = 0;
  std::string description;
  std::string Text() const;
};

struct MergeResult {
  bool ok = true;
  MergeFailure failure;
  // Rows written per step (added or updated), and source units skipped.
  std::array<long, kMergeSteps> written{};
  long skippedUnits = 0;
  // Values refused (their columns left as they were) and rows whose write failed.
  long skippedValues = 0;
  long skippedRows = 0;
};

// Runs the checked steps (indexed by MergeStep) of source into target in one transaction of
// the target's workspace. When groups are not merged, units keep (or lack) their own gGUID.
MergeResult ImportDatabase(MergeSource& source, jet::Database& target,
                           const std::array<bool, kMergeSteps>& steps, const MergeHooks& hooks);

}  // namespace manager
