#pragma once
// The criteria of a unit query turned into one criteria text over Tabell1 for platform/jet:
// columns only those the table has, as quoted names; operators only from the query windows'
// lists; texts only as quoted literals (the engine binds them); numbers only when the whole
// value reads as one. Anything else stops the query before any statement is opened.

#include <optional>
#include <string>
#include <vector>

#include "common/reports/Parameters.h"
#include "platform/jet/Field.h"
#include "platform/jet/Value.h"

namespace reports {

// Operator ids: the string numbers of the operators as the lists show them.
inline constexpr int kStartWith = 1707, kEndWith = 1708, kContains = 1709, kEqual = 1710,
                     kLess = 1711, kGreater = 1712, kNotEqual = 1713, kNotContains = 1714;

// One attribute condition: the column (FieldFromCaption of its caption or the raw name), the
// operator id as stored and the value as typed.
struct UnitCondition {
  std::string column;
  std::string op;
  std::string value;
};

struct UnitCriteria {
  std::vector<int> unitTypes;  // caption string numbers of the checked types (1433 ... 1438)
  std::vector<UnitCondition> conditions;
  bool orJoined = false;  // the joiner " OR " rather than " AND "
  bool excludeInactive = false;
  std::optional<Criterion> memory;  // used when operator and value are both non-empty
  std::optional<Criterion> cpu;
  std::string os;                        // the chosen operating-system name, or empty
  std::optional<std::string> groupGuid;  // the chosen group's gGUID
};

struct BuiltCriteria {
  std::string where;    // the criteria text, empty when refused
  std::string refused;  // the part that could not enter, empty when built
};

// The criteria text over the columns of Tabell1. Unit types are narrowed here without regard
// to case and matched exactly by UnitTypeSelected.
BuiltCriteria BuildUnitCriteria(const UnitCriteria& c, const std::vector<jet::Field>& columns);

// Whether a unit of that stored UnitType belongs to the result: none checked takes every
// type that is not Null; "Unknown" (1438) takes the empty text alone; the other types are
// compared exactly.
bool UnitTypeSelected(const UnitCriteria& c, const jet::Value& unitType);

// A value that reads whole as one 32-bit number ("512", "-3"; not "512 MB", "", "1e3").
std::optional<long> WholeNumber(const std::string& text);

}  // namespace reports
