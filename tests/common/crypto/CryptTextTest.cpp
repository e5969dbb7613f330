/*
 * Tests a reversible text scrambler whose output is a four-character marker, the key with each
 * code raised by a fixed offset, and the body with the key's codes added along it. The helpers
 * pass bytes in and out as Windows-1252, so that one character is one position, while the function
 * itself takes UTF-8 and changes its argument in place. Expected values are computed here from the
 * same arithmetic instead of being stored. An environment set up before the first test keeps the
 * machine's own settings out.
 */
#include "common/crypto/CryptText.h"

#include "common/crypto/CryptoSettings.h"
#include "base/text/Cp1252.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An empty registry, so that the built-in keys are in force whatever this machine has set.
class EmptyRegistry : public testing::Environment {
 public:
  // GoogleTest runs this before the first test, and the folder stays until all tests have ended,
  // so every test sees the same empty registry.
  void SetUp() override {
    dir_ = std::make_unique<testsupport::TempDir>();
    setenv("ZENVOLTA_REGISTRY_DIR", dir_->path().c_str(), 1);
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<testsupport::TempDir> dir_;
};

// The initializer runs before main, which is early enough for the environment to be in place when
// the tests start. GoogleTest owns the object and deletes it.
const testing::Environment* const kEmptyRegistry =
    testing::AddGlobalTestEnvironment(new EmptyRegistry);

using cipher::CryptText;

// Texts are given and compared as Windows-1252 bytes.
std::string Scramble(std::string_view bytes, std::string_view key = "") {
  // Each byte becomes one character, so any byte string can be passed through a function that
  // expects UTF-8.
  std::string t = text::Cp1252ToUtf8(bytes);
  CryptText(t, text::Cp1252ToUtf8(key), "encrypt", false);
  return text::Utf8ToCp1252(t);
}

std::string Unscramble(std::string_view bytes, std::string_view key = "") {
  std::string t = text::Cp1252ToUtf8(bytes);
  CryptText(t, text::Cp1252ToUtf8(key), "decrypt", false);
  return text::Utf8ToCp1252(t);
}

// Builds the key as it should appear after the marker. The cast to unsigned char keeps codes above
// 127 from turning negative before the offset is added.
std::string Carried(std::string_view key) {
  std::string r;
  for (char c : key) r += static_cast<char>(static_cast<unsigned char>(c) + cipher::kCarryOffset);
  return r;
}

TEST(CryptText, ConstantsKeepCarriedCodesValid) {
  // A key code is at most kKeyBound, so the highest carried code is the bound plus the offset,
  // which must fit in one byte. The substitute goes into keys itself and has to respect the same
  // bound.
  EXPECT_LE(static_cast<unsigned char>(cipher::kKeySubstitute), cipher::kKeyBound);
  EXPECT_LT(cipher::kKeyBound + cipher::kCarryOffset, 256);
}

TEST(CryptText, EveryByteRoundTrips) {
  std::string all;
  // Appends byte by byte because the text begins with code 0, which would end a C string at once.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (std::string_view key : {"", "K", "Quorbexil", "a\x01~ "}) {
    SCOPED_TRACE(key);
    const std::string s = Scramble(all, key);
    EXPECT_EQ(Unscramble(s, key), all);
  }
  std::string twice = all + all;
  EXPECT_EQ(Unscramble(Scramble(twice, "xy"), "xy"), twice);
}

TEST(CryptText, LayoutOfMarkerCarriedKeyAndBody) {
  const std::string key(cipher::kBuiltInScramblerKey);
  EXPECT_EQ(Scramble(""), "vryl" + Carried(key));
  EXPECT_EQ(Unscramble("vryl" + Carried(key)), "");

  const std::string plain = "PC-42 \xE6\xF8\xE5";
  const std::string s = Scramble(plain, "Bx");
  ASSERT_EQ(s.size(), 4 + 2 + plain.size());
  EXPECT_EQ(s.substr(0, 6), "vryl" + Carried("Bx"));
  // Body: code plus the key code, wrapping above 255 by 255; the key repeats along the text.
  for (size_t i = 0; i < plain.size(); ++i) {
    int c = static_cast<unsigned char>(plain[i]);
    int k = static_cast<unsigned char>("Bx"[i % 2]);
    // For example, ø (248) at index 7 meets 'x' (120): 368 is above 255, so the result is 113.
    int v = c + k > 255 ? c + k - 255 : c + k;
    EXPECT_EQ(static_cast<unsigned char>(s[6 + i]), v) << i;
  }
}

