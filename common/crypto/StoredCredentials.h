#pragma once
// The discovery defaults' stored WMI credentials (DefaultWMISecurity): the user name, "|" and
// the password, encrypted with two-key triple DES under the suite's pass phrase for stored
// credentials and kept as upper-case hexadecimal text. The options dialog writes the value; the
// discovery windows read it.

#include <string>
#include <string_view>

namespace cipher {

inline constexpr std::string_view kDefaultWmiSecurityValue = "DefaultWMISecurity";
// The credential cipher's two-key triple DES.
inline constexpr int kStoredCredentialsAlgorithm = 4;

struct StoredCredentials {
  std::string user;
  std::string password;
};

// The hexadecimal text of user "|" password; false (out untouched) when encryption fails.
bool EncryptStoredCredentials(const StoredCredentials& credentials, std::string* hex);

// The credentials of a stored text, split at its first "|" so that a password may hold "|";
// false (out untouched) when the text cannot be decoded or decrypted or holds no "|".
bool DecryptStoredCredentials(std::string_view hex, StoredCredentials* out);

}  // namespace cipher
