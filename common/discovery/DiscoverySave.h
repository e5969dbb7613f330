#pragma once
// The save of one discovered unit into the units table: find its row (or add one), write every
// field through the discovery write rule, classify its type, stamp identity, date and group,
// and add its message rows. The manager's scan and the discovery program share it; what
// differs between them comes in through SaveOptions and SaveHooks.
//
// A save is one transaction of the database: the units recordset is read again first, so that
// the find sees rows other programs have committed, and a save that meets too many errors
// leaves nothing behind.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dat/UnitRecord.h"
#include "common/text/Locale.h"
#include "common/text/VbDate.h"
#include "platform/jet/Value.h"

namespace jet {
class Database;
class Recordset;
}  // namespace jet

namespace discovery {

// Past this many unexpected errors within one save it is rolled back.
inline constexpr int kMaxSaveErrors = 50;
// Days after which a unit's stored values give way to every discovered value.
inline constexpr int kStaleInventoryDays = 30;

// The scan's values for the current address besides the unit buffer.
struct ScanValues {
  std::string snmpTreeText;       // "" when SNMP did not answer
  std::string snmpCommunityUsed;  // the community that answered, else ""
  bool softwareFromRegistry = false;
};

struct SaveOptions {
  text::Locale locale = text::Locale::kEnUs;
  // Who found the unit, for the new unit's Info message.
  std::string finder = "Lumitax Manager Discovery";
  // The discovery program's save: CPUSpeed and MemoryTotal as the number their text starts
  // with (0 without one), and a stored unit marked inactive made active again.
  bool numericCounts = false;
  bool reactivate = false;
  // The discovery program stamps Datoversjon right after Pixel, so that the age test sees the
  // new date for every column written after it; the manager stamps it after all the columns.
  bool stampDateAfterPixel = false;
};

struct SaveHooks {
  std::function<void()> doEvents;
  // One unexpected error that did not end the save: the engine's number and description.
  std::function<void(int number, const std::string& description)> failure;
  // The group of the import rules for the row being written, or "".
  std::function<std::string(const jet::Recordset& units, bool newUnit)> applyRules;
  std::function<std::string()> newGuid;  // db::NewGUID when unset
  std::function<text::VbDate()> now;     // text::Now when unset
  // The save's progress lines with the log level they need (1 or 2).
  std::function<void(int level, const std::string& line)> progress;
};

enum class SaveOutcome {
  kSaved,
  kNothingToSave,  // no MAC address, name, address, host name or user
  kTooManyErrors,  // over kMaxSaveErrors: rolled back
  kNotStored,      // the transaction could not begin, or the row could not be stored
};

struct [[nodiscard]] SaveResult {
  SaveOutcome outcome = SaveOutcome::kNotStored;
  bool newRow = false;
  int errors = 0;
  std::string uGuid;
  // The last error when not stored.
  int number = 0;
  std::string description;
};

// The field write rule: whether the column takes the discovered value. stored is the row's
// value, lastInventory its Datoversjon text; a date that cannot be read gives no age.
bool TakesValue(bool overwrite, const jet::Value& value, bool refresh, const jet::Value& stored,
                const std::string& lastInventory, text::VbDate now, text::Locale locale);

// The type that the operating system and vendor rules give, in the order they write it (each
// one written in turn through the write rule); empty when none matches.
std::vector<std::string> TypeRuleResults(const dat::UnitRecord& fields);

// The status-message entries of an ErrorMessage text: each ";"-separated part after the first
// with its three "|"-separated pieces (date, level, text). Empty parts and parts of fewer than
// three pieces give none.
struct StatusMessage {
  std::string date, level, text;
};
std::vector<StatusMessage> SplitStatusMessages(std::string_view errorMessage);

// Saves the buffer into units (SELECT * FROM Tabell1 of db) and messages (of Messages). The
// buffer's Datamaskinnavn may change (an empty name becomes the address). units is left on the
// saved row.
SaveResult SaveDiscoveredUnit(jet::Database& db, jet::Recordset& units, jet::Recordset& messages,
                              dat::UnitRecord& fields, const ScanValues& scan,
                              const SaveOptions& options, const SaveHooks& hooks);

}  // namespace discovery
