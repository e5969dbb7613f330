#pragma once
// The manager's credential cipher: hashes texts, derives a session key from a pass phrase and
// encrypts and decrypts texts with it, and converts binary texts to and from hexadecimal.
// Texts are UTF-8; they cross to the cryptography layer as their Windows-1252 bytes, and
// binary results come back one character per byte. Failures are reported by the result and
// Err() (number, source, description, as the callers test them).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace crypto {
class Hash;
struct SessionKey;
}  // namespace crypto

namespace cipher {

// The object-error base of the error numbers (as a signed 32-bit number).
inline constexpr std::int32_t kObjectErrorBase = -2147221504;  // 0x80040000
inline constexpr std::int32_t kErrNoProvider = 33;
inline constexpr std::int32_t kErrTypeMismatch = 13;

struct [[nodiscard]] CryptoError {
  std::int32_t Number = 0;
  std::string Source;
  std::string Description;
};

enum class CryptoEvent {
  kEncryptionDataStart,
  kEncryptionDataComplete,
  kDecryptionDataStart,
  kDecryptionDataComplete,
  kHashDataStart,
  kHashDataComplete,
};

class cCrypto {
 public:
  // Settles the provider; Err() holds error 33 when none can be had.
  cCrypto();
  ~cCrypto();
  cCrypto(const cCrypto&) = delete;
  cCrypto& operator=(const cCrypto&) = delete;

  std::string Provider() const;
  bool IsHashReady() const { return hashState_ == 2; }
  bool IsHashDataReady() const { return hashDataReady_; }

  int Speed() const { return speed_; }
  bool SetSpeed(int value);
  // 0 MD2, 1 MD4, 2 MD5, 3 SHA-1.
  int HashAlgorithm() const { return hashAlgorithm_; }
  bool SetHashAlgorithm(int value);
  const std::string& Password() const { return password_; }
  void SetPassword(std::string value) { password_ = std::move(value); }
  // 0 RC2, 1 RC4, 2 DES, 3 triple DES, 4 two-key triple DES.
  int EncryptionAlgorithm() const { return encryptionAlgorithm_; }
  bool SetEncryptionAlgorithm(int value);
  std::uint32_t HashAlgorithmId() const;
  std::uint32_t EncryptionAlgorithmId() const;

  bool CreateHash();
  bool HashDigestData(std::string_view text);
  // Format 0: upper-case hex pairs each followed by a TAB; 1: decimal numbers run together;
  // 2: one character per byte.
  bool GetDigestedData(int format, std::string* out);
  bool DestroyHash();

  std::string ConvertBinary2Hex(std::string_view text) const;
  // Pairs of hex digits to characters; a single last digit is read alone. Fails with error 13
  // on a pair that is not hexadecimal.
  bool ConvertHex2Ascii(std::string_view hex, std::string* out);

  // A call made from a handler of these operations' own events, while one is under way, gives
  // true with the empty text.
  bool EncryptData(std::string_view text, std::string* out);
  bool DecryptData(std::string_view text, std::string* out);

  void SetEventHandler(std::function<void(CryptoEvent)> handler) { events_ = std::move(handler); }
  // The error of the last failed operation.
  const CryptoError& Err() const { return err_; }

 private:
  void ReadHashValue();
  bool DeriveKey(crypto::SessionKey* key);
  int InitProvider();
  bool Raise(std::int32_t code, std::string_view source, std::string_view description);
  // An error met inside an operation, raised again with where it came from.
  bool Reraise(std::int32_t number, std::string_view source, std::string_view description);
  void Fire(CryptoEvent e);

  bool providerHeld_ = false;
  int providerKind_ = 0;
  std::unique_ptr<crypto::Hash> hash_;
  std::string digest_;
  int hashAlgorithm_ = 2;
  int hashState_ = 0;
  bool hashDataReady_ = false;
  std::string password_;
  int encryptionAlgorithm_ = 0;
  int cryptState_ = 0;
  int speed_ = 0;
  std::function<void(CryptoEvent)> events_;
  CryptoError err_;
};

}  // namespace cipher
