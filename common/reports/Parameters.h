#pragma once
// The criteria of a saved report (Reports.Parameters): fields at "|", lists at ";", a
// criterion as operator ";" value, conditions at "~" and their three parts at "¤". The query
// windows write it and the navigation tree reads it back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

inline constexpr std::string_view kConditionPartSeparator = "\xC2\xA4";  // "¤" (U+00A4)

// Operator and value of the memory or CPU criterion; value "" when the field has no ";".
struct Criterion {
  std::string op;
  std::string value;
};

// One attribute condition: the operator's string number, the caption's string number (or the
// caption itself) and the value. text is the condition as stored.
struct Condition {
  std::string op;
  std::string caption;
  std::string value;
  std::string text;
};

struct ReportParameters {
  int fieldCount = 0;                  // fields of the text; the reader fills only those there
  std::vector<std::string> unitTypes;  // 0: string numbers of the type captions
  std::vector<std::string> columns;    // 1: item keys of the columns to show
  std::optional<Criterion> memory;     // 2
  std::optional<Criterion> cpu;        // 3
  std::optional<std::string> os;       // 4
  std::optional<std::string> group;    // 5: a gGUID
  std::vector<Condition> conditions;   // 6: only those of exactly three parts
  std::optional<std::string> link;     // 7: the text of the link combo
  std::optional<std::string> excludeInactive;  // 8: "1" or "0" as stored
};

// Splits at every occurrence of the separator; an empty text gives one empty part.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// Reads whatever the text holds: a field that is missing stays unset, list parts that are
// empty are left out, field 6 is read only when not empty. Never fails.
ReportParameters ReadParameters(std::string_view text);

// The nine fields as the query windows store them; a criterion, text or flag left unset is
// written empty (a criterion as a lone ";"), a condition from its three parts.
std::string WriteParameters(const ReportParameters& p);

// The format has no escapes: the first value that holds a separator of its place ("|" anywhere,
// ";" in a list part or criterion, "~" or "¤" in a condition part), or nothing when every value
// would be read back as written.
std::optional<std::string> UnstorableValue(const ReportParameters& p);

}  // namespace reports
