// Datagrams from the network into the SNMP decoder. Whatever decodes must go back out:
// its name re-encodes octet for octet and a request built from it decodes to the same texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/snmp/SnmpMessage.h"
#include "common/snmp/SnmpOid.h"
#include "common/snmp/SnmpValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  snmp::DecodedMessage m;
  if (snmp::DecodeSnmpMessage(input, &m)) {
    std::string octets;
    std::string text;
    if (!snmp::EncodeOid(m.name, snmp::OidMode::kOctet, &octets, &text) || text != m.name) {
      __builtin_trap();
    }
    int id = 7;
    std::string request;
    if (snmp::EncodeSnmpMessage(m.community, "GetNextRequest", m.name, snmp::OidMode::kOctet, id,
                                &request)) {
      snmp::DecodedMessage back;
      if (!snmp::DecodeSnmpMessage(request, &back) || back.name != m.name ||
          back.community != m.community || back.pduKind != "GetNextRequest" ||
          back.requestId != "7") {
        __builtin_trap();
      }
    }
  }
  if (size > 0) {
    const auto tag = static_cast<std::uint8_t>(input[0]);
    snmp::DecodeValue(tag, input.substr(1));
  }
  snmp::DecodeOidValue(input);
  return 0;
}
