/*
 * Copies the text and value of each list row, in order, into the printer's row type, then prints
 * them with string 302 as title and a footer made from string 303 and the program's version.
 */
#include "agent/forms/Utskrift.h"

#include "agent/core/TextReport.h"
#include "common/printer/UnitSheet.h"
#include "common/strings/StringTables.h"

namespace agentforms {

int Utskrift(agent::AgentState& state, const std::vector<agent::ListRow>& rows,
             const ui::PrintChoice& choice, ui::Prompt& prompt, const std::string& title) {
  agent::DecryptIdentity(state);
  std::vector<printer::SheetRow> sheet;
  sheet.reserve(rows.size());
  for (const agent::ListRow& row : rows) sheet.push_back({row.text, row.value});
  const std::string footer =
      printer::SheetFooter(strings::LoadResString(strings::kAgent, 303),
                           agent::ProgramMajorVersion(), agent::ProgramMinorVersion());
  const int rc = printer::PrintUnitSheetCopies(choice, strings::LoadResString(strings::kAgent, 302),
                                               footer, sheet);
  // The box does not replace the result: the same error number still goes back to the caller.
  if (rc != 0) prompt.MsgBox(strings::LoadResString(strings::kAgent, 305), ui::kVbCritical, title);
  return rc;
}

}  // namespace agentforms
