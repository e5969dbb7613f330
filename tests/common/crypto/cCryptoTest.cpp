/*
 * Exercises cCrypto through its public calls: properties, hashing, encryption, hex conversion,
 * error reports and events. Hashing follows a fixed order of choosing the algorithm, creating the
 * hash, digesting the data and fetching the result, and the ready flags track those steps.
 * Encryption derives its key from the password with the chosen hash algorithm, so both settings
 * must agree on the two sides. Binary results travel as UTF-8 text with one code page 1252
 * character per byte, which is why the tests convert before counting or comparing bytes. Failures
 * return false and leave number, source and description in Err().
 */
#include "common/crypto/cCrypto.h"

#include "common/crypto/CryptoSettings.h"
#include "base/text/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cipher::cCrypto;
using cipher::CryptoEvent;
using cipher::kObjectErrorBase;

// The loop variable is unsigned so that bytes from 0x80 up give indexes 0 to 15 and not negative
// ones; 0x90 becomes "90".
std::string LowerHex(std::string_view bytes) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (unsigned char c : bytes) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

// Runs the whole hash sequence and stops at the first step that fails, giving "failed". A new hash
// is created on each call, so one object can serve several digests although a finished hash takes
// no more data.
std::string Digest(cCrypto& c, int alg, std::string_view data, int format) {
  std::string out;
  if (!c.SetHashAlgorithm(alg) || !c.CreateHash() || !c.HashDigestData(data) ||
      !c.GetDigestedData(format, &out)) {
    return "failed";
  }
  return out;
}

// The algorithm properties are small indexes, while the Id calls give the provider's identifiers
// for them: hash index 2 maps to 0x8003 and encryption index 0 to 0x6602.
TEST(cCrypto, NewObjectDefaults) {
  cCrypto c;
  EXPECT_EQ(c.Err().Number, 0);
  EXPECT_EQ(c.HashAlgorithm(), 2);
  EXPECT_EQ(c.HashAlgorithmId(), 0x8003u);
  EXPECT_EQ(c.EncryptionAlgorithm(), 0);
  EXPECT_EQ(c.EncryptionAlgorithmId(), 0x6602u);
  EXPECT_EQ(c.Speed(), 0);
  EXPECT_FALSE(c.IsHashReady());
  EXPECT_FALSE(c.IsHashDataReady());
  EXPECT_EQ(c.Provider(), "Microsoft Enhanced Cryptographic Provider v1.0");
  EXPECT_EQ(c.Password(), cipher::DefaultPassPhrase());
}

TEST(cCrypto, PropertyRangeErrors) {
  cCrypto c;
  // Pointers to member functions let one loop check every setter against its own getter.
  struct Case {
    bool (cCrypto::*set)(int);
    int (cCrypto::*get)() const;
    int bad;
    const char* source;
  };
  // The bad values lie just outside the ranges: speed ends at 10, the hash index at 3 and the
  // encryption index at 4. The encryption setter reports an empty source, unlike the other two.
  const Case cases[] = {{&cCrypto::SetSpeed, &cCrypto::Speed, 11, "Crypto"},
                        {&cCrypto::SetSpeed, &cCrypto::Speed, -1, "Crypto"},
                        {&cCrypto::SetHashAlgorithm, &cCrypto::HashAlgorithm, 4, "Crypto"},
                        {&cCrypto::SetEncryptionAlgorithm, &cCrypto::EncryptionAlgorithm, 5, ""},
                        {&cCrypto::SetEncryptionAlgorithm, &cCrypto::EncryptionAlgorithm, -1, ""}};
  for (const Case& k : cases) {
    // A refused value must leave the property as it was.
    const int before = (c.*k.get)();
    EXPECT_FALSE((c.*k.set)(k.bad));
    EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1001);
    EXPECT_EQ(c.Err().Source, k.source);
    EXPECT_EQ(c.Err().Description, "Illegal property value");
    EXPECT_EQ((c.*k.get)(), before);
  }
  EXPECT_TRUE(c.SetSpeed(10));
  EXPECT_EQ(c.Speed(), 10);
  // A successful call clears the error left by the failed ones before it.
  EXPECT_EQ(c.Err().Number, 0);
  EXPECT_EQ(c.HashAlgorithm(), 2);
  EXPECT_TRUE(c.SetEncryptionAlgorithm(4));  // the enhanced provider has two-key triple DES
  EXPECT_EQ(c.EncryptionAlgorithmId(), 0x6609u);
}

