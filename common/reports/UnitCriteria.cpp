/*
 * Turns the choices of a unit query into one criteria text, or names the part that can't be
 * expressed. Column names taken from conditions are looked up in the table's fields, operators are
 * mapped to fixed signs, and values become either a reprinted number or a quoted literal, so no
 * typed text enters the criteria raw. BuildUnitCriteria joins the parts with And and stops at the
 * first one it must refuse. Its type test is looser than the wanted one, so the rows found must
 * still pass UnitTypeSelected.
 */
#include "common/reports/UnitCriteria.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Workspace.h"

namespace reports {
namespace {

// This caption needs an entry in UnitTypes() like the others, because both users look it up there
// first. The unitType of that entry is then ignored and the empty text used instead.
constexpr int kUnknownType = 1438;

const units::UnitTypeInfo* TypeOfCaption(int caption) {
  for (const units::UnitTypeInfo& t : units::UnitTypes())
    if (t.folderCaption == caption) return &t;
  return nullptr;
}

// Callers build terms from the field returned, so the name in the criteria is spelled as the table
// has it, not as the condition gave it.
const jet::Field* ColumnOf(const std::vector<jet::Field>& columns, const std::string& name) {
  for (const jet::Field& f : columns)
    if (jet::SameName(f.Name(), name)) return &f;
  return nullptr;
}

std::string Bracketed(const jet::Field& f) {
  return "[" + f.Name() + "]";
}

// Null for the four pattern operators. NumberTerm relies on this to refuse them on number columns.
const char* ComparisonOf(int op) {
  switch (op) {
    case kEqual:
      return "=";
    case kLess:
      return "<";
    case kGreater:
      return ">";
    case kNotEqual:
      return "<>";
    default:
      return nullptr;
  }
}

// The operator id of a stored or chosen operator: its number 1707 to 1714, or one of the four
// comparison signs as such (the memory and CPU lists store the sign).
std::optional<int> OperatorId(const std::string& op) {
  // Both "1712" and ">" give 1712. The loop below needs the ids from kEqual to kNotEqual to be
  // consecutive and all known to ComparisonOf, since comparing a string with a null pointer is
  // undefined.
  if (const std::optional<long> n = WholeNumber(op); n && *n >= kStartWith && *n <= kNotContains)
    return static_cast<int>(*n);
  for (int id = kEqual; id <= kNotEqual; ++id)
    if (op == ComparisonOf(id)) return id;
  return std::nullopt;
}

// A term on a number column: only a comparison, only a whole number.
std::optional<std::string> NumberTerm(const jet::Field& f, const std::string& op,
                                      const std::string& value) {
  const std::optional<int> id = OperatorId(op);
  const char* sign = id ? ComparisonOf(*id) : nullptr;
  const std::optional<long> n = WholeNumber(value);
  if (sign == nullptr || !n) return std::nullopt;
  // The number is printed anew from its parsed value, so "+007" enters the criteria as 7.
  return Bracketed(f) + " " + sign + " " + std::to_string(*n);
}

// The pattern operators place "*" around the value: for "dell", starts-with gives dell*, ends-with
// *dell and contains *dell*. The comparison operators leave the value as it is.
std::optional<std::string> TextTerm(const jet::Field& f, const std::string& op,
                                    const std::string& value) {
  const std::optional<int> id = OperatorId(op);
  if (!id) return std::nullopt;
  std::string sign = "Like";
  std::string pattern = value;
  switch (*id) {
    case kStartWith:
      pattern = value + "*";
      break;
    case kEndWith:
      pattern = "*" + value;
      break;
    case kContains:
      pattern = "*" + value + "*";
      break;
    case kNotContains:
      sign = "Not Like";
      pattern = "*" + value + "*";
      break;
    default:
      sign = ComparisonOf(*id);
  }
  return Bracketed(f) + " " + sign + " " + jet::QuoteLiteral(pattern);
}

// The operating-system name as a pattern part: the server and Vista names by their short form.
std::string OsPart(std::string s) {
  // At most one rule takes effect, since none of the short forms contains the text a later rule
  // looks for. "Windows Server 2008 Standard" becomes "2008"; a name that fits no rule stays
  // whole.
  if (s.find("Server 2003") != std::string::npos) s = "Server 2003";
  if (s.find("Server 2008") != std::string::npos) s = "2008";
  if (s.find("Vista") != std::string::npos) s = "Vista";
  return s;
}

}  // namespace

// Parsing into 32 bits keeps the range the same where long is wider: "2147483648" is refused.
std::optional<long> WholeNumber(const std::string& text) {
  std::int32_t n = 0;
  const char* end = text.data() + text.size();
  const char* from = text.data();
  // from_chars takes a leading "-" but no "+", so the plus is stepped over here. "+-3" has to be
  // refused by hand, as the rest would parse as -3; a lone "+" fails below for lack of digits.
  if (from != end && *from == '+' && ++from != end && *from == '-') return std::nullopt;
  const auto [at, ec] = std::from_chars(from, end, n);
  if (from == end || ec != std::errc() || at != end) return std::nullopt;
  return n;
}

BuiltCriteria BuildUnitCriteria(const UnitCriteria& c, const std::vector<jet::Field>& columns) {
  const auto refuse = [](std::string part) { return BuiltCriteria{"", std::move(part)}; };
  const jet::Field* unitType = ColumnOf(columns, "UnitType");
  if (unitType == nullptr) return refuse("UnitType");

  // Types: Null never, case-blind here; the exact test follows per row. "Unknown" is the
  // empty text alone.
  std::string types;
  for (int caption : c.unitTypes) {
    const units::UnitTypeInfo* t = TypeOfCaption(caption);
    if (t == nullptr) return refuse(std::to_string(caption));
    types += (types.empty() ? "" : " Or ") + std::string("[UnitType] = ") +
             jet::QuoteLiteral(caption == kUnknownType ? std::string() : t->unitType);
  }
  std::string where;
  // For a Null, Like and Not Like both yield Null, so this pair takes every row whose UnitType is
  // not Null, the same rule as UnitTypeSelected with no type checked.
  if (c.unitTypes.empty())
    where = "([UnitType] Like '*' Or [UnitType] Not Like '*')";
  else
    where = "(" + types + ")";

  std::string terms;
  for (const UnitCondition& cond : c.conditions) {
    const jet::Field* f = ColumnOf(columns, cond.column);
    if (f == nullptr) return refuse(cond.column);
    std::optional<std::string> term;
    if (f->Type() == jet::kLong)
      term = NumberTerm(*f, cond.op, cond.value);
    else if (f->IsTextual())
      term = TextTerm(*f, cond.op, cond.value);
    // A column that is neither a long nor textual leaves the term unset and is refused here as
    // well.
    if (!term) return refuse(cond.op + " " + cond.value);
    terms += (terms.empty() ? "" : (c.orJoined ? " OR " : " AND ")) + *term;
  }
  // The parentheses keep an OR among the conditions from escaping the type test: types And (A OR
  // B).
  if (!terms.empty()) where += " And (" + terms + ")";
  // ActiveState, OS and gGUID are written as fixed names without a lookup in columns, so the table
  // must have them.
  if (c.excludeInactive) where += " And [ActiveState] <> 0";

  const std::pair<const std::optional<Criterion>*, const char*> numbers[] = {
      {&c.memory, "MemoryTotal"}, {&c.cpu, "CPUSpeed"}};
  for (const auto& [criterion, name] : numbers) {
    // A half-filled criterion counts as not set and is passed over, whereas a complete one that
    // can't be read stops the query. Operator ">" with "512" adds " And [MemoryTotal] > 512".
    if (!*criterion || (*criterion)->op.empty() || (*criterion)->value.empty()) continue;
    const jet::Field* f = ColumnOf(columns, name);
    const std::optional<std::string> term =
        f == nullptr ? std::nullopt : NumberTerm(*f, (*criterion)->op, (*criterion)->value);
    if (!term) return refuse((*criterion)->op + " " + (*criterion)->value);
    where += " And " + *term;
  }
  if (!c.os.empty()) where += " And [OS] Like " + jet::QuoteLiteral("*" + OsPart(c.os) + "*");
  if (c.groupGuid && !c.groupGuid->empty())
    where += " And [gGUID] = " + jet::QuoteLiteral(*c.groupGuid);
  return BuiltCriteria{where, ""};
}

// A Null turns into the empty text here, so "Unknown" has to test for Null separately. Captions
// without an entry are skipped, where BuildUnitCriteria would refuse them.
bool UnitTypeSelected(const UnitCriteria& c, const jet::Value& unitType) {
  if (c.unitTypes.empty()) return !unitType.IsNull();
  const std::string text = unitType.IsNull() ? std::string() : unitType.ToText();
  for (int caption : c.unitTypes) {
    const units::UnitTypeInfo* t = TypeOfCaption(caption);
    if (t == nullptr) continue;
    if (caption == kUnknownType ? !unitType.IsNull() && text.empty() : text == t->unitType)
      return true;
  }
  return false;
}

}  // namespace reports
