#include "common/rules/ImportRules.h"

#include <charconv>
#include <optional>
#include <vector>

#include "common/db/m_DB.h"
#include "base/text/VbStrings.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"

namespace rules {
namespace {

// A decimal number written plainly: blanks around it, an optional sign, digits with at most
// one point, an optional exponent. Nothing else reads as a number.
bool ReadsAsNumber(std::string_view s, double* out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t start = i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expStart = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j == expStart) return false;
    i = j;
  }
  if (i != s.size()) return false;
  const bool negative = start > 0 && s[0] == '-';
  std::string_view body = s.substr(start);
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return false;
  *out = negative ? -v : v;
  return true;
}

bool IsOperator(int op) {
  for (int o : kOperatorTestOrder) {
    if (o == op) return true;
  }
  return false;
}

// A rule's OnlyNewUnits as a number; Null counts as 0.
long NumberOf(const jet::Value& v) {
  double d = 0;
  return v.ToDouble(&d) ? static_cast<long>(d) : 0;
}

}  // namespace

bool ParseRule(std::string_view ruleText, Rule* rule) {
  const std::vector<std::string> parts = text::Split(ruleText, kRuleSeparator);
  if (parts.size() != 3) return false;
  // The operator is the decimal number of its string, written plainly.
  const std::string& opText = parts[0];
  int op = 0;
  const auto r = std::from_chars(opText.data(), opText.data() + opText.size(), op);
  if (opText.empty() || r.ec != std::errc() || r.ptr != opText.data() + opText.size() ||
      !IsOperator(op)) {
    return false;
  }
  rule->op = op;
  rule->column = parts[1];
  rule->value = parts[2];
  return true;
}

bool RuleMatches(int op, std::string_view columnText, std::string_view value) {
  const std::string c = text::LCase(columnText);
  const std::string v = text::LCase(value);
  const long n = text::Len(v);
  // InStr of an empty text finds nothing, also an empty value.
  const bool found = !c.empty() && text::InStr(c, v) > 0;
  // "<" and ">" on two numbers compare their values (a CPUSpeed of 1000 is above 900); on
  // anything else the texts by character code.
  auto order = [&]() {
    double a = 0, b = 0;
    if (ReadsAsNumber(c, &a) && ReadsAsNumber(v, &b)) return a < b ? -1 : (a > b ? 1 : 0);
    return text::StrComp(c, v);
  };
  for (int candidate : kOperatorTestOrder) {
    if (candidate != op) continue;
    switch (candidate) {
      case kStartWith:
        return text::Left(c, n) == v;
      case kEndWith:
        return text::Right(c, n) == v;
      case kContains:
        return found;
      case kNotContains:
        return !found;
      case kEqual:
        return c == v;
      case kLess:
        return order() < 0;
      case kGreater:
        return order() > 0;
      case kNotEqual:
        return c != v;
    }
  }
  return false;
}

std::string ApplyImportRules(jet::Database& db, std::shared_ptr<jet::Recordset>& rsImportRules,
                             const jet::Recordset& unit, bool newUnit) {
  std::unique_ptr<jet::Recordset> opened;
  if (!db.OpenRecordset(kSqlImportRules, &opened, jet::kOpenDynaset).ok()) return "";
  rsImportRules = std::move(opened);
  jet::Recordset& rules = *rsImportRules;

  // One rule: the group when it matches, nothing when the next rule decides.
  auto tryRule = [&]() -> std::optional<std::string> {
    jet::Value onlyNew, ruleText;
    if (!rules.GetValue("OnlyNewUnits", &onlyNew).ok()) return std::nullopt;
    if (NumberOf(onlyNew) != 0 && !newUnit) return std::nullopt;
    if (!rules.GetValue("Rule", &ruleText).ok() || ruleText.IsNull()) return std::nullopt;
    Rule rule;
    if (!ParseRule(ruleText.ToText(), &rule)) return std::nullopt;
    // A column the units table lacks, or a Null value, never matches.
    if (!db::FieldExists(&unit, rule.column)) return std::nullopt;
    const jet::Value columnValue = db::FieldValue(&unit, rule.column);
    if (columnValue.IsNull()) return std::nullopt;
    if (!RuleMatches(rule.op, columnValue.ToText(), rule.value)) return std::nullopt;
    // A Null group gives "" and ends the search all the same.
    return rules.ValueOrNull("gGUID").ToText();
  };
  while (!rules.Eof()) {
    if (std::optional<std::string> group = tryRule()) return *group;
    if (!rules.MoveNext().ok()) break;
  }
  return "";
}

std::string ApplyImportRules(const jet::Recordset& unit, bool newUnit) {
  db::DbState& state = db::Db();
  if (!state.DB) return "";
  return ApplyImportRules(*state.DB, state.rsImportRules, unit, newUnit);
}

}  // namespace rules