// Format 0 writes two upper-case hex digits and a tab per byte, format 1 writes decimal numbers
// with nothing between them, and format 2 gives the bytes themselves as text.
TEST(cCrypto, DigestFormats) {
  cCrypto c;
  EXPECT_EQ(Digest(c, 2, "abc", 0),
            "90\t01\t50\t98\t3C\tD2\t4F\tB0\tD6\t96\t3F\t7D\t28\tE1\t7F\t72\t");
  EXPECT_TRUE(c.IsHashReady());
  EXPECT_TRUE(c.IsHashDataReady());
  const std::string sha = Digest(c, 3, "abc", 0);
  // SHA-1 gives 20 bytes, and each takes two digits and a tab.
  EXPECT_EQ(sha.size(), 20u * 3);
  EXPECT_EQ(sha.substr(0, 6), "A9\t99\t");
  EXPECT_EQ(Digest(c, 1, "abc", 0).substr(0, 6), "A4\t48\t");   // MD4 through the legacy provider
  EXPECT_EQ(Digest(c, 2, "abc", 1).substr(0, 9), "144180152");  // 0x90 0x01 0x50 0x98 ...
  // Format 2 returns each byte as a character in UTF-8, so bytes from 0x80 up take more than one
  // byte until converted back.
  const std::string raw = text::Utf8ToCp1252(Digest(c, 2, "abc", 2));
  EXPECT_EQ(LowerHex(raw), "900150983cd24fb0d6963f7d28e17f72");
}

// The steps share one object and depend on their order: each error is provoked in the state the
// previous step left.
TEST(cCrypto, HashErrors) {
  cCrypto c;
  std::string out;
  // Digesting before a hash object exists.
  EXPECT_FALSE(c.HashDigestData("x"));
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1004);
  EXPECT_EQ(c.Err().Source, "Crypto");
  EXPECT_EQ(c.Err().Description,
            "Hash Object has not been created yet\r\non line 0 triggered by Crypto");
  EXPECT_FALSE(c.IsHashReady());

  // The format is valid here, so the missing hash object is what gets reported.
  EXPECT_FALSE(c.GetDigestedData(0, &out));
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1002);
  EXPECT_EQ(c.Err().Description, "Hash object has not been created yet");

  // There is still no hash object, yet the error is the bare base number: the format is checked
  // before the hash.
  EXPECT_FALSE(c.GetDigestedData(3, &out));
  EXPECT_EQ(c.Err().Number, kObjectErrorBase);
  EXPECT_EQ(c.Err().Description, "\r\non line 0 triggered by Crypto");

  // Creating the hash is not enough for a result; some data must have been digested.
  ASSERT_TRUE(c.CreateHash());
  EXPECT_FALSE(c.GetDigestedData(0, &out));
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1020);
  EXPECT_EQ(c.Err().Description, "Nothing has been digested yet");

  // A finished hash takes no more data; the object stays ready.
  ASSERT_TRUE(c.HashDigestData("abc"));
  EXPECT_FALSE(c.HashDigestData("more"));
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1005);
  EXPECT_EQ(c.Err().Description, "Error 'digesting' data");
  EXPECT_TRUE(c.IsHashReady());
  // The refused second call also withdraws the finished digest, although the hash object itself
  // remains.
  EXPECT_FALSE(c.IsHashDataReady());

  EXPECT_TRUE(c.DestroyHash());
  EXPECT_FALSE(c.IsHashReady());

  // MD2 is not there.
  ASSERT_TRUE(c.SetHashAlgorithm(0));
  // Index 0 is accepted by the setter, so the failure shows only here. The number is the same as
  // for a hash that was not created, and the description tells the two apart.
  EXPECT_FALSE(c.CreateHash());
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1002);
  EXPECT_EQ(c.Err().Description, "Unable to initialize Hash object");
  EXPECT_FALSE(c.IsHashReady());
}

