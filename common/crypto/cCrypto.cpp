/*
 * Passes texts to the cryptography layer as Windows-1252 bytes and turns its binary results back
 * into UTF-8. Hashing needs a fixed order, CreateHash, then HashDigestData, then GetDigestedData,
 * and hashState_ tracks it. Encryption and decryption need no such preparation: each derives a
 * fresh key from the current password, hash algorithm and cipher, so a changed setting counts from
 * the next call and both directions must use the same three. They share cryptState_, which marks
 * an operation under way.
 */
#include "common/crypto/cCrypto.h"

#include "common/crypto/CryptoSettings.h"
#include "base/text/Cp1252.h"
#include "platform/crypto/Crypto.h"

namespace cipher {
namespace {

constexpr std::string_view kSource = "Crypto";
constexpr std::string_view kBaseName = "Microsoft Base Cryptographic Provider v1.0";
constexpr std::string_view kEnhancedName = "Microsoft Enhanced Cryptographic Provider v1.0";

// Number 2 reaches MD5 through the default branch; SetHashAlgorithm keeps other numbers out.
crypto::HashAlgorithm HashOf(int n) {
  switch (n) {
    case 0:
      return crypto::HashAlgorithm::kMd2;
    case 1:
      return crypto::HashAlgorithm::kMd4;
    case 3:
      return crypto::HashAlgorithm::kSha1;
    default:
      return crypto::HashAlgorithm::kMd5;
  }
}

crypto::CipherAlgorithm CipherOf(int n) {
  switch (n) {
    case 1:
      return crypto::CipherAlgorithm::kRc4;
    case 2:
      return crypto::CipherAlgorithm::kDes;
    case 3:
      return crypto::CipherAlgorithm::kTripleDes;
    case 4:
      return crypto::CipherAlgorithm::kTripleDes112;
    default:
      return crypto::CipherAlgorithm::kRc2;
  }
}

std::string NoProviderText() {
  std::string text =
      "Unable to get a handle to key containers...\r\n"
      "Check your registry for the following names:\r\n";
  text.append(kBaseName).append("\r\n").append(kEnhancedName).append("\r\n");
  text += "Without them, Crypto won't work.";
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Construction completes even without a provider. Error 33 then stays in err_ until the next
// operation that clears it, and providerKind_ is 1, which bars the triple DES ciphers.
cCrypto::cCrypto() : hash_(std::make_unique<crypto::Hash>()) {
  // Settles the provider kind once; later operations acquire it again when they need it.
  if (InitProvider() != 1) Raise(kErrNoProvider, "Crypto.InitProvider", NoProviderText());
  providerHeld_ = false;
  password_ = DefaultPassPhrase();
}

cCrypto::~cCrypto() = default;

// Gives 1 when a provider is at hand. The kind is 2 (enhanced) unless the probe fails, which sets
// it to 1 (base). Success is remembered in providerHeld_, but a failure is not, so the next
// operation probes again.
int cCrypto::InitProvider() {
  if (providerHeld_) return 1;
  providerKind_ = 2;
  if (!crypto::ProviderAvailable()) {
    providerKind_ = 1;
    return 0;
  }
  providerHeld_ = true;
  return 1;
}

std::string cCrypto::Provider() const {
  return std::string(providerKind_ == 1 ? kBaseName : kEnhancedName);
}

// The result is false in every case, so that a caller can record the error and fail in one return
// statement.
bool cCrypto::Raise(std::int32_t code, std::string_view source, std::string_view description) {
  err_.Number = code;
  err_.Source = source;
  err_.Description = description;
  return false;
}

// The recorded source becomes "Crypto"; the source passed in survives only at the end of the
// description.
bool cCrypto::Reraise(std::int32_t number, std::string_view source, std::string_view description) {
  return Raise(number, kSource,
               std::string(description) + "\r\non line 0 triggered by " + std::string(source));
}

void cCrypto::Fire(CryptoEvent e) {
  if (events_) events_(e);
}

bool cCrypto::SetSpeed(int value) {
  err_ = {};
  if (value < 0 || value > 10) {
    return Raise(kObjectErrorBase + 1001, kSource, "Illegal property value");
  }
  speed_ = value;
  return true;
}

bool cCrypto::SetHashAlgorithm(int value) {
  err_ = {};
  if (value < 0 || value > 3) {
    return Raise(kObjectErrorBase + 1001, kSource, "Illegal property value");
  }
  hashAlgorithm_ = value;
  return true;
}

bool cCrypto::SetEncryptionAlgorithm(int value) {
  err_ = {};
  if (value < 0 || value > 4) return Raise(kObjectErrorBase + 1001, "", "Illegal property value");
  if (providerKind_ == 0) {
    return Raise(kObjectErrorBase + 1003, kSource,
                 "Failed to get a handle to your key containers\r\n"
                 "Please check if your Cryptographic providers are correctly installed!");
  }
  // Triple DES in both forms (3 and 4) needs the enhanced provider. A refused value leaves the
  // earlier algorithm in force.
  if (providerKind_ == 1 && value >= 3) {
    return Raise(kObjectErrorBase + 1014, kSource,
                 "Your Cryptographic Service Provider does not support this algorithm");
  }
  encryptionAlgorithm_ = value;
  return true;
}

std::uint32_t cCrypto::HashAlgorithmId() const {
  return crypto::AlgorithmId(HashOf(hashAlgorithm_));
}

std::uint32_t cCrypto::EncryptionAlgorithmId() const {
  return crypto::AlgorithmId(CipherOf(encryptionAlgorithm_));
}

// hashState_ is 0 with no hash object, 2 with one ready and 1 while data is being digested. A
// ready hash is destroyed first, which also discards its digest.
bool cCrypto::CreateHash() {
  err_ = {};
  if (hashState_ == 2) DestroyHash();
  if (InitProvider() != 1) {
    return Reraise(kErrNoProvider, "Crypto.InitProvider", NoProviderText());
  }
  if (!hash_->Create(HashOf(hashAlgorithm_))) {
    return Raise(kObjectErrorBase + 1002, kSource, "Unable to initialize Hash object");
  }
  hashState_ = 2;
  return true;
}

// SHA-1 gives 20 bytes and the MD hashes 16, so 20 is the longest digest accepted. An empty
// digest_ tells HashDigestData that the read failed.
void cCrypto::ReadHashValue() {
  std::string value;
  if (hash_->Value(&value) && value.size() <= 20) {
    digest_ = value;
  } else {
    digest_.clear();
  }
}

bool cCrypto::HashDigestData(std::string_view textArg) {
  if (hashState_ == 1) return true;
  err_ = {};
  // The old digest is dropped before any check, so a failed call cannot leave an earlier result to
  // be fetched as if it were new.
  hashDataReady_ = false;
  digest_.clear();
  if (hashState_ != 2) {
    return Reraise(kObjectErrorBase + 1004, kSource, "Hash Object has not been created yet");
  }
  Fire(CryptoEvent::kHashDataStart);
  hashState_ = 1;
  if (!hash_->HashData(text::Utf8ToCp1252(textArg))) {
    hashState_ = 2;
    return Raise(kObjectErrorBase + 1005, kSource, "Error 'digesting' data");
  }
  ReadHashValue();
  if (digest_.empty()) {
    hashState_ = 2;
    return Raise(kObjectErrorBase + 1006, kSource, "Error setting/getting digested data");
  }
  // Set before the completion event, so a handler of that event can already fetch the digest with
  // GetDigestedData.
  hashDataReady_ = true;
  hashState_ = 2;
  Fire(CryptoEvent::kHashDataComplete);
  return true;
}

bool cCrypto::GetDigestedData(int format, std::string* out) {
  err_ = {};
  if (format < 0 || format > 2) return Reraise(kObjectErrorBase, kSource, "");
  if (hashState_ == 0) {
    return Raise(kObjectErrorBase + 1002, kSource, "Hash object has not been created yet");
  }
  if (digest_.empty() || !hashDataReady_) {
    return Raise(kObjectErrorBase + 1020, kSource, "Nothing has been digested yet");
  }
  static const char* digits = "0123456789ABCDEF";
  std::string bytes;
  std::string r;
  for (unsigned char b : digest_) {
    if (format == 0) {
      r += digits[b >> 4];
      r += digits[b & 15];
      r += '\t';
    } else if (format == 1) {
      // No padding or separator is added: bytes 1 and 23 give "123", as do 12 and 3, so this form
      // cannot be turned back into bytes.
      r += std::to_string(b);
    } else {
      bytes += static_cast<char>(b);
    }
  }
  *out = format == 2 ? text::Cp1252ToUtf8(bytes) : r;
  return true;
}

bool cCrypto::DestroyHash() {
  err_ = {};
  // With no hash, or while one is digesting, nothing is destroyed and the call still succeeds.
  if (hashState_ != 2) return true;
  hash_->Destroy();
  digest_.clear();
  hashState_ = 0;
  hashDataReady_ = false;
  return true;
}

// Works on the Windows-1252 codes, not the UTF-8 bytes: the euro sign, three bytes in UTF-8, is
// the single code 80 hex and gives "80".
std::string cCrypto::ConvertBinary2Hex(std::string_view textArg) const {
  static const char* digits = "0123456789ABCDEF";
  std::string r;
  for (unsigned char b : text::Utf8ToCp1252(textArg)) {
    r += digits[b >> 4];
    r += digits[b & 15];
  }
  return r;
}

// "41F" gives the codes 65 and 15, since the last digit stands alone. Characters gather in a local
// string, so a bad digit leaves out untouched.
bool cCrypto::ConvertHex2Ascii(std::string_view hex, std::string* out) {
  err_ = {};
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    std::string_view pair = hex.substr(i, 2);
    int v = 0;
    for (char c : pair) {
      int d = HexDigit(c);
      if (d < 0) return Raise(kErrTypeMismatch, kSource, "Type mismatch");
      v = v * 16 + d;
    }
    bytes += static_cast<char>(v);
  }
  *out = text::Cp1252ToUtf8(bytes);
  return true;
}

// The hash algorithm shapes the key too: a text encrypted under MD5 needs MD5 set again to be
// decrypted, even with the same password and cipher.
bool cCrypto::DeriveKey(crypto::SessionKey* keyOut) {
  if (InitProvider() != 1) return false;
  return crypto::DeriveKeyFromData(HashOf(hashAlgorithm_), text::Utf8ToCp1252(password_),
                                   CipherOf(encryptionAlgorithm_), keyOut);
}

bool cCrypto::EncryptData(std::string_view textArg, std::string* out) {
  // State 1 means an event handler has called back into a running operation, whether that one
  // encrypts or decrypts.
  if (cryptState_ == 1) {
    out->clear();
    return true;
  }
  err_ = {};
  // Each return below must move the state off 1, or later calls would succeed with an empty text
  // and do no work.
  cryptState_ = 1;
  if (InitProvider() != 1) {
    cryptState_ = 0;
    return Reraise(kErrNoProvider, "Crypto.InitProvider", NoProviderText());
  }
  crypto::SessionKey key;
  if (!DeriveKey(&key)) {
    cryptState_ = 0;
    return Raise(kObjectErrorBase + 1011, kSource, "Error deriving a key for encryption");
  }
  Fire(CryptoEvent::kEncryptionDataStart);
  std::string bytes = text::Utf8ToCp1252(textArg);
  // Room for the text and one block of padding, so that short texts encrypt too.
  const std::size_t buffer = bytes.size() + crypto::BlockLength(key.algorithm);
  if (!crypto::Encrypt(key, &bytes, buffer)) {
    cryptState_ = 0;
    return Raise(kObjectErrorBase + 1009, kSource, "Error encrypting data");
  }
  *out = text::Cp1252ToUtf8(bytes);
  // Fired while the state is still 1, so a handler that encrypts or decrypts here gets the empty
  // text; out already holds the result.
  Fire(CryptoEvent::kEncryptionDataComplete);
  cryptState_ = 2;
  return true;
}

bool cCrypto::DecryptData(std::string_view textArg, std::string* out) {
  if (cryptState_ == 1) {
    out->clear();
    return true;
  }
  err_ = {};
  cryptState_ = 1;
  // Announced before the provider and key are obtained, unlike in EncryptData, so a start event
  // may be followed by a failure and no completion event.
  Fire(CryptoEvent::kDecryptionDataStart);
  if (InitProvider() != 1) {
    cryptState_ = 0;
    return Reraise(kErrNoProvider, "Crypto.InitProvider", NoProviderText());
  }
  crypto::SessionKey key;
  if (!DeriveKey(&key)) {
    cryptState_ = 0;
    return Raise(kObjectErrorBase + 1011, kSource, "Error to derive a key for decryption");
  }
  std::string bytes = text::Utf8ToCp1252(textArg);
  if (!crypto::Decrypt(key, &bytes)) {
    cryptState_ = 0;
    return Raise(kObjectErrorBase + 1012, kSource, "Error decrypting data");
  }
  *out = text::Cp1252ToUtf8(bytes);
  Fire(CryptoEvent::kDecryptionDataComplete);
  cryptState_ = 2;
  return true;
}

}  // namespace cipher
