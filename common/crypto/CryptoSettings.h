#pragma once
// The built-in keys of the scrambler and the credential cipher, as settings shared by every
// program: REG_SZ values under the machine's key below, each falling back to its built-in
// value when absent, empty or not a text. Only an administrator can change them, and every
// program reading the same machine root uses the same values.

#include <string>
#include <string_view>

namespace cipher {

inline constexpr std::string_view kSettingsKey = "Software\\Zenvolta\\Common";
inline constexpr std::string_view kScramblerKeyValue = "ScramblerKey";
inline constexpr std::string_view kPassPhraseValue = "CipherPassPhrase";

inline constexpr std::string_view kBuiltInScramblerKey = "Quorbexil";
inline constexpr std::string_view kBuiltInPassPhrase = "Tolbrek Skavendrupling";

// A REG_SZ (or REG_EXPAND_SZ) value under the key above as UTF-8 text up to its first NUL;
// false when the key or the value is absent or not a text.
bool ReadCommonSetting(std::string_view valueName, std::string* out);

// The scrambler's default key (UTF-8).
std::string DefaultScramblerKey();

// The credential cipher's default pass phrase, set on every new cCrypto object (UTF-8).
std::string DefaultPassPhrase();

// The pass phrase of the stored discovery credentials (DefaultWMISecurity): the scrambler's
// key, so that one value serves the job records and the credentials.
inline std::string StoredCredentialsPassPhrase() {
  return DefaultScramblerKey();
}

}  // namespace cipher
