#include "common/crypto/CryptText.h"

#include "base/text/Cp1252.h"
#include "common/crypto/CryptoSettings.h"

namespace cipher {
namespace {

// Characters above the bound become the substitute, so every carried code is a valid byte.
std::string PrepareKey(std::string_view key) {
  std::string bytes = text::Utf8ToCp1252(key);
  for (char& c : bytes) {
    if (static_cast<unsigned char>(c) > kKeyBound) c = kKeySubstitute;
  }
  return bytes;
}

// The shift keeps codes 0 to 254 where the original arithmetic puts them (1 to 255 with a
// non-NUL key character) and sends 255, which that arithmetic merged with 0, to the one code
// it never produces, 0; so every character survives and old scrambled texts still read.
unsigned char Forward(unsigned char c, unsigned char s) {
  if (s == 0) return c;
  if (c == 255) return 0;
  int v = c + s;
  return static_cast<unsigned char>(v > 255 ? v - 255 : v);
}

unsigned char Backward(unsigned char c, unsigned char s) {
  if (s == 0) return c;
  if (c == 0) return 255;
  int v = c - s;
  return static_cast<unsigned char>(v < 0 ? v + 255 : v);
}

}  // namespace

std::string CryptText(std::string& textArg, std::string_view key, std::string_view mode,
                      bool reportFailure) {
  std::string bytes = text::Utf8ToCp1252(textArg);
  const bool encrypt = mode == "encrypt";
  if (!encrypt && bytes.compare(0, kScrambleMarker.size(), kScrambleMarker) != 0) {
    // Not scrambled: no key is needed, so the settings are not read.
    std::string given = textArg;
    if (reportFailure) textArg = std::string(kUnscrambleFailureText);
    return given;
  }
  std::string k = PrepareKey(key);
  if (k.empty()) k = PrepareKey(DefaultScramblerKey());
  const std::size_t n = k.size();

  if (encrypt) {
    std::string out(kScrambleMarker);
    for (char c : k) out += static_cast<char>(static_cast<unsigned char>(c) + kCarryOffset);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      out += static_cast<char>(
          Forward(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(k[i % n])));
    }
    textArg = text::Cp1252ToUtf8(out);
    return textArg;
  }

  // A text shorter than its prefix cannot be cut; it is shifted back whole.
  const std::size_t prefix = kScrambleMarker.size() + n;
  std::string body = bytes.size() >= prefix ? bytes.substr(prefix) : bytes;
  for (std::size_t i = 0; i < body.size(); ++i) {
    body[i] = static_cast<char>(
        Backward(static_cast<unsigned char>(body[i]), static_cast<unsigned char>(k[i % n])));
  }
  textArg = text::Cp1252ToUtf8(body);
  return textArg;
}

}  // namespace cipher
