// Saved-report criteria into the reader: every field it reports must be one the text holds,
// every condition three parts that join back to its stored text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  return 0;
}
