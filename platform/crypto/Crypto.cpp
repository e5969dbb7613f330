/*
 * Provides hashing, key derivation and symmetric encryption on OpenSSL's fetched algorithms, which
 * come from one private library context set up at first use. Bytes go through a Hash to a digest,
 * DeriveKey turns the digest into a SessionKey, and Encrypt and Decrypt run that key through the
 * shared RunCipher. A Hash must be created before it takes data, and reading its value closes it
 * until Create starts it over. Failures are reported as false, with output arguments left as they
 * were.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

namespace crypto {
namespace {

// Our own library context, so that loading the legacy provider touches nobody else's.
struct Providers {
  OSSL_LIB_CTX* ctx = nullptr;
  bool available = false;
};

const Providers& GetProviders() {
  // A function-local static is initialised once even when several threads arrive together. The
  // context and its providers are not released, so they stay usable for the rest of the process.
  static const Providers p = [] {
    Providers r;
    r.ctx = OSSL_LIB_CTX_new();
    if (!r.ctx) return r;
    // Only the default provider decides availability; the result of loading the legacy one is
    // ignored on purpose.
    r.available = OSSL_PROVIDER_load(r.ctx, "default") != nullptr;
    // Without it MD4, RC2, RC4 and DES fail on their own; the rest still works.
    OSSL_PROVIDER_load(r.ctx, "legacy");
    return r;
  }();
  return p;
}

const char* HashName(HashAlgorithm alg) {
  switch (alg) {
    case HashAlgorithm::kMd2:
      return "MD2";
    case HashAlgorithm::kMd4:
      return "MD4";
    case HashAlgorithm::kMd5:
      return "MD5";
    case HashAlgorithm::kSha1:
      return "SHA1";
  }
  return "";
}

const char* CipherName(CipherAlgorithm alg) {
  switch (alg) {
    case CipherAlgorithm::kRc2:
      return "RC2-CBC";
    case CipherAlgorithm::kRc4:
      return "RC4";
    case CipherAlgorithm::kDes:
      return "DES-CBC";
    case CipherAlgorithm::kTripleDes:
      return "DES-EDE3-CBC";
    case CipherAlgorithm::kTripleDes112:
      return "DES-EDE-CBC";
  }
  return "";
}

std::size_t KeyLength(CipherAlgorithm alg) {
  switch (alg) {
    case CipherAlgorithm::kRc2:
    case CipherAlgorithm::kRc4:
    case CipherAlgorithm::kTripleDes112:
      return 16;
    case CipherAlgorithm::kDes:
      return 8;
    case CipherAlgorithm::kTripleDes:
      return 24;
  }
  return 0;
}

// Hashes in one go; a failure at any step, such as an algorithm that cannot be fetched, leaves the
// output untouched.
bool Digest(HashAlgorithm alg, std::string_view bytes, std::string* out) {
  Hash h;
  return h.Create(alg) && h.HashData(bytes) && h.Value(out);
}

// Runs the cipher over `in` as one final block.
bool RunCipher(const SessionKey& key, std::string_view in, bool encrypt, std::string* out) {
  const Providers& p = GetProviders();
  // The key length must match exactly, because OpenSSL gets only a bare pointer to the key and
  // reads as many bytes as the cipher calls for.
  if (!p.available || key.key.size() != KeyLength(key.algorithm)) return false;
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(p.ctx, CipherName(key.algorithm), nullptr);
  if (!cipher) return false;
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  bool ok = c != nullptr;
  // Sixteen zero bytes are more than the 8-byte blocks used here need. Both directions start from
  // the same vector, so none has to travel with the data.
  const unsigned char iv[16] = {};
  const auto* k = reinterpret_cast<const unsigned char*>(key.key.data());
  if (ok && key.algorithm == CipherAlgorithm::kRc2) {
    // RC2 takes the whole 128-bit key as its effective key length.
    unsigned int keyBits = 128;
    OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(OSSL_CIPHER_PARAM_RC2_KEYBITS, &keyBits),
                           OSSL_PARAM_construct_end()};
    // RC2 is set up in two passes: the cipher is chosen without a key, then the key length and
    // effective bits are set, and only then is the key loaded. The key schedule is computed at
    // loading, so settings made later would come too late for it.
    ok = EVP_CipherInit_ex2(c, cipher, nullptr, nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
         EVP_CIPHER_CTX_set_key_length(c, static_cast<int>(key.key.size())) == 1 &&
         EVP_CIPHER_CTX_set_params(c, params) == 1 &&
         EVP_CipherInit_ex2(c, nullptr, k, iv, encrypt ? 1 : 0, nullptr) == 1;
  } else if (ok) {
    ok = EVP_CipherInit_ex2(c, cipher, k, iv, encrypt ? 1 : 0, nullptr) == 1;
  }
  // Leaves room for the padding block: 8 bytes of input to a block cipher encrypt to 16.
  std::string buf(in.size() + 32, '\0');
  int n1 = 0;
  int n2 = 0;
  if (ok) {
    auto* o = reinterpret_cast<unsigned char*>(buf.data());
    // The final step writes behind the n1 bytes already produced. When decrypting, it also checks
    // and strips the padding, so a wrong key usually shows up here.
    ok = EVP_CipherUpdate(c, o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                          static_cast<int>(in.size())) == 1 &&
         EVP_CipherFinal_ex(c, o + n1, &n2) == 1;
  }
  EVP_CIPHER_CTX_free(c);
  EVP_CIPHER_free(cipher);
  if (!ok) return false;
  // Cuts the buffer to the bytes really written, which after decryption of padded data is less
  // than the input.
  buf.resize(static_cast<std::size_t>(n1 + n2));
  *out = std::move(buf);
  return true;
}

}  // namespace

std::uint32_t AlgorithmId(HashAlgorithm alg) {
  switch (alg) {
    case HashAlgorithm::kMd2:
      return 0x8001;
    case HashAlgorithm::kMd4:
      return 0x8002;
    case HashAlgorithm::kMd5:
      return 0x8003;
    case HashAlgorithm::kSha1:
      return 0x8004;
  }
  return 0;
}

std::uint32_t AlgorithmId(CipherAlgorithm alg) {
  switch (alg) {
    case CipherAlgorithm::kRc2:
      return 0x6602;
    case CipherAlgorithm::kRc4:
      return 0x6801;
    case CipherAlgorithm::kDes:
      return 0x6601;
    case CipherAlgorithm::kTripleDes:
      return 0x6603;
    case CipherAlgorithm::kTripleDes112:
      return 0x6609;
  }
  return 0;
}

std::size_t BlockLength(CipherAlgorithm alg) {
  return alg == CipherAlgorithm::kRc4 ? 1 : 8;
}

bool ProviderAvailable() {
  return GetProviders().available;
}

struct Hash::State {
  EVP_MD* md = nullptr;
  EVP_MD_CTX* ctx = nullptr;
  bool finished = false;
  std::string value;
  // Both free functions accept null, so a State that Create abandons halfway is cleaned up as
  // well.
  ~State() {
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
  }
};

Hash::Hash() = default;
Hash::~Hash() = default;

bool Hash::Create(HashAlgorithm alg) {
  // The old hash goes first, so a failed Create leaves the object empty rather than still holding
  // the earlier hash.
  Destroy();
  const Providers& p = GetProviders();
  if (!p.available) return false;
  auto s = std::make_unique<State>();
  s->md = EVP_MD_fetch(p.ctx, HashName(alg), nullptr);
  if (!s->md) return false;
  s->ctx = EVP_MD_CTX_new();
  if (!s->ctx || EVP_DigestInit_ex2(s->ctx, s->md, nullptr) != 1) return false;
  state_ = std::move(s);
  return true;
}

bool Hash::HashData(std::string_view bytes) {
  if (!state_ || state_->finished) return false;
  return EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size()) == 1;
}

bool Hash::Value(std::string* digest) {
  if (!state_) return false;
  // An OpenSSL digest context can be finalised only once, so the first read stores the digest and
  // later reads return the stored copy.
  if (!state_->finished) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(state_->ctx, md, &n) != 1) return false;
    state_->value.assign(reinterpret_cast<const char*>(md), n);
    state_->finished = true;
  }
  *digest = state_->value;
  return true;
}

void Hash::Destroy() {
  state_.reset();
}

bool Hash::IsCreated() const {
  return state_ != nullptr;
}

bool DeriveKey(HashAlgorithm hashAlg, std::string_view hashValue, CipherAlgorithm alg,
               SessionKey* key) {
  const std::size_t n = KeyLength(alg);
  std::string material(hashValue);
  // An MD5 digest has 16 bytes, too few for the 24 of triple DES; hashing the two padded blocks
  // gives 16 + 16 = 32, of which the first 24 are used. The two-key form takes this path too,
  // although 16 bytes would be enough, so its key differs from the plain digest.
  if (alg == CipherAlgorithm::kTripleDes || alg == CipherAlgorithm::kTripleDes112) {
    // The digest is XORed into 64-byte pads by index, so a longer one would run past their end.
    // Pad bytes beyond the digest stay as they are.
    if (hashValue.size() > 64) return false;
    std::string inner(64, '\x36');
    std::string outer(64, '\x5C');
    for (std::size_t i = 0; i < hashValue.size(); ++i) {
      inner[i] = static_cast<char>(inner[i] ^ hashValue[i]);
      outer[i] = static_cast<char>(outer[i] ^ hashValue[i]);
    }
    std::string a;
    std::string b;
    if (!Digest(hashAlg, inner, &a) || !Digest(hashAlg, outer, &b)) return false;
    material = a + b;
  }
  // Surplus bytes are dropped: a 20-byte SHA-1 digest gives RC4 its first 16 bytes and DES its
  // first 8.
  if (material.size() < n) return false;
  key->algorithm = alg;
  key->key = material.substr(0, n);
  return true;
}

bool DeriveKeyFromData(HashAlgorithm hashAlg, std::string_view bytes, CipherAlgorithm alg,
                       SessionKey* key) {
  std::string value;
  return Digest(hashAlg, bytes, &value) && DeriveKey(hashAlg, value, alg, key);
}

bool Encrypt(const SessionKey& key, std::string* data, std::size_t bufferLength) {
  std::string out;
  // The limit applies to the encrypted length: 16 bytes under a block cipher grow to 24 and need a
  // limit of at least 24, while RC4 keeps the length.
  if (!RunCipher(key, *data, true, &out) || out.size() > bufferLength) return false;
  *data = std::move(out);
  return true;
}

bool Decrypt(const SessionKey& key, std::string* data) {
  std::string out;
  if (!RunCipher(key, *data, false, &out)) return false;
  *data = std::move(out);
  return true;
}

}  // namespace crypto
