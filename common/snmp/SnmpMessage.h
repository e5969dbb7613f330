#pragma once
// SNMPv1 messages: the requests the suite sends (GetRequest and GetNextRequest of one
// variable binding with a NULL value) and the answers it reads. Texts are UTF-8; the
// community and octet-string values cross the wire in Windows-1252.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/snmp/SnmpOid.h"

namespace snmp {

// The largest message a UDP datagram can carry.
constexpr std::size_t kMaxMessageSize = 65507;

// BER length octets: one octet below 128, else 81 to 84 followed by the count big-endian.
std::string EncodeBerLength(std::size_t length);

// 04, the length, the community octets.
std::string EncodeCommunity(std::string_view community);

// The PDU tag ("GetRequest" A0, "GetNextRequest" A1, "GetResponse" A2, any other name A0)
// and the length of the PDU content.
std::string EncodePdu(std::string_view pduName, std::size_t length);

// The headers in front of the OID octets: the variable-bindings list, the one binding and
// the OID's tag and length. valueLength counts the OID octets plus the two NULL octets.
std::string EncodeLength(std::size_t valueLength, std::size_t oidLength);

// A whole request. A requestId outside 0 to 255 is set to 0 first (in the caller's variable
// too); ids 128 to 255 go out as that single octet. Writes the octet-dotted form of the
// encoded OID to *octetText. False, and nothing written, when the OID text cannot be encoded
// or the message would not fit a datagram.
bool EncodeSnmpMessage(std::string_view community, std::string_view pduName, std::string_view oid,
                       OidMode mode, int& requestId, std::string* message,
                       std::string* octetText = nullptr);

// One answer as texts. The error index is stepped over; only the first variable binding is
// read.
struct DecodedMessage {
  std::string version;  // decimal
  std::string community;
  std::string pduKind;      // "GetRequest", "GetNextRequest", "GetResponse", else empty
  std::string requestId;    // decimal
  std::string errorStatus;  // decimal
  std::string name;         // octet-dotted
  std::string value;        // by the value's type (SnmpValue.h)
};

// Reads a datagram. False, and *out untouched, when it is not a whole message of the shape
// above (a length past its end, a missing field, a field of the wrong type).
bool DecodeSnmpMessage(std::string_view message, DecodedMessage* out);

// The PDU kind of a tag, empty for tags other than A0, A1 and A2.
std::string PduKindOf(unsigned char tag);

}  // namespace snmp
