/*
 * Works in two steps: the rows are first copied into memory with their bookmarks, then each copy
 * is pinged, queried and written back through its bookmark. The write-back thus does not depend on
 * where the recordset stands after the hooks have run.
 */
#include "common/discovery/StatusPass.h"

#include "common/discovery/BrowserObjects.h"
#include "common/text/VbFormat.h"
#include "platform/jet/Walk.h"

namespace discovery {

jet::Status ReadStatusRows(jet::Recordset& units, std::vector<StatusRow>* rows) {
  return jet::WalkAll(units, [&] {
    StatusRow row;
    const jet::Value client = units.ValueOrNull("SNMPClient");
    if (!client.IsNull()) row.client = static_cast<std::int16_t>(text::Val(client.ToText()));
    // Rows without an agent kind need no bookmark or address, but are still added, so that rowDone
    // is called for them too.
    if (row.client != 0) {
      if (jet::Status st = units.GetBookmark(&row.bookmark); !st.ok()) return st;
      row.address = units.ValueOrNull("IPAdr").ToText();
      row.community = units.ValueOrNull("SNMPCommunity").ToText();
    }
    rows->push_back(row);
    return jet::Status();
  });
}

void RefreshSystemStates(jet::Recordset& units, const std::vector<StatusRow>& rows,
                         ScanBrowsers* browsers, const StatusPassHooks& hooks) {
  for (const StatusRow& row : rows) {
    if (hooks.running && !hooks.running()) return;
    bool echoed = false;
    if (row.client != 0) {
      if (hooks.pinging) hooks.pinging(row.address);
      echoed = hooks.ping && hooks.ping(row.address);
    }
    if (echoed) {
      bool answered = false;
      std::int16_t state = 0;
      // The browser's SNMP state is cleared before each query, ahead of the echoed hook.
      if (browsers) browsers->SnmpClear();
      if (hooks.echoed) hooks.echoed(row.address);
      if (browsers)
        state = browsers->SnmpSystemState(row.client, row.address, row.community, &answered);
      if (answered) {
        if (hooks.answered) hooks.answered(row.address, state);
        // CancelUpdate runs only once Edit has succeeded; if the bookmark or Edit fails, no edit
        // is open to cancel.
        if (units.SetBookmark(row.bookmark).ok() && units.Edit().ok() &&
            (!units.SetValue("SystemStatus", jet::Value::Long(state)).ok() || !units.Update().ok()))
          (void)units.CancelUpdate();  // the row stays as it was, for the next pass
      }
    }
    if (hooks.rowDone) hooks.rowDone(echoed);
  }
}

}  // namespace discovery
