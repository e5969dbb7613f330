#pragma once
// The import-rule engine: the group of the first rule of ImportRules, in ascending Order, that
// a unit's row matches. It does not write the unit; the caller stores a non-empty result in the
// unit's gGUID.

#include <memory>
#include <string>
#include <string_view>

namespace jet {
class Database;
class Recordset;
}  // namespace jet

namespace rules {

// The operators by the number of their string, in the order in which a rule's operator is
// tested against them.
enum RuleOperator : int {
  kStartWith = 1707,
  kEndWith = 1708,
  kContains = 1709,
  kNotContains = 1714,
  kEqual = 1710,
  kLess = 1711,
  kGreater = 1712,
  kNotEqual = 1713,
};
inline constexpr int kOperatorTestOrder[] = {kStartWith, kEndWith, kContains, kNotContains,
                                             kEqual,     kLess,    kGreater,  kNotEqual};

// The character that joins a rule's three parts (U+00A4, byte 0xA4 in the code page).
inline constexpr std::string_view kRuleSeparator = "\xC2\xA4";
inline constexpr const char* kSqlImportRules =
    "SELECT * FROM ImportRules Order by ImportRules.Order";

struct Rule {
  int op = 0;          // one of RuleOperator
  std::string column;  // a column of Tabell1, as stored
  std::string value;
};

// Splits a rule text into operator, column and value; false unless it has exactly three parts
// and its operator is one of the eight numbers.
bool ParseRule(std::string_view ruleText, Rule* rule);

// The operator's test on the column's value as text (columnText) and the rule's value, both
// taken in lower case. "<" and ">" compare as numbers when both texts read as numbers.
bool RuleMatches(int op, std::string_view columnText, std::string_view value);

// Tries the rules of db in ascending Order on the current row (or the row being added or
// edited) of unit; rules marked for new units only are tried when newUnit is true. The gGUID of
// the first match, or "" when none matches or the rules cannot be read. rsImportRules is
// replaced by the rules recordset that was read, left on the matching rule or at its end.
std::string ApplyImportRules(jet::Database& db, std::shared_ptr<jet::Recordset>& rsImportRules,
                             const jet::Recordset& unit, bool newUnit);

// The manager's call: over its open database and its global rsImportRules (db::Db()); "" when
// no database is open.
std::string ApplyImportRules(const jet::Recordset& unit, bool newUnit);

}  // namespace rules
