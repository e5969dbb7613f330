// The answer decoder and the vendor rules on arbitrary answers: byte 0 picks debug mode, the
// language and a unit type; the rest is an object identifier and a value split at the first
// NUL. A few answers share one host walk so the host tables and record lists grow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/AnswerDecoder.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "snmpbrowser/device/DeviceTables.h"
#include "snmpbrowser/device/VendorIdentification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  snmpbrowser::ResetSnmpState();
  snmpbrowser::State().DebugOpt = flags & 1;
  const text::Locale locale = flags & 2 ? text::Locale::kNbNo : text::Locale::kEnUs;
  snmpdevice::SetDeviceSettings({[locale] { return locale; }, [] { return 46000.5; }});
  if (flags & 4) snmpbrowser::State().HostRecord.UnitType = dat::Variant("Printer");

  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // Answers separated by "\n": each "oid\0value".
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    const std::string answer = rest.substr(start, end - start);
    const std::size_t nul = answer.find('\0');
    std::string oid = answer.substr(0, nul);
    std::string value = nul == std::string::npos ? std::string() : answer.substr(nul + 1);
    std::string image = "default";
    snmpdevice::IdentifyVendor(value, image);
    snmpdevice::ClassifyBySysObjectID(value);
    std::string parentKey, nodeKey, parentImage;
    bool prepend = false;
    bool replace = false;
    snmpdevice::DecodeDeviceInfo(oid, value, parentKey, image, nodeKey, parentImage, prepend,
                                 replace);
    snmpdevice::StoreDriveRow(oid, {.Vendor = value, .BlockSize = value, .BlockCount = oid});
    snmpdevice::StoreVolumeRow(oid, {.Capacity = value});
    snmpdevice::WorstCondition(value);
    start = end + 1;
  }
  snmpdevice::ComposeRaidLists();
  return 0;
}
