#pragma once
// The discovery window's scan: ping each address of the range in turn and, when it answered, ask
// the browser objects, add name, user, MAC address and vendor, and save the unit; or, in the
// status-only pass, refresh the SNMP state of the stored units. The window is seen only
// through DiscoveryView, the browser objects through ScanBrowsers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/discovery/BrowserObjects.h"
#include "common/discovery/UnitFields.h"

namespace jet {
class Database;
class Recordset;
}  // namespace jet

namespace mdiscovery {

class DiscoveryView {
 public:
  virtual ~DiscoveryView() = default;
  // What the scan reads.
  virtual bool LoginAsCurrentUser() const = 0;
  virtual std::string WmiUser() const = 0;
  virtual std::string WmiPassword() const = 0;
  virtual std::string Community() const = 0;
  virtual bool AgentsOnly() const = 0;
  virtual bool NewUnitsOnly() const = 0;
  virtual bool StatusOnly() const = 0;
  // The eight octet boxes: 0-3 the first address, 4-7 the last.
  virtual std::string Octet(int index) const = 0;
  // What the scan writes.
  virtual void ClearList() = 0;
  virtual void AddListLine(const std::string& text) = 0;  // and selects it
  virtual void AppendToLastLine(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetProgress(int value, int maximum) = 0;
  virtual void SetCloseCaption(const std::string& caption) = 0;
  virtual void SetBusyPointer(bool busy) = 0;
  enum class Icon { kNone, kInformation, kCritical };
  virtual void ShowMessage(const std::string& text, Icon icon) = 0;
  virtual void DoEvents() = 0;
  virtual void RefreshIcons() = 0;
  // Ends the program (the main window's EndApplication).
  virtual void EndApplication() = 0;
  // The default beep.
  virtual void Beep() {}
};

using discovery::ScanBrowsers;

// Both objects by identifier, nothing installed or registered.
std::unique_ptr<ScanBrowsers> CreateScanBrowsers();

// The lookups of the scan; each unset one is the real one.
struct ScanServices {
  std::function<std::unique_ptr<ScanBrowsers>()> browsers;
  std::function<std::string(const std::string&)> hostName, remoteUser, macAddress, macVendor;
  std::function<std::int32_t(const std::string&)> ping;   // one echo: 0 answered
  std::function<void(const std::string& line)> errorLog;  // manager.err
  std::string programFolder;
};

struct ScanState {
  bool ScanRunning = false;
  bool TreeRefreshNeeded = false;
};

// Runs the scan over the database and its units and messages recordsets.
void ScanRange(DiscoveryView& view, ScanState& state, const ScanServices& services,
               jet::Database& db, jet::Recordset& units, jet::Recordset& messages);

}  // namespace mdiscovery
