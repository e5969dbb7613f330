#pragma once
// The pass that refreshes the stored SystemStatus of every unit with a known SNMP agent kind:
// ping the unit's address, ask its agent with the unit's own community, store the state when
// the agent answered. The manager's scan and the discovery program run the same pass; they
// differ in their echo and in what they show or log, which come in through the hooks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/jet/Recordset.h"

namespace discovery {

class ScanBrowsers;

// One row of the units, read before the pass lets events run.
struct StatusRow {
  jet::Bookmark bookmark;
  std::string address, community;
  std::int16_t client = 0;  // 0: no SNMP agent kind (a Null counts as 0)
};

// Every row of units from its first, in order; the rows read before an error are kept.
jet::Status ReadStatusRows(jet::Recordset& units, std::vector<StatusRow>* rows);

struct StatusPassHooks {
  // Before the ping of a row with an agent kind.
  std::function<void(const std::string& address)> pinging;
  // One echo of the address: true when it answered.
  std::function<bool(const std::string& address)> ping;
  // The address answered the echo; its agent is asked next.
  std::function<void(const std::string& address)> echoed;
  // The agent answered with this state; the row is stored next.
  std::function<void(const std::string& address, std::int16_t state)> answered;
  // After each row, with whether it answered the echo.
  std::function<void(bool echoed)> rowDone;
  // Tested before each row; false ends the pass (unset: the pass runs to its end).
  std::function<bool()> running;
};

// The pass over rows of units. A state the row cannot take leaves the row as it was, for the
// next pass. browsers may be null: no agent answers.
void RefreshSystemStates(jet::Recordset& units, const std::vector<StatusRow>& rows,
                         ScanBrowsers* browsers, const StatusPassHooks& hooks);

}  // namespace discovery
