#pragma once
// Hashes, session-key derivation and ciphers in the shape of the platform's cryptography
// provider (the enhanced provider's algorithms, default key lengths, CBC with a zero IV and
// block padding), over OpenSSL 3. Data are byte strings; nothing here knows about text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace crypto {

enum class HashAlgorithm { kMd2, kMd4, kMd5, kSha1 };
enum class CipherAlgorithm { kRc2, kRc4, kDes, kTripleDes, kTripleDes112 };

// The platform's algorithm identifiers (0x8003 for MD5, 0x6609 for two-key triple DES, ...).
std::uint32_t AlgorithmId(HashAlgorithm alg);
std::uint32_t AlgorithmId(CipherAlgorithm alg);

// Cipher block length in bytes: 8 for the block ciphers, 1 for RC4.
std::size_t BlockLength(CipherAlgorithm alg);

// True when the provider can be had (OpenSSL's default provider loaded in our library
// context). The legacy algorithms (MD4, RC2, RC4, DES) also need the legacy provider; when it
// is missing only they fail.
bool ProviderAvailable();

// One hash object. Once its value has been read the hash is finished: further data fail,
// as on the platform.
class Hash {
 public:
  Hash();
  ~Hash();
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  // False when the algorithm is not available (MD2 is not built into Debian's OpenSSL).
  bool Create(HashAlgorithm alg);
  bool HashData(std::string_view bytes);
  // The digest (16 or 20 bytes); false when there is no hash object.
  bool Value(std::string* digest);
  void Destroy();
  bool IsCreated() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A derived session key: the algorithm and its key bytes.
struct SessionKey {
  CipherAlgorithm algorithm = CipherAlgorithm::kRc2;
  std::string key;
};

// Derives the session key of `alg` from a finished hash value made with `hashAlg`, by the
// provider's rule: the leading bytes of the hash, and for triple DES keys from hashes
// outside the SHA-2 family the hash is first expanded with the 0x36/0x5C pads.
// Key lengths: RC2 and RC4 16 bytes, DES 8, two-key triple DES 16, triple DES 24.
bool DeriveKey(HashAlgorithm hashAlg, std::string_view hashValue, CipherAlgorithm alg,
               SessionKey* key);

// Hashes `bytes` with `hashAlg` and derives the key from it.
bool DeriveKeyFromData(HashAlgorithm hashAlg, std::string_view bytes, CipherAlgorithm alg,
                       SessionKey* key);

// Encrypts `data` in place as the final block (block ciphers pad it). Fails, leaving `data`
// as it was, when the result would be longer than `bufferLength`.
bool Encrypt(const SessionKey& key, std::string* data, std::size_t bufferLength);

// Decrypts `data` in place as the final block; fails on a length or padding that does not fit.
bool Decrypt(const SessionKey& key, std::string* data);

}  // namespace crypto
