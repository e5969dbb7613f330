/*
 * Checks the SNMP message codec in both directions against octets written out by hand. The
 * encoding tests compare requests, sub-identifiers and lengths with expected hex; the decoding
 * tests build an agent's answer from Tlv and Response, which take nothing but the length function
 * from the codec. Names in a decoded message show one number per octet, whereas OID values follow
 * the folding rules of DecodeOidValue. Refused input must leave the caller's output as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/snmp/SnmpMessage.h"
#include "common/snmp/SnmpOid.h"
#include "common/snmp/SnmpValue.h"
#include "base/text/Cp1252.h"

namespace {

std::string Bytes(std::initializer_list<int> octets) {
  std::string s;
  for (int o : octets) s.push_back(static_cast<char>(o));
  return s;
}

// The loop variable is unsigned because a signed char holding 0x81 would be negative and index
// outside the digit table.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string Tlv(int tag, const std::string& content) {
  return static_cast<char>(tag) + snmp::EncodeBerLength(content.size()) + content;
}

// A GetResponse as an agent writes it, with the value given as tag and octets.
std::string Response(int id, int valueTag, const std::string& value,
                     const std::string& nameOctets = Bytes({0x2B, 6, 1, 2, 1, 1, 5, 0}),
                     int pduTag = 0xA2, const std::string& community = "public") {
  // Built from the inside out, since a length can be written only once its content is complete.
  // The id is cut to one octet, so it must lie between 0 and 255.
  std::string bind = Tlv(0x30, Tlv(0x06, nameOctets) + Tlv(valueTag, value));
  std::string pdu = Tlv(0x02, std::string(1, static_cast<char>(id))) + Tlv(0x02, Bytes({0})) +
                    Tlv(0x02, Bytes({0})) + Tlv(0x30, bind);
  return Tlv(0x30, Tlv(0x02, Bytes({0})) + Tlv(0x04, community) + Tlv(pduTag, pdu));
}

std::string Numeric(const std::string& oid, std::string* text = nullptr) {
  std::string octets;
  EXPECT_TRUE(snmp::EncodeOid(oid, snmp::OidMode::kNumeric, &octets, text)) << oid;
  return octets;
}

// The lengths add up from the name outwards: 8 name octets, 2 for their header and 2 for the NULL
// value make 0C; another header makes 0E; a header and three INTEGERs of 3 octets make 19; a
// header, the version and the community make 26.
TEST(SnmpEncode, GetRequestForSysObjectIdIsTheFortyOctetMessage) {
  int id = 1;
  std::string msg;
  ASSERT_TRUE(snmp::EncodeSnmpMessage("public", "GetRequest", "1.3.6.1.2.1.1.2.0",
                                      snmp::OidMode::kNumeric, id, &msg));
  EXPECT_EQ(Hex(msg),
            "30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C "
            "06 08 2B 06 01 02 01 01 02 00 05 00");
}

TEST(SnmpEncode, PduNamesAndRequestIdWrap) {
  std::string msg;
  int id = 256;
  ASSERT_TRUE(
      snmp::EncodeSnmpMessage("c", "GetNextRequest", "1.3.6", snmp::OidMode::kNumeric, id, &msg));
  // The id is passed by reference and wraps to the one octet it is sent in: 256 becomes 0 for the
  // caller as well as in the message, while 200 fits and stays.
  EXPECT_EQ(id, 0);
  // With a one-letter community the PDU tag is at offset 8, after 2 octets of outer header, 3 of
  // version and 3 of community. The request id itself follows at 12.
  EXPECT_EQ(static_cast<unsigned char>(msg[8]), 0xA1);
  EXPECT_EQ(msg[12], '\0');
  id = 200;
  ASSERT_TRUE(snmp::EncodeSnmpMessage("c", "Other", "1.3.6", snmp::OidMode::kNumeric, id, &msg));
  EXPECT_EQ(id, 200);
  EXPECT_EQ(static_cast<unsigned char>(msg[8]), 0xA0);
  EXPECT_EQ(static_cast<unsigned char>(msg[12]), 200);
  EXPECT_EQ(Hex(snmp::EncodePdu("GetResponse", 5)), "A2 05");
}

// Seven bits go into an octet and the high bit says that more follow: 232 is 1 * 128 + 104, hence
// 81 68. The text lists the encoded octets as decimal numbers, so it reads 129.104 and not 232.
// Both 1.2 and 1.3 become 2B, and a trailing dot and outer blanks are dropped.
TEST(SnmpEncode, SubIdentifiersInBase128) {
  struct Case {
    const char* oid;
    const char* octets;
    const char* text;
  } cases[] = {
      {"1.3.6.1.4.1.232.", "2B 06 01 04 01 81 68", "1.3.6.1.4.1.129.104"},
      {"1.3.6.1.4.1.232", "2B 06 01 04 01 81 68", "1.3.6.1.4.1.129.104"},
      {"1.3.128", "2B 81 00", "1.3.129.0"},
      {"1.3.16383", "2B FF 7F", "1.3.255.127"},
      {"1.3.16384", "2B 81 80 00", "1.3.129.128.0"},
      {"1.3.2097152", "2B 81 80 80 00", "1.3.129.128.128.0"},
      {"1.3.4294967295", "2B 8F FF FF FF 7F", "1.3.143.255.255.255.127"},
      {"1.2.6.1", "2B 06 01", "1.3.6.1"},
      {" 1.3.6.1.2.1.1.8072 ", "2B 06 01 02 01 01 BF 08", "1.3.6.1.2.1.1.191.8"},
      {"1.3", "2B", "1.3"},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(Hex(Numeric(c.oid, &text)), c.octets) << c.oid;
    EXPECT_EQ(text, c.text) << c.oid;
  }
}

// The pieces are taken as already encoded, so 129.104 goes out as 81 68 without a second encoding,
// and 256 is refused because it doesn't fit in an octet.
TEST(SnmpEncode, OctetModeWritesEachPieceAsOneOctet) {
  std::string octets;
  std::string text;
  ASSERT_TRUE(snmp::EncodeOid("1.3.6.1.4.1.129.104", snmp::OidMode::kOctet, &octets, &text));
  EXPECT_EQ(Hex(octets), "2B 06 01 04 01 81 68");
  EXPECT_EQ(text, "1.3.6.1.4.1.129.104");
  EXPECT_FALSE(snmp::EncodeOid("1.3.6.256", snmp::OidMode::kOctet, &octets));
}

// Among the refused pieces are an empty one, a number one above the 32-bit maximum and one with a
// blank inside. Outputs may be written only after the last piece has passed, or "kept" would be
// lost.
TEST(SnmpEncode, PiecesThatAreNotNumbersAreRefused) {
  for (const char* oid : {"1.3.6.x", "1.3..6", "1.3.6.-1", "1.3.4294967296", "1.3.6.1 .2"}) {
    std::string octets = "kept";
    std::string text = "kept";
    EXPECT_FALSE(snmp::EncodeOid(oid, snmp::OidMode::kNumeric, &octets, &text)) << oid;
    EXPECT_EQ(octets, "kept");
    EXPECT_EQ(text, "kept");
    int id = 1;
    std::string msg = "kept";
    EXPECT_FALSE(
        snmp::EncodeSnmpMessage("public", "GetRequest", oid, snmp::OidMode::kNumeric, id, &msg));
    EXPECT_EQ(msg, "kept");
  }
}

TEST(SnmpEncode, LongRequestsUseTheLongLengthForm) {
  std::string oid = "1.3.6.1.4.1.8072";
  for (int i = 0; i < 60; ++i) oid += ".1000";  // two octets each
  std::string community(120, 'k');
  int id = 7;
  std::string msg;
  ASSERT_TRUE(
      snmp::EncodeSnmpMessage(community, "GetNextRequest", oid, snmp::OidMode::kNumeric, id, &msg));
  ASSERT_GT(msg.size(), 255u);
  EXPECT_EQ(Hex(msg.substr(0, 2)), "30 82");
  // The outer length counts only what follows the four header octets: 274 octets of content give
  // 01 12 and a message of 278.
  EXPECT_EQ((static_cast<unsigned char>(msg[2]) << 8 | static_cast<unsigned char>(msg[3])) + 4u,
            msg.size());

  // The request reads back whole: its name is the octet text of the OID.
  snmp::DecodedMessage d;
  ASSERT_TRUE(snmp::DecodeSnmpMessage(msg, &d));
  std::string text;
  Numeric(oid, &text);
  EXPECT_EQ(d.pduKind, "GetNextRequest");
  EXPECT_EQ(d.community, community);
  EXPECT_EQ(d.requestId, "7");
  EXPECT_EQ(d.name, text);
  EXPECT_EQ(d.value, "");

  EXPECT_EQ(Hex(snmp::EncodeBerLength(127)), "7F");
  EXPECT_EQ(Hex(snmp::EncodeBerLength(128)), "81 80");
  EXPECT_EQ(Hex(snmp::EncodeBerLength(300)), "82 01 2C");
  // The first argument is the name's size plus the two octets of the NULL value. For 202 and 200
  // the name header takes 3 octets, so the inner length is 205 (CD) and the outer 208 (D0).
  EXPECT_EQ(Hex(snmp::EncodeLength(10, 8)), "30 0E 30 0C 06 08");
  EXPECT_EQ(Hex(snmp::EncodeLength(202, 200)), "30 81 D0 30 81 CD 06 81 C8");
}

// The letter å is two octets in UTF-8 but one in Windows-1252, so the length has to be taken after
// the conversion: 3, not 4.
TEST(SnmpEncode, CommunityGoesOutInWindows1252) {
  EXPECT_EQ(Hex(snmp::EncodeCommunity("bl\xC3\xA5")), "04 03 62 6C E5");  // "blå"
  EXPECT_EQ(Hex(snmp::EncodeCommunity("")), "04 00");
}

TEST(SnmpDecode, FieldsOfAGetResponse) {
  snmp::DecodedMessage d;
  ASSERT_TRUE(snmp::DecodeSnmpMessage(Response(42, 0x04, "lt-host"), &d));
  EXPECT_EQ(d.version, "0");
  EXPECT_EQ(d.community, "public");
  EXPECT_EQ(d.pduKind, "GetResponse");
  EXPECT_EQ(d.requestId, "42");
  EXPECT_EQ(d.errorStatus, "0");
  EXPECT_EQ(d.name, "1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(d.value, "lt-host");

  // Names keep every octet as a number of its own.
  ASSERT_TRUE(snmp::DecodeSnmpMessage(
      Response(200, 0x05, "", Bytes({0x2B, 6, 1, 4, 1, 0x81, 0x68, 0x81, 0})), &d));
  EXPECT_EQ(d.name, "1.3.6.1.4.1.129.104.129.0");
  EXPECT_EQ(d.requestId, "200");
  EXPECT_EQ(d.value, "");
}

// Numbers are read as unsigned and may outgrow 64 bits: FF is 255, no octets give 0, and nine
// octets give 2 to the 64th. Opaque and Counter64 values still decode, but to an empty text.
TEST(SnmpDecode, ValueTextsByType) {
  struct Case {
    int tag;
    std::string octets;
    std::string text;
  } cases[] = {
      {0x04, Bytes({0x00, 0x0A, 0x81, 0x41}), text::Cp1252ToUtf8(Bytes({0x00, 0x0A, 0x81, 0x41}))},
      {0x04, "", ""},
      {0x40, Bytes({10, 0, 0, 1}), "10.0.0.1"},
      {0x40, Bytes({10, 0x81, 0, 1}), "10.129.0.1"},
      {0x40, "", ""},
      {0x42, Bytes({0x05, 0xF5, 0xE1, 0x00}), "100000000"},
      {0x41, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
      {0x41, Bytes({0x00, 0x81}), "129"},
      {0x02, Bytes({0xFF}), "255"},
      {0x02, "", "0"},
      {0x43, Bytes({0x01, 0x00}), "256"},
      {0x02, Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0}), "18446744073709551616"},
      {0x06, Bytes({0x2B, 6, 1, 4, 1, 0x8F, 0x65, 0x81, 0x7A, 0x0A}),
       "1.3.6.1.4.1.2021.129.122.10"},
      {0x05, "", ""},
      {0x44, Bytes({1, 2}), ""},     // Opaque
      {0x46, Bytes({1, 2, 3}), ""},  // Counter64
  };
  for (const auto& c : cases) {
    snmp::DecodedMessage d;
    ASSERT_TRUE(snmp::DecodeSnmpMessage(Response(1, c.tag, c.octets), &d)) << c.tag;
    EXPECT_EQ(d.value, c.text) << "tag " << c.tag << " octets " << Hex(c.octets);
  }
  // The four octets of the octet string all arrive, 81 included.
  snmp::DecodedMessage d;
  ASSERT_TRUE(snmp::DecodeSnmpMessage(Response(1, 0x04, Bytes({0x00, 0x0A, 0x81, 0x41})), &d));
  // 0x81 has no assigned character in Windows-1252, so the way back shows that it keeps a code
  // point of its own.
  EXPECT_EQ(text::Utf8ToCp1252(d.value), Bytes({0x00, 0x0A, 0x81, 0x41}));
  EXPECT_EQ(text::Utf8ToU32(d.value).size(), 4u);
}

TEST(SnmpDecode, LongLengthFormsAndOtherPduTags) {
  std::string longValue(200, 'v');
  // 81 also opens a long-form length; inside the content it must be taken as plain data.
  longValue[5] = '\x81';
  snmp::DecodedMessage d;
  std::string msg = Response(9, 0x04, longValue);
  ASSERT_EQ(Hex(msg.substr(0, 2)), "30 81");
  ASSERT_TRUE(snmp::DecodeSnmpMessage(msg, &d));
  EXPECT_EQ(text::Utf8ToCp1252(d.value), longValue);

  ASSERT_TRUE(snmp::DecodeSnmpMessage(Response(9, 0x02, Bytes({7}), Bytes({0x2B, 6}), 0xA4), &d));
  EXPECT_EQ(d.pduKind, "");
  EXPECT_EQ(d.requestId, "9");
  EXPECT_EQ(d.value, "7");
}

TEST(SnmpDecode, MalformedDatagramsAreRefusedWhole) {
  const std::string good = Response(5, 0x04, "value");
  snmp::DecodedMessage sentinel;
  sentinel.name = "untouched";
  // Every cut of a good answer is refused and leaves the output alone.
  for (std::size_t n = 0; n < good.size(); ++n) {
    snmp::DecodedMessage d = sentinel;
    EXPECT_FALSE(snmp::DecodeSnmpMessage(good.substr(0, n), &d)) << n;
    EXPECT_EQ(d.name, "untouched");
  }
  // The first entry claims 4294967295 octets, so a bounds check that added this to a position in
  // 32 bits would wrap round and let it pass.
  std::vector<std::string> bad = {
      Bytes({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}),        // length past the end
      Bytes({0x30, 0x80, 0x02, 0x01, 0x00, 0x00, 0x00}),  // indefinite length
      Bytes({0x31, 0x03, 0x02, 0x01, 0x00}),              // not a sequence
      Response(5, 0x04, "v", ""),                         // empty name
  };
  std::string wrongType = good;
  // The message is short enough for a two-octet outer header, which puts the version's tag at
  // offset 2.
  wrongType[2] = 0x04;  // version is not an INTEGER
  bad.push_back(wrongType);
  std::string noRequestId = Tlv(0x30, Tlv(0x02, Bytes({0})) + Tlv(0x04, "p") + Tlv(0xA2, ""));
  bad.push_back(noRequestId);
  for (const auto& m : bad) {
    snmp::DecodedMessage d = sentinel;
    EXPECT_FALSE(snmp::DecodeSnmpMessage(m, &d)) << Hex(m);
    EXPECT_EQ(d.name, "untouched");
  }
}

// This is not the plain inverse of the encoder. 8F 65 folds to 15 * 128 + 101 = 2021 and 82 37 to
// 311, but 81 7A stays 129.122 instead of 250, and 81 80 00 stays 129.128.0 although the encoder
// writes it for 16384. In C0 C0 01 the first lead stands alone and the second folds: 64 * 128 + 1
// = 8193.
TEST(SnmpOidValue, SubIdentifierRules) {
  struct Case {
    std::string octets;
    const char* text;
  } cases[] = {
      {Bytes({0x2B, 6, 1, 4, 1, 0x8F, 0x65, 0x81, 0x7A, 0x0A}), "1.3.6.1.4.1.2021.129.122.10"},
      {Bytes({0x2B, 6, 1, 4, 1, 0xBF, 0x08, 3, 2, 10}), "1.3.6.1.4.1.8072.3.2.10"},
      {Bytes({0x2B, 6, 1, 4, 1, 0x82, 0x37}), "1.3.6.1.4.1.311"},
      {Bytes({0x2B, 0x80, 0x81}), "1.3.128.129"},
      {Bytes({0x2B, 0x81, 0x80, 0x00}), "1.3.129.128.0"},
      // A lead with a second lead and a lead three ahead: five octets in base 128.
      {Bytes({0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}), "1.3.4294967295"},
      {Bytes({0x2B, 6, 0x90}), "1.3.6.144"},           // a lead at the end stands alone
      {Bytes({0x2B, 0xC0, 0xC0, 1}), "1.3.192.8193"},  // no rule fits the first lead
      {Bytes({0x2B}), "1.3"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(snmp::DecodeOidValue(c.octets), c.text) << Hex(c.octets);
}

}  // namespace
