#pragma once
// The scan's two browser objects made by their programmatic identifiers and called through
// ScanBrowsers; either may be missing, and then its calls answer nothing.

#include <memory>

#include "manager/discovery/ScanRange.h"

namespace com {
class SNMPBrowser;
class WMIBrowser;
}  // namespace com

namespace snmpbrowser {
struct Record;
}

namespace mdiscovery {

inline constexpr const char* kSnmpProgId = "zvSNMPBrowser.SNMPBrowser";
inline constexpr const char* kWmiProgId = "zvWMIBrowser.WMIBrowser";
inline constexpr const char* kSnmpLibrary = "zvSNMPBrowser.ocx";
inline constexpr const char* kWmiLibrary = "zvWMIBrowser.ocx";

// The SNMP host record by member name, without regard to case; the record must outlive it.
discovery::MemberReader SnmpRecordReader(const snmpbrowser::Record& record);

class BrowserObjects : public ScanBrowsers {
 public:
  BrowserObjects(std::unique_ptr<com::SNMPBrowser> snmp, std::unique_ptr<com::WMIBrowser> wmi);
  ~BrowserObjects() override;

  bool HasSnmp() const { return snmp_ != nullptr; }
  bool HasWmi() const { return wmi_ != nullptr; }
  // The community the last SNMP host record reports.
  std::string RecordCommunity() const;

  void SnmpClear() override;
  bool SnmpHostInfo(const std::string& address, const std::string& community,
                    discovery::MemberReader* record) override;
  std::string SnmpDataFile() override;
  std::int16_t SnmpSystemState(std::int16_t client, const std::string& address,
                               const std::string& community, bool* answered) override;
  bool WmiHostInfo(const std::string& address, const std::string& user, const std::string& password,
                   discovery::MemberReader* record) override;
  std::string InstalledSoftware(const std::string& address, const std::string& user,
                                const std::string& password, bool* answered) override;
  std::string WmiClassList(const std::string& address, const std::string& user,
                           const std::string& password, const std::string& className,
                           bool* answered) override;

 private:
  std::unique_ptr<com::SNMPBrowser> snmp_;
  std::unique_ptr<com::WMIBrowser> wmi_;
  std::unique_ptr<snmpbrowser::Record> record_;
  struct WmiRecord;
  std::unique_ptr<WmiRecord> wmiRecord_;
};

// The manager's scan: both objects by identifier, nothing installed or registered.
std::unique_ptr<ScanBrowsers> CreateScanBrowsers();

}  // namespace mdiscovery
