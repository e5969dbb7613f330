#pragma once
// The two browser objects of a scan, made by their programmatic identifiers, as the manager's
// scan and the discovery program call them: through ScanBrowsers, so that tests can stand in
// for both. Either object may be missing, and then its calls answer nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "common/discovery/UnitFields.h"

namespace com {
class SNMPBrowser;
class WMIBrowser;
}  // namespace com

namespace snmpbrowser {
struct Record;
}

namespace discovery {

inline constexpr const char* kSnmpProgId = "zvSNMPBrowser.SNMPBrowser";
inline constexpr const char* kWmiProgId = "zvWMIBrowser.WMIBrowser";
inline constexpr const char* kSnmpLibrary = "zvSNMPBrowser.ocx";
inline constexpr const char* kWmiLibrary = "zvWMIBrowser.ocx";

// The two browser objects of one scan.
class ScanBrowsers {
 public:
  virtual ~ScanBrowsers() = default;
  virtual void SnmpClear() = 0;
  // The SNMP host record (a reader valid until the next call); false when it did not answer.
  virtual bool SnmpHostInfo(const std::string& address, const std::string& community,
                            discovery::MemberReader* record) = 0;
  virtual std::string SnmpDataFile() = 0;
  virtual std::int16_t SnmpSystemState(std::int16_t client, const std::string& address,
                                       const std::string& community, bool* answered) = 0;
  virtual bool WmiHostInfo(const std::string& address, const std::string& user,
                           const std::string& password, discovery::MemberReader* record) = 0;
  virtual std::string InstalledSoftware(const std::string& address, const std::string& user,
                                        const std::string& password, bool* answered) = 0;
  virtual std::string WmiClassList(const std::string& address, const std::string& user,
                                   const std::string& password, const std::string& className,
                                   bool* answered) = 0;
};

// The SNMP host record by member name, without regard to case; the record must outlive it.
discovery::MemberReader SnmpRecordReader(const snmpbrowser::Record& record);

class BrowserObjects : public ScanBrowsers {
 public:
  BrowserObjects(std::unique_ptr<com::SNMPBrowser> snmp, std::unique_ptr<com::WMIBrowser> wmi);
  ~BrowserObjects() override;

  bool HasSnmp() const { return snmp_ != nullptr; }
  bool HasWmi() const { return wmi_ != nullptr; }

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

}  // namespace discovery
