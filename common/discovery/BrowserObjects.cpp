/*
 * Hands the calls of a scan on to an SNMP and a WMI object, each of which may be null, and keeps
 * the last host record of either kind in a member. An SNMP host call overwrites that record and
 * returns a reader which looks its members up by name at the moment of use, so the reader has to
 * be used up before the next such call. Where the object is missing, a call returns false, zero or
 * an empty text and leaves its output arguments untouched.
 */
#include "common/discovery/BrowserObjects.h"

#include <algorithm>
#include <cctype>

#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "snmpbrowser/Record.h"

namespace discovery {
namespace {

// The sizes are compared first because this form of std::equal would read past the end of a
// shorter b. The casts keep tolower defined for bytes above 127, which can be negative as plain
// char.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The variant members take the first kRecordVariantCount indexes; the two plain integers follow
// and are wrapped in a Variant on the way out. Another plain member would need a name, an index in
// the loop's range and a branch of its own.
discovery::MemberReader SnmpRecordReader(const snmpbrowser::Record& record) {
  return [&record](std::string_view name, dat::Variant* value) {
    for (int i = 0; i < snmpbrowser::kRecordVariantCount + 2; ++i) {
      if (!SameName(name, snmpbrowser::RecordMemberName(i))) continue;
      if (i == snmpbrowser::kRecordVariantCount) {
        *value = dat::Variant::Integer(record.SystemStatus);
      } else if (i == snmpbrowser::kRecordVariantCount + 1) {
        *value = dat::Variant::Integer(record.SNMPClient);
      } else {
        *value = *snmpbrowser::RecordVariantMember(record, i);
      }
      return true;
    }
    // An unknown name leaves *value as it was, so the result has to be tested first.
    return false;
  };
}

struct BrowserObjects::WmiRecord {
  com::WMIInfo info;
};

BrowserObjects::BrowserObjects(std::unique_ptr<com::SNMPBrowser> snmp,
                               std::unique_ptr<com::WMIBrowser> wmi)
    : snmp_(std::move(snmp)),
      wmi_(std::move(wmi)),
      record_(std::make_unique<snmpbrowser::Record>()),
      wmiRecord_(std::make_unique<WmiRecord>()) {
  snmpbrowser::ClearRecord(*record_);
}

// Defaulted here, where the types behind the unique_ptr members are complete; the header only
// declares them.
BrowserObjects::~BrowserObjects() = default;

void BrowserObjects::SnmpClear() {
  if (snmp_) snmp_->Clear();
}

bool BrowserObjects::SnmpHostInfo(const std::string& address, const std::string& community,
                                  discovery::MemberReader* record) {
  if (!snmp_) return false;
  bool answered = false;
  *record_ = snmp_->GetHostSNMPInfo(address, community, answered);
  *record = SnmpRecordReader(*record_);
  // The reader is set even when this is false, and then refers to whatever record came back.
  return answered;
}

std::string BrowserObjects::SnmpDataFile() {
  return snmp_ ? snmp_->GetDataFile() : std::string();
}

std::int16_t BrowserObjects::SnmpSystemState(std::int16_t client, const std::string& address,
                                             const std::string& community, bool* answered) {
  if (!snmp_) return 0;
  // A state that is absent comes back as 0, just like a state of 0.
  return snmp_->GetSNMPSystemState(client, address, community, *answered).value_or(0);
}

bool BrowserObjects::WmiHostInfo(const std::string& address, const std::string& user,
                                 const std::string& password, discovery::MemberReader* record) {
  if (!wmi_) return false;
  bool answered = false;
  // The call gets a copy, so the caller's password cannot change through it.
  std::string pw = password;
  wmiRecord_->info = wmi_->GetHostWMIInfo(address, user, pw, answered);
  *record = discovery::WmiInfoReader(wmiRecord_->info);
  return answered;
}

std::string BrowserObjects::InstalledSoftware(const std::string& address, const std::string& user,
                                              const std::string& password, bool* answered) {
  if (!wmi_) return {};
  std::string pw = password;
  return wmi_->GetInstalledSoftware(address, user, pw, *answered);
}

std::string BrowserObjects::WmiClassList(const std::string& address, const std::string& user,
                                         const std::string& password, const std::string& className,
                                         bool* answered) {
  if (!wmi_) return {};
  std::string pw = password, cim = className, data;
  return wmi_->GetHostWMIValue(address, user, pw, *answered, cim, data).ToText();
}

}  // namespace discovery