// Covers every byte value in both directions, including those that code page 1252 leaves
// undefined, since cipher bytes can take any value.
TEST(cCrypto, HexConversions) {
  cCrypto c;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = text::Cp1252ToUtf8(all);
  const std::string hex = c.ConvertBinary2Hex(utf8);
  // 256 characters give 512 digits, although the UTF-8 text is longer than 256 bytes: the
  // conversion counts characters, not UTF-8 bytes.
  EXPECT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 6), "000102");
  EXPECT_EQ(hex.substr(506), "FDFEFF");
  std::string back;
  ASSERT_TRUE(c.ConvertHex2Ascii(hex, &back));
  EXPECT_EQ(back, utf8);
  ASSERT_TRUE(c.ConvertHex2Ascii("41a", &back));  // the last digit alone
  EXPECT_EQ(back, "A\x0A");
  // G is no hex digit, so the conversion fails as a whole with a type mismatch.
  EXPECT_FALSE(c.ConvertHex2Ascii("414G", &back));
  EXPECT_EQ(c.Err().Number, cipher::kErrTypeMismatch);
}

TEST(cCrypto, ShortAndBlockLengthTextsEncrypt) {
  cCrypto c;
  ASSERT_TRUE(c.SetEncryptionAlgorithm(4));
  c.SetPassword("Quorbexil");
  struct Case {
    std::string plain;
    size_t cipherLength;
  };
  // Padding adds 1 to 8 bytes, so even a text that fills its block grows: "u|pw" is 4 bytes and
  // gives 8, "u|passwd" is 8 bytes and gives 16, and an empty text gives one block of padding.
  const Case cases[] = {{"", 8}, {"u", 8}, {"u|", 8}, {"u|p", 8}, {"u|pw", 8}, {"u|passwd", 16}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.plain);
    std::string enc;
    ASSERT_TRUE(c.EncryptData(k.plain, &enc)) << c.Err().Description;
    EXPECT_EQ(text::Utf8ToCp1252(enc).size(), k.cipherLength);
    std::string dec;
    // A second object decrypts, so the result depends on the algorithm and password alone and not
    // on state left by the encryption.
    cCrypto d;
    ASSERT_TRUE(d.SetEncryptionAlgorithm(4));
    d.SetPassword("Quorbexil");
    ASSERT_TRUE(d.DecryptData(enc, &dec));
    EXPECT_EQ(dec, k.plain);
  }
}

TEST(cCrypto, EveryAlgorithmPairRoundTrips) {
  // Starts at 1 because index 0, MD2, cannot create a hash and so cannot derive a key.
  for (int h = 1; h <= 3; ++h) {
    for (int e = 0; e <= 4; ++e) {
      SCOPED_TRACE(testing::Message() << h << " " << e);
      cCrypto c;
      ASSERT_TRUE(c.SetHashAlgorithm(h));
      ASSERT_TRUE(c.SetEncryptionAlgorithm(e));
      std::string enc;
      ASSERT_TRUE(c.EncryptData("Ådne|hemmelig ord", &enc)) << c.Err().Description;
      std::string dec;
      ASSERT_TRUE(c.DecryptData(enc, &dec)) << c.Err().Description;
      EXPECT_EQ(dec, "Ådne|hemmelig ord");
    }
  }
  // Without MD2 no key can be derived.
  cCrypto c;
  ASSERT_TRUE(c.SetHashAlgorithm(0));
  std::string out;
  EXPECT_FALSE(c.EncryptData("x", &out));
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1011);
  EXPECT_EQ(c.Err().Description, "Error deriving a key for encryption");
  // "x" is not a whole block either, but the key error comes back: the key is derived before the
  // data is looked at. Both directions share number 1011 and differ in the description.
  EXPECT_FALSE(c.DecryptData("x", &out));
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1011);
  EXPECT_EQ(c.Err().Description, "Error to derive a key for decryption");
}

TEST(cCrypto, DecryptionErrorsLeaveTheObjectUsable) {
  cCrypto c;
  ASSERT_TRUE(c.SetEncryptionAlgorithm(4));
  std::string out;
  // DES works on 8-byte blocks and this text has 7 bytes. The round trip that follows on the same
  // object shows that the failure leaves nothing behind that blocks later calls.
  EXPECT_FALSE(c.DecryptData("1234567", &out));  // not a whole block
  EXPECT_EQ(c.Err().Number, kObjectErrorBase + 1012);
  EXPECT_EQ(c.Err().Description, "Error decrypting data");
  std::string enc;
  ASSERT_TRUE(c.EncryptData("user|password", &enc));
  ASSERT_TRUE(c.DecryptData(enc, &out));
  EXPECT_EQ(out, "user|password");
}

