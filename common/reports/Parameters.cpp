/*
 * Converts report parameters between a single text and a struct. "|" separates the fields, ";" the
 * entries of a list or the two halves of a criterion, and "~" the conditions, whose three parts
 * have a separator of their own. Nothing is escaped when writing, so UnstorableValue has to find
 * no value before WriteParameters is called if the text is to split again where it was joined.
 */
#include "common/reports/Parameters.h"

#include <initializer_list>

#include "base/text/VbStrings.h"

namespace reports {
namespace {

std::vector<std::string> NonEmptyParts(std::string_view text, std::string_view separator) {
  // Splitting an empty field gives one empty part, which would otherwise count as an entry;
  // "a;;b;" gives a and b.
  std::vector<std::string> parts = SplitText(text, separator);
  std::erase(parts, std::string());
  return parts;
}

Criterion ReadCriterion(std::string_view field) {
  const std::vector<std::string> parts = SplitText(field, ";");
  // parts[0] is there even for an empty field, as SplitText returns at least one part.
  return Criterion{parts[0], parts.size() > 1 ? parts[1] : std::string()};
}

bool HoldsAny(std::string_view text, std::initializer_list<std::string_view> separators) {
  for (std::string_view s : separators)
    if (text.find(s) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // The separator must not be empty, or from would never move on.
  for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos;
       from = at + separator.size())
    parts.emplace_back(text.substr(from, at - from));
  parts.emplace_back(text.substr(from));
  return parts;
}

ReportParameters ReadParameters(std::string_view text) {
  const std::vector<std::string> fields = SplitText(text, "|");
  ReportParameters p;
  p.fieldCount = static_cast<int>(fields.size());
  // Fields missing at the end leave their members untouched; an empty text still counts as one
  // field.
  const auto has = [&](std::size_t i) { return i < fields.size(); };
  if (has(0)) p.unitTypes = NonEmptyParts(fields[0], ";");
  if (has(1)) p.columns = NonEmptyParts(fields[1], ";");
  if (has(2)) p.memory = ReadCriterion(fields[2]);
  if (has(3)) p.cpu = ReadCriterion(fields[3]);
  if (has(4)) p.os = fields[4];
  if (has(5)) p.group = fields[5];
  if (has(6) && !fields[6].empty()) {
    for (const std::string& c : SplitText(fields[6], "~")) {
      const std::vector<std::string> parts = SplitText(c, kConditionPartSeparator);
      // A condition without exactly three parts is dropped; the others also keep their raw text.
      if (parts.size() == 3) p.conditions.push_back(Condition{parts[0], parts[1], parts[2], c});
    }
  }
  if (has(7)) p.link = fields[7];
  if (has(8)) p.excludeInactive = fields[8];
  return p;
}

std::string WriteParameters(const ReportParameters& p) {
  const auto criterion = [](const std::optional<Criterion>& c) {
    return c ? c->op + ";" + c->value : std::string(";");
  };
  std::vector<std::string> conditions;
  for (const Condition& c : p.conditions)
    conditions.push_back(text::Join({c.op, c.caption, c.value}, kConditionPartSeparator));
  // All nine fields are written, so an unset one reads back as present but empty.
  return text::Join(
      {text::Join(p.unitTypes, ";"), text::Join(p.columns, ";"), criterion(p.memory),
       criterion(p.cpu), p.os.value_or(""), p.group.value_or(""), text::Join(conditions, "~"),
       p.link.value_or(""), p.excludeInactive.value_or("")},
      "|");
}

std::optional<std::string> UnstorableValue(const ReportParameters& p) {
  const std::initializer_list<std::string_view> list = {"|", ";"};
  for (const std::vector<std::string>* parts : {&p.unitTypes, &p.columns})
    for (const std::string& part : *parts)
      if (HoldsAny(part, list)) return part;
  for (const std::optional<Criterion>* c : {&p.memory, &p.cpu})
    if (*c)
      for (const std::string* part : {&(*c)->op, &(*c)->value})
        if (HoldsAny(*part, list)) return *part;
  // ";" is allowed here because ReadParameters takes these fields whole.
  for (const std::optional<std::string>* text : {&p.os, &p.group, &p.link, &p.excludeInactive})
    if (*text && HoldsAny(**text, {"|"})) return **text;
  for (const Condition& c : p.conditions)
    for (const std::string* part : {&c.op, &c.caption, &c.value})
      if (HoldsAny(*part, {"|", "~", kConditionPartSeparator})) return *part;
  return std::nullopt;
}

}  // namespace reports
