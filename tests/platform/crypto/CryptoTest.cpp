/*
 * Checks hashing, key derivation and encryption against known digests, a derivation worked out by
 * hand and the openssl command line. A Hash is created for an algorithm, fed data and then read,
 * which finishes it; the digest can be turned into a SessionKey, and Encrypt and Decrypt change a
 * string in place with that key. Failures are reported as false, and the tests also check what a
 * failed call leaves behind.
 */
#include "platform/crypto/Crypto.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives two lowercase digits for each byte, high half first, so 0xAF becomes af. The loop variable
// is unsigned because a negative char would shift to a negative index.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string HashHex(crypto::HashAlgorithm alg, std::string_view data) {
  crypto::Hash h;
  std::string v;
  // The calls depend on this order, and the first failure ends the chain. The word returned then
  // can equal no hex digest, so the comparison in the test fails visibly.
  if (!h.Create(alg) || !h.HashData(data) || !h.Value(&v)) return "failed";
  return Hex(v);
}

TEST(Crypto, ProviderAndLegacyAlgorithmsAreThere) {
  ASSERT_TRUE(crypto::ProviderAvailable());
  EXPECT_EQ(HashHex(crypto::HashAlgorithm::kMd4, "abc"), "a448017aaf21d8525fc10ae87aa6729d");
  EXPECT_EQ(HashHex(crypto::HashAlgorithm::kMd5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(HashHex(crypto::HashAlgorithm::kSha1, "abc"),
            "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Crypto, Md2IsNotAvailable) {
  crypto::Hash h;
  EXPECT_FALSE(h.Create(crypto::HashAlgorithm::kMd2));
  EXPECT_FALSE(h.IsCreated());
}

TEST(Crypto, FinishedHashTakesNoMoreData) {
  crypto::Hash h;
  ASSERT_TRUE(h.Create(crypto::HashAlgorithm::kMd5));
  ASSERT_TRUE(h.HashData("ab"));
  // Fed in two pieces, the data must give the same digest as "abc" in one.
  ASSERT_TRUE(h.HashData("c"));
  std::string v;
  ASSERT_TRUE(h.Value(&v));
  EXPECT_EQ(Hex(v), "900150983cd24fb0d6963f7d28e17f72");
  // Reading the value closed the hash to further data. The value itself can be read again,
  // unchanged, until Destroy.
  EXPECT_FALSE(h.HashData("more"));
  std::string again;
  EXPECT_TRUE(h.Value(&again));
  EXPECT_EQ(again, v);
  h.Destroy();
  EXPECT_FALSE(h.Value(&v));
}

TEST(Crypto, KeyLengthsAndDerivationRule) {
  crypto::Hash h;
  std::string md5;
  ASSERT_TRUE(h.Create(crypto::HashAlgorithm::kMd5) && h.HashData("pw") && h.Value(&md5));
  crypto::SessionKey k;
  // Plain ciphers take the leading bytes of the hash.
  ASSERT_TRUE(
      crypto::DeriveKey(crypto::HashAlgorithm::kMd5, md5, crypto::CipherAlgorithm::kRc4, &k));
  // An MD5 digest has 16 bytes. RC4 uses them all here, and DES below takes the first 8.
  EXPECT_EQ(k.key, md5);
  ASSERT_TRUE(
      crypto::DeriveKey(crypto::HashAlgorithm::kMd5, md5, crypto::CipherAlgorithm::kDes, &k));
  EXPECT_EQ(k.key, md5.substr(0, 8));
  // Triple DES expands the hash with the two pads, even when it is long enough.
  std::string inner(64, '\x36');
  std::string outer(64, '\x5C');
  // The digest goes into the first 16 bytes of each 64-byte block; the other 48 keep the plain pad
  // value.
  for (size_t i = 0; i < md5.size(); ++i) {
    inner[i] = static_cast<char>(inner[i] ^ md5[i]);
    outer[i] = static_cast<char>(outer[i] ^ md5[i]);
  }
  std::string a;
  std::string b;
  crypto::Hash ha;
  crypto::Hash hb;
  ASSERT_TRUE(ha.Create(crypto::HashAlgorithm::kMd5) && ha.HashData(inner) && ha.Value(&a));
  ASSERT_TRUE(hb.Create(crypto::HashAlgorithm::kMd5) && hb.HashData(outer) && hb.Value(&b));
  ASSERT_TRUE(crypto::DeriveKey(crypto::HashAlgorithm::kMd5, md5,
                                crypto::CipherAlgorithm::kTripleDes112, &k));
  // The two-key form needs 16 bytes, which is exactly the digest of the inner block.
  EXPECT_EQ(k.key, a);
  ASSERT_TRUE(
      crypto::DeriveKey(crypto::HashAlgorithm::kMd5, md5, crypto::CipherAlgorithm::kTripleDes, &k));
  // The three-key form needs 24 bytes: 16 from the first digest and 8 from the second.
  EXPECT_EQ(k.key, a + b.substr(0, 8));
}

// Each cipher against the openssl command line with the same key and a zero IV.
TEST(Crypto, CiphersMatchTheCommandLine) {
  struct Case {
    crypto::CipherAlgorithm alg;
    const char* cli;
  };
  const Case cases[] = {{crypto::CipherAlgorithm::kRc2, "rc2-cbc"},
                        {crypto::CipherAlgorithm::kRc4, "rc4"},
                        {crypto::CipherAlgorithm::kDes, "des-cbc"},
                        {crypto::CipherAlgorithm::kTripleDes, "des-ede3-cbc"},
                        {crypto::CipherAlgorithm::kTripleDes112, "des-ede-cbc"}};
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cli);
    crypto::SessionKey k;
    ASSERT_TRUE(crypto::DeriveKeyFromData(crypto::HashAlgorithm::kSha1, "secret", c.alg, &k));
    std::string data = "user|password";
    ASSERT_TRUE(crypto::Encrypt(k, &data, 64));
    // The text has 13 bytes. The stream cipher keeps that length, while the block ciphers pad it
    // to two blocks of 8.
    EXPECT_EQ(data.size(), c.alg == crypto::CipherAlgorithm::kRc4 ? 13u : 16u);
    testsupport::WriteFile(dir / "ct", data);
    // RC4 has no initial vector, so the option is left out for it. The 16 zero digits are one
    // block of 8 bytes.
    const std::string iv = c.alg == crypto::CipherAlgorithm::kRc4 ? "" : " -iv 0000000000000000";
    int status = -1;
    std::string plain = testsupport::RunCommand(
        "openssl enc -d -" + std::string(c.cli) + " -provider legacy -provider default -K " +
            Hex(k.key) + iv + " -in " + (dir / "ct").string(),
        &status);
    // The openssl tool must be installed and have its legacy provider, or this fails for reasons
    // outside the crypto code.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(plain, "user|password");
    ASSERT_TRUE(crypto::Decrypt(k, &data));
    EXPECT_EQ(data, "user|password");
  }
}

TEST(Crypto, BufferLimitAndBadCiphertext) {
  crypto::SessionKey k;
  ASSERT_TRUE(crypto::DeriveKeyFromData(crypto::HashAlgorithm::kMd5, "pw",
                                        crypto::CipherAlgorithm::kTripleDes112, &k));
  std::string data = "abc";
  EXPECT_FALSE(crypto::Encrypt(k, &data, 6));  // the padded block needs 8
  // A refused call must leave the caller's text unencrypted and whole.
  EXPECT_EQ(data, "abc");
  // The limit is inclusive: 3 bytes padded to 8 just fit.
  EXPECT_TRUE(crypto::Encrypt(k, &data, 8));
  EXPECT_EQ(data.size(), 8u);

  std::string odd = data.substr(0, 7);
  // Seven bytes are not a whole number of 8-byte blocks.
  EXPECT_FALSE(crypto::Decrypt(k, &odd));
  EXPECT_EQ(odd.size(), 7u);

  crypto::SessionKey other;
  ASSERT_TRUE(crypto::DeriveKeyFromData(crypto::HashAlgorithm::kMd5, "other",
                                        crypto::CipherAlgorithm::kTripleDes112, &other));
  std::string wrong = data;
  // Another key almost always leaves a padding that does not check.
  if (crypto::Decrypt(other, &wrong)) {
    // A wrong key can by chance produce a valid padding, for instance a last byte of 1, so failure
    // cannot be demanded; only the text must differ.
    EXPECT_NE(wrong, "abc");
  }
  std::string empty;
  EXPECT_TRUE(crypto::Encrypt(k, &empty, 8));
  // Padding is added even to an empty text, so 0 bytes become a full block, and decryption takes
  // it all off again.
  EXPECT_EQ(empty.size(), 8u);
  EXPECT_TRUE(crypto::Decrypt(k, &empty));
  EXPECT_EQ(empty, "");
}

TEST(Crypto, AlgorithmIdentifiers) {
  // MD2 has an identifier although Create refuses it, so having a number says nothing about being
  // usable.
  EXPECT_EQ(crypto::AlgorithmId(crypto::HashAlgorithm::kMd2), 0x8001u);
  EXPECT_EQ(crypto::AlgorithmId(crypto::HashAlgorithm::kSha1), 0x8004u);
  EXPECT_EQ(crypto::AlgorithmId(crypto::CipherAlgorithm::kRc2), 0x6602u);
  EXPECT_EQ(crypto::AlgorithmId(crypto::CipherAlgorithm::kRc4), 0x6801u);
  EXPECT_EQ(crypto::AlgorithmId(crypto::CipherAlgorithm::kTripleDes112), 0x6609u);
}

}  // namespace
