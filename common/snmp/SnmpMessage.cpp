/*
 * Builds SNMPv1 requests and takes messages apart again. Encoding works from the inside out,
 * because each BER header states the length of what follows it: first the OID, then the binding,
 * the PDU and the outer sequence. Decoding goes the other way, opening a new reader on the content
 * of each enclosing triple. Both directions work on local variables and hand over their results
 * only after the last check has passed.
 */
#include "common/snmp/SnmpMessage.h"

#include <cstdint>

#include "common/snmp/SnmpValue.h"
#include "base/text/Cp1252.h"

namespace snmp {
namespace {

// Bounds-checked reader of BER tag-length-value triples.
class TlvReader {
 public:
  explicit TlvReader(std::string_view data) : data_(data) {}

  // On failure the position may already have moved past the tag or length, so a reader is done
  // after its first false.
  bool Next(std::uint8_t* tag, std::string_view* content) {
    if (pos_ >= data_.size()) return false;
    *tag = static_cast<std::uint8_t>(data_[pos_++]);
    if (pos_ >= data_.size()) return false;
    std::size_t first = static_cast<std::uint8_t>(data_[pos_++]);
    std::size_t length = first;
    if (first >= 0x80) {
      std::size_t count = first & 0x7F;
      // 80 alone is BER's indefinite form and is refused. Capping the count at the octets left
      // keeps the loop below inside the data; 82 01 00 gives count 2 and length 256.
      if (count == 0 || count > 4 || count > data_.size() - pos_) return false;
      length = 0;
      for (std::size_t i = 0; i < count; ++i)
        length = (length << 8) | static_cast<std::uint8_t>(data_[pos_++]);
    }
    // Comparing with the octets left, rather than adding length to pos_, cannot overflow.
    if (length > data_.size() - pos_) return false;
    *content = data_.substr(pos_, length);
    pos_ += length;
    return true;
  }

  // The next triple, which must carry the given tag.
  bool Expect(std::uint8_t want, std::string_view* content) {
    // A triple with another tag is consumed all the same, so a caller cannot try again with a
    // different tag.
    std::uint8_t tag = 0;
    return Next(&tag, content) && tag == want;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

bool ReadInteger(TlvReader& r, std::string* text) {
  std::string_view content;
  if (!r.Expect(kTagInteger, &content) || content.empty()) return false;
  *text = DecodeUnsigned(content);
  return true;
}

}  // namespace

std::string EncodeBerLength(std::size_t length) {
  if (length < 0x80) return std::string(1, static_cast<char>(length));
  std::string digits;
  // Low octets come out first and each goes in at the front, which gives big-endian order: 300
  // becomes 82 01 2C.
  for (std::size_t v = length; v != 0; v >>= 8)
    digits.insert(digits.begin(), static_cast<char>(v & 0xFF));
  return static_cast<char>(0x80 | digits.size()) + digits;
}

std::string EncodeCommunity(std::string_view community) {
  // The length is taken after conversion, since a character of two UTF-8 octets can shrink to one.
  std::string octets = text::Utf8ToCp1252(community);
  return '\x04' + EncodeBerLength(octets.size()) + octets;
}

std::string EncodePdu(std::string_view pduName, std::size_t length) {
  char tag = '\xA0';
  if (pduName == "GetNextRequest") tag = '\xA1';
  if (pduName == "GetResponse") tag = '\xA2';
  return tag + EncodeBerLength(length);
}

// For an 8-octet OID valueLength is 10: the binding holds 1 + 1 + 10 = 12 octets and the list 14,
// giving 30 0E 30 0C 06 08.
std::string EncodeLength(std::size_t valueLength, std::size_t oidLength) {
  std::string oidLen = EncodeBerLength(oidLength);
  std::size_t bindLength = 1 + oidLen.size() + valueLength;
  std::string bindLen = EncodeBerLength(bindLength);
  return '\x30' + EncodeBerLength(1 + bindLen.size() + bindLength) + '\x30' + bindLen + '\x06' +
         oidLen;
}

bool EncodeSnmpMessage(std::string_view community, std::string_view pduName, std::string_view oid,
                       OidMode mode, int& requestId, std::string* message, std::string* octetText) {
  // The id is written below as an INTEGER with a fixed length of one octet.
  if (requestId < 0 || requestId > 255) requestId = 0;
  std::string oidOctets;
  std::string dotted;
  if (!EncodeOid(oid, mode, &oidOctets, &dotted)) return false;

  // Request id, then error status and error index, both 0 in a request.
  std::string pduBody = {
      '\x02', '\x01', static_cast<char>(requestId), '\x02', '\x01', '\x00', '\x02', '\x01', '\x00'};
  pduBody += EncodeLength(oidOctets.size() + 2, oidOctets.size());
  pduBody += oidOctets;
  pduBody += {'\x05', '\x00'};

  // Version 0 on the wire stands for SNMPv1.
  std::string body = {'\x02', '\x01', '\x00'};
  body += EncodeCommunity(community);
  body += EncodePdu(pduName, pduBody.size());
  body += pduBody;

  std::string out = '\x30' + EncodeBerLength(body.size()) + body;
  if (out.size() > kMaxMessageSize) return false;
  *message = std::move(out);
  if (octetText) *octetText = std::move(dotted);
  return true;
}

std::string PduKindOf(unsigned char tag) {
  switch (tag) {
    case 0xA0:
      return "GetRequest";
    case 0xA1:
      return "GetNextRequest";
    case 0xA2:
      return "GetResponse";
    default:
      return {};
  }
}

bool DecodeSnmpMessage(std::string_view message, DecodedMessage* out) {
  DecodedMessage m;
  std::string_view content;
  if (!TlvReader(message).Expect(kTagSequence, &content)) return false;

  TlvReader msg(content);
  std::string_view community;
  std::uint8_t pduTag = 0;
  std::string_view pdu;
  if (!ReadInteger(msg, &m.version) || !msg.Expect(kTagOctetString, &community) ||
      !msg.Next(&pduTag, &pdu)) {
    return false;
  }
  m.community = text::Cp1252ToUtf8(community);
  m.pduKind = PduKindOf(pduTag);

  TlvReader fields(pdu);
  std::string errorIndex;
  std::string_view bindings;
  if (!ReadInteger(fields, &m.requestId) || !ReadInteger(fields, &m.errorStatus) ||
      !ReadInteger(fields, &errorIndex) || !fields.Expect(kTagSequence, &bindings)) {
    return false;
  }

  std::string_view binding;
  // An empty binding list fails here.
  if (!TlvReader(bindings).Expect(kTagSequence, &binding)) return false;
  TlvReader bind(binding);
  std::string_view name;
  std::uint8_t valueTag = 0;
  std::string_view value;
  // An empty name is refused because OctetDottedName would still turn it into "1.3".
  if (!bind.Expect(kTagOid, &name) || name.empty() || !bind.Next(&valueTag, &value)) return false;
  m.name = OctetDottedName(name);
  m.value = DecodeValue(valueTag, value);
  *out = std::move(m);
  return true;
}

}  // namespace snmp
