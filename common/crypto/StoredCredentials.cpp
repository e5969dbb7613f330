/*
 * Packs a user name and password into one hexadecimal text and unpacks it again. Each call sets up
 * its own cCrypto through Prepare, so both directions share one algorithm and pass phrase.
 */
#include "common/crypto/StoredCredentials.h"

#include "common/crypto/CryptoSettings.h"
#include "common/crypto/cCrypto.h"

namespace cipher {

namespace {

bool Prepare(cCrypto& c) {
  if (!c.SetEncryptionAlgorithm(kStoredCredentialsAlgorithm)) return false;
  c.SetPassword(StoredCredentialsPassPhrase());
  return true;
}

}  // namespace

// The user name must hold no "|": "a|b" with "c" would come back as "a" with "b|c".
bool EncryptStoredCredentials(const StoredCredentials& credentials, std::string* hex) {
  cCrypto c;
  if (!Prepare(c)) return false;
  std::string sealed;
  if (!c.EncryptData(credentials.user + "|" + credentials.password, &sealed) || sealed.empty())
    return false;
  *hex = c.ConvertBinary2Hex(sealed);
  return true;
}

bool DecryptStoredCredentials(std::string_view hex, StoredCredentials* out) {
  cCrypto c;
  if (!Prepare(c)) return false;
  std::string sealed;
  std::string plain;
  if (!c.ConvertHex2Ascii(hex, &sealed) || !c.DecryptData(sealed, &plain)) return false;
  const std::size_t bar = plain.find('|');
  // Tested before out is written, so a failure leaves the caller's credentials alone.
  if (bar == std::string::npos) return false;
  out->user = plain.substr(0, bar);
  out->password = plain.substr(bar + 1);
  return true;
}

}  // namespace cipher
