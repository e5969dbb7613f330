/*
 * Checks where the default keys come from: built-in values apply until usable text values stand
 * under the machine's settings key, and then those replace them. The fixture points the registry
 * at a temporary folder through an environment variable and closes it before and after each test,
 * so no test sees another's values. The tests write values through the registry calls, read them
 * back through the key functions, and then follow them into CryptText and a new cCrypto object.
 */
#include "common/crypto/CryptoSettings.h"

#include "common/crypto/CryptText.h"
#include "common/crypto/cCrypto.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class CryptoSettings : public testing::Test {
 protected:
  // The members below are built before SetUp runs, so the registry is closed once the variable
  // already names the temporary folder.
  void SetUp() override { reg::CloseRegistry(); }
  void TearDown() override { reg::CloseRegistry(); }

  // The data goes in with its exact length, so a caller storing a text includes the ending NUL
  // itself. A failed ASSERT here leaves only this helper, and the test goes on.
  void SetMachineValue(std::string_view name, std::uint32_t type, std::string_view data) {
    reg::HKey k = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, cipher::kSettingsKey, 0,
                                  reg::kKeySetValue, &k, nullptr),
              reg::kErrorSuccess);
    ASSERT_EQ(reg::RegSetValueEx(k, name, type, reinterpret_cast<const std::uint8_t*>(data.data()),
                                 static_cast<std::uint32_t>(data.size())),
              reg::kErrorSuccess);
    reg::RegCloseKey(k);
  }

  // Must stay before env_, whose initializer takes the path from it.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", dir_.path().c_str()};
};

TEST_F(CryptoSettings, BuiltInValuesWithoutTheSettings) {
  EXPECT_EQ(cipher::DefaultScramblerKey(), "Quorbexil");
  EXPECT_EQ(cipher::DefaultPassPhrase(), "Tolbrek Skavendrupling");
  // Stored credentials use the scrambler key, not the default pass phrase.
  EXPECT_EQ(cipher::StoredCredentialsPassPhrase(), "Quorbexil");
  // Present but empty, or not a text: still the built-in values.
  SetMachineValue(cipher::kScramblerKeyValue, reg::kRegSz, std::string(1, '\0'));
  SetMachineValue(cipher::kPassPhraseValue, reg::kRegDword, std::string("\x07\0\0\0", 4));
  EXPECT_EQ(cipher::DefaultScramblerKey(), "Quorbexil");
  EXPECT_EQ(cipher::DefaultPassPhrase(), "Tolbrek Skavendrupling");
}

TEST_F(CryptoSettings, MachineValuesReplaceTheBuiltInOnes) {
  // The byte F8 is "ø" in code page 1252; the reader must return it as UTF-8 and drop the NUL
  // counted in the 7 bytes.
  SetMachineValue(cipher::kScramblerKeyValue, reg::kRegSz, std::string("N\xF8kkel\0", 7));
  SetMachineValue(cipher::kPassPhraseValue, reg::kRegSz, std::string("Other phrase\0", 13));
  EXPECT_EQ(cipher::DefaultScramblerKey(), "Nøkkel");
  EXPECT_EQ(cipher::DefaultPassPhrase(), "Other phrase");
  EXPECT_EQ(cipher::StoredCredentialsPassPhrase(), "Nøkkel");

  // The scrambler's default key is the setting; "ø" is above the key bound like any key's.
  std::string t = "x";
  cipher::CryptText(t, "", "encrypt", false);
  std::string same = "x";
  cipher::CryptText(same, "N?kkel", "encrypt", false);
  EXPECT_EQ(t, same);
  cipher::CryptText(t, "", "decrypt", false);
  EXPECT_EQ(t, "x");

  // The object is created after the value is written, so its password must start as the setting.
  cipher::cCrypto c;
  EXPECT_EQ(c.Password(), "Other phrase");
}

}  // namespace
