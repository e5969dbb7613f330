/*
 * Tests the hex text that stores a user and a password together. The pair is joined with a bar,
 * encrypted by cCrypto under algorithm 4 with the stored-credentials pass phrase, and written as
 * hex digits. The tests go both ways through the helper functions, feed the decoder a value built
 * directly with cCrypto, and confirm that unreadable input leaves the caller's structure
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/crypto/CryptoSettings.h"
#include "common/crypto/StoredCredentials.h"
#include "common/crypto/cCrypto.h"

namespace {

using cipher::StoredCredentials;

// Since the first bar ends the user, bars are tried only in the password: "u|a|b|c" must give "u"
// and "a|b|c". An empty user or password must survive as well.
TEST(StoredCredentials, RoundTripsAndSplitsAtTheFirstBar) {
  struct Case {
    StoredCredentials in;
  };
  const Case cases[] = {
      {{"admin", "secret"}}, {{"u", "a|b|c"}},        {{"", "only-password"}},
      {{"only-user", ""}},   {{"brukær", "pässørd"}},
  };
  for (const Case& c : cases) {
    std::string hex;
    ASSERT_TRUE(cipher::EncryptStoredCredentials(c.in, &hex)) << c.in.user;
    ASSERT_FALSE(hex.empty());
    // "admin|secret" is 12 bytes, padded to 16, which makes 32 digits.
    EXPECT_EQ(hex.size() % 16, 0u) << "whole DES blocks, two digits a byte";
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
    StoredCredentials out;
    ASSERT_TRUE(cipher::DecryptStoredCredentials(hex, &out)) << hex;
    EXPECT_EQ(out.user, c.in.user);
    EXPECT_EQ(out.password, c.in.password);
  }
}

TEST(StoredCredentials, IsTheCipherOfTheCryptoClass) {
  // A value written by the crypto class directly, as the discovery windows' writer does.
  cipher::cCrypto c;
  // Algorithm and pass phrase must both match what the decoder sets up, or the text would not
  // decrypt.
  ASSERT_TRUE(c.SetEncryptionAlgorithm(4));
  c.SetPassword(cipher::StoredCredentialsPassPhrase());
  std::string sealed;
  ASSERT_TRUE(c.EncryptData("user|pw", &sealed));
  StoredCredentials out;
  ASSERT_TRUE(cipher::DecryptStoredCredentials(c.ConvertBinary2Hex(sealed), &out));
  EXPECT_EQ(out.user, "user");
  EXPECT_EQ(out.password, "pw");
}

TEST(StoredCredentials, UnreadableTextsLeaveTheOutputAlone) {
  cipher::cCrypto c;
  ASSERT_TRUE(c.SetEncryptionAlgorithm(4));
  c.SetPassword(cipher::StoredCredentialsPassPhrase());
  std::string sealed;
  ASSERT_TRUE(c.EncryptData("no bar here", &sealed));
  const std::string noBar = c.ConvertBinary2Hex(sealed);
  // The three texts fail at different stages: "XYZ" is not hex, "0011" is two bytes and no whole
  // block, and the last decrypts properly but has no bar to split at.
  for (const std::string& bad : {std::string("XYZ"), std::string("0011"), noBar}) {
    // Preset values show that the output is written only after every step has succeeded.
    StoredCredentials out{"kept", "kept"};
    EXPECT_FALSE(cipher::DecryptStoredCredentials(bad, &out)) << bad;
    EXPECT_EQ(out.user, "kept");
    EXPECT_EQ(out.password, "kept");
  }
}

}  // namespace