TEST(CryptText, ByteValuesOfTheOriginalArithmeticStillRead) {
  // Texts scrambled by the original shift (codes 0 to 254) unscramble unchanged.
  for (int k : {1, 65, 126}) {
    // Stops at 254 because this shift can't tell 255 from 0: with key code 65, 0 gives 65, and 255
    // gives 320 - 255 = 65 as well.
    for (int c = 0; c < 255; ++c) {
      int v = c + k > 255 ? c + k - 255 : c + k;
      std::string s = "vryl" + Carried(std::string(1, static_cast<char>(k))) +
                      std::string(1, static_cast<char>(v));
      EXPECT_EQ(Unscramble(s, std::string(1, static_cast<char>(k))),
                std::string(1, static_cast<char>(c)))
          << c << " " << k;
    }
  }
  // 255, which that shift merged with 0, survives.
  const std::string mixed("\xFF\x00\xFF", 3);
  EXPECT_EQ(Unscramble(Scramble(mixed, "Q"), "Q"), mixed);
}

TEST(CryptText, PlainTextWithoutMarker) {
  std::string t = "00:11:22:33:44:55";
  EXPECT_EQ(CryptText(t, "", "decrypt", false), "00:11:22:33:44:55");
  EXPECT_EQ(t, "00:11:22:33:44:55");

  // With the last argument true, the two results differ: the return value is still the text, while
  // the argument is replaced by the failure text.
  t = "plain";
  EXPECT_EQ(CryptText(t, "", "decrypt", true), "plain");
  EXPECT_EQ(t, cipher::kUnscrambleFailureText);

  // The marker in another letter case is no marker.
  t = "VRYLabcdefghijkl";
  EXPECT_EQ(CryptText(t, "", "decrypt", false), "VRYLabcdefghijkl");
}

TEST(CryptText, ModeIsExactlyEncrypt) {
  std::string t = "hello";
  CryptText(t, "", "Encrypt", false);  // unscrambles: no marker, so unchanged
  EXPECT_EQ(t, "hello");
  std::string s = "hello";
  EXPECT_EQ(CryptText(s, "", "encrypt", false), s);
  EXPECT_EQ(s.rfind("vryl", 0), 0u);
  std::string back = s;
  CryptText(back, "", "Encrypt", false);
  EXPECT_EQ(back, "hello");
}

TEST(CryptText, KeyCharactersAboveTheBoundBecomeTheSubstitute) {
  // The key literal below is split after \xF8 because b is a hex digit and would become part of
  // the escape.
  const std::string sub(1, cipher::kKeySubstitute);
  // "ø" (248) and DEL (127) are above the bound.
  const std::string a = Scramble("text",
                                 "a\xF8"
                                 "b\x7F");
  const std::string b = Scramble("text", "a" + sub + "b" + sub);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.substr(4, 4), Carried("a" + sub + "b" + sub));
  // "€" (128) is above the bound; a character outside the code page is "?" already.
  std::string t = "x";
  CryptText(t, "\xE2\x82\xAC\xE4\xB8\x80", "encrypt", false);
  // € becomes the single byte 128, so the key has two characters, carried right after the four of
  // the marker.
  EXPECT_EQ(text::Utf8ToCp1252(t).substr(4, 2), Carried(sub + "?"));
}

TEST(CryptText, WrongKeyGivesWrongBody) {
  const std::string s = Scramble("inventory", "abc");
  EXPECT_NE(Unscramble(s, "abd"), "inventory");
  EXPECT_EQ(Unscramble(s, "abd").size(), 9u);
  // Another length cuts the prefix in the wrong place.
  EXPECT_NE(Unscramble(s, "ab"), "inventory");
  // The key's length decides where the body starts. The text has 4 + 3 + 9 = 16 characters; a key
  // of two skips only 6 and leaves 10.
  EXPECT_EQ(Unscramble(s, "ab").size(), 10u);
}

TEST(CryptText, TooShortForItsPrefixIsShiftedWhole) {
  // Marker and two characters, with the nine-character default key.
  const std::string s = "vrylAB";
  // With this key the prefix would take 4 + 9 = 13 characters, but the text has 6. Nothing is cut
  // off then, and the marker is shifted back along with the rest.
  const std::string key(cipher::kBuiltInScramblerKey);
  std::string expect;
  for (size_t i = 0; i < s.size(); ++i) {
    int v = static_cast<unsigned char>(s[i]) - static_cast<unsigned char>(key[i % key.size()]);
    expect += static_cast<char>(v < 0 ? v + 255 : v);
  }
  EXPECT_EQ(Unscramble(s), expect);
}

TEST(CryptText, TextIsUtf8AndKeyArgumentIsNotChanged) {
  std::string t = "Bjørn Ødegård";
  const std::string key = "nøkkel";
  std::string s = t;
  CryptText(s, key, "encrypt", false);
  // Counted in characters: 4 for the marker, 6 for the key and 13 for the name, although ø, Ø and
  // å take two bytes each in UTF-8.
  EXPECT_EQ(text::Utf8ToCp1252(s).size(), 4 + 6 + 13u);
  CryptText(s, key, "decrypt", false);
  EXPECT_EQ(s, t);
  EXPECT_EQ(key, "nøkkel");
}

}  // namespace
