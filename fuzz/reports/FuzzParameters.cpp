// Saved-report criteria into the reader: every field it reports must be one the text holds,
// every condition three parts that join back to its stored text. What was read is storable,
// and written and read again it gives the same criteria and the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/reports/Parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const reports::ReportParameters p = reports::ReadParameters(text);
  if (p.fieldCount < 1) std::abort();
  if (p.excludeInactive && p.fieldCount < 9) std::abort();
  if (p.link && p.fieldCount < 8) std::abort();
  if (!p.conditions.empty() && p.fieldCount < 7) std::abort();
  const std::string sep(reports::kConditionPartSeparator);
  for (const reports::Condition& c : p.conditions) {
    if (c.op + sep + c.caption + sep + c.value != c.text) std::abort();
    if (text.find(c.text) == std::string::npos) std::abort();
  }
  for (const std::string& part : p.unitTypes)
    if (part.empty() || part.find('|') != std::string::npos) std::abort();
  if (reports::UnstorableValue(p)) std::abort();
  reports::ReportParameters full = p;
  if (!full.memory) full.memory = reports::Criterion{};
  if (!full.cpu) full.cpu = reports::Criterion{};
  for (std::optional<std::string>* t : {&full.os, &full.group, &full.link, &full.excludeInactive})
    if (!*t) *t = std::string();
  const std::string written = reports::WriteParameters(p);
  const reports::ReportParameters q = reports::ReadParameters(written);
  const auto same = [](const reports::ReportParameters& a, const reports::ReportParameters& b) {
    if (a.unitTypes != b.unitTypes || a.columns != b.columns || a.os != b.os ||
        a.group != b.group || a.link != b.link || a.excludeInactive != b.excludeInactive ||
        a.memory->op != b.memory->op || a.memory->value != b.memory->value ||
        a.cpu->op != b.cpu->op || a.cpu->value != b.cpu->value ||
        a.conditions.size() != b.conditions.size())
      return false;
    for (std::size_t i = 0; i < a.conditions.size(); ++i)
      if (a.conditions[i].text != b.conditions[i].text) return false;
    return true;
  };
  if (q.fieldCount != 9 || !same(full, q)) std::abort();
  if (reports::WriteParameters(q) != written) std::abort();
  return 0;
}