// The stored discovery credentials: two-key triple DES, MD5 of the pass phrase expanded with
// the 0x36 pad, CBC with a zero IV and block padding, checked against the openssl command line.
TEST(cCrypto, StoredCredentialsDecryptWithTheCommandLine) {
  cCrypto c;
  ASSERT_TRUE(c.SetEncryptionAlgorithm(4));
  c.SetPassword(std::string(cipher::kBuiltInScramblerKey));
  std::string enc;
  ASSERT_TRUE(c.EncryptData("user|password", &enc));
  const std::string hex = c.ConvertBinary2Hex(enc);
  // "user|password" is 13 bytes, padded to 16, hence 32 digits.
  ASSERT_EQ(hex.size(), 32u);

  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "pass", "Quorbexil");
  int status = -1;
  const std::string md5 =
      testsupport::RunCommand("openssl dgst -md5 -binary " + (dir / "pass").string(), &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(md5.size(), 16u);
  // Rebuilds the key by hand: the 16 bytes of the first MD5 are XORed into the start of 64 bytes
  // of 0x36, and the MD5 of that block gives 16 bytes, just enough for two 8-byte DES keys.
  std::string pad(64, '\x36');
  for (size_t i = 0; i < 16; ++i) pad[i] = static_cast<char>(pad[i] ^ md5[i]);
  testsupport::WriteFile(dir / "pad", pad);
  const std::string key =
      testsupport::RunCommand("openssl dgst -md5 -binary " + (dir / "pad").string(), &status);
  ASSERT_EQ(key.size(), 16u);

  std::string ct;
  ASSERT_TRUE(c.ConvertHex2Ascii(hex, &ct));
  // openssl needs the raw cipher bytes, so the UTF-8 form is turned back to one byte per
  // character.
  testsupport::WriteFile(dir / "ct", text::Utf8ToCp1252(ct));
  const std::string plain =
      testsupport::RunCommand("openssl enc -d -des-ede-cbc -K " + LowerHex(key) +
                                  " -iv 0000000000000000 -in " + (dir / "ct").string(),
                              &status);
  // openssl removes the block padding itself and fails when it is malformed, so the status checks
  // the padding too.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(plain, "user|password");

  // And the way back, as the options window reads the value.
  cCrypto r;
  ASSERT_TRUE(r.SetEncryptionAlgorithm(4));
  r.SetPassword(cipher::StoredCredentialsPassPhrase());
  std::string bytes;
  std::string clear;
  ASSERT_TRUE(r.ConvertHex2Ascii(hex, &bytes));
  ASSERT_TRUE(r.DecryptData(bytes, &clear));
  EXPECT_EQ(clear, "user|password");
}

// The handler calls back into the object while an operation is running. Such an inner call must
// give an empty result, raise no events of its own, which would otherwise recurse without end, and
// leave the outer result intact.
TEST(cCrypto, EventsAndReentrantCalls) {
  cCrypto c;
  std::vector<CryptoEvent> seen;
  std::string inner = "unset";
  bool innerOk = false;
  c.SetEventHandler([&](CryptoEvent e) {
    seen.push_back(e);
    if (e == CryptoEvent::kEncryptionDataStart) innerOk = c.EncryptData("again", &inner);
    if (e == CryptoEvent::kDecryptionDataStart) c.DecryptData("again", &inner);
  });
  std::string enc;
  ASSERT_TRUE(c.EncryptData("text", &enc));
  // An inner encryption reports success although it produces nothing.
  EXPECT_TRUE(innerOk);
  EXPECT_EQ(inner, "");
  // Set again so that the next check proves the inner decryption cleared it, not the earlier
  // encryption.
  inner = "unset";
  std::string dec;
  ASSERT_TRUE(c.DecryptData(enc, &dec));
  EXPECT_EQ(inner, "");
  EXPECT_EQ(dec, "text");
  ASSERT_TRUE(c.CreateHash());
  ASSERT_TRUE(c.HashDigestData("x"));
  // One start and one complete event per operation, in calling order. CreateHash raises none.
  const std::vector<CryptoEvent> want = {
      CryptoEvent::kEncryptionDataStart, CryptoEvent::kEncryptionDataComplete,
      CryptoEvent::kDecryptionDataStart, CryptoEvent::kDecryptionDataComplete,
      CryptoEvent::kHashDataStart,       CryptoEvent::kHashDataComplete};
  EXPECT_EQ(seen, want);
}

}  // namespace
