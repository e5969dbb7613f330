/*
 * Reads the signed update list: VerifiedListBytes cuts off the signature and gives back just the
 * bytes it covers, and SplitFields and IsSha256Hex then serve the single lines.
 */
#include "updater/core/ListFormat.h"

#include "base/text/VbStrings.h"
#include "platform/crypto/Signature.h"

#include <cctype>

namespace updater {

namespace {

std::string_view TrimSignatureTail(std::string_view s) {
  for (;;) {
    if (s.size() >= kLineBreak.size() && s.substr(s.size() - kLineBreak.size()) == kLineBreak)
      s.remove_suffix(kLineBreak.size());
    else if (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
      s.remove_suffix(1);
    else
      return s;
  }
}

}  // namespace

std::optional<std::string> VerifiedListBytes(std::string_view reply, std::string_view keyPem) {
  // The last mark counts, so the same text earlier in the list stays part of the signed bytes.
  const std::size_t mark = reply.rfind(kSignatureMark);
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view b64 = TrimSignatureTail(reply.substr(mark + kSignatureMark.size()));
  const std::optional<std::string> signature = crypto::DecodeBase64(b64);
  if (!signature) return std::nullopt;
  const std::string_view signedPart = reply.substr(0, mark);
  if (!crypto::VerifyEd25519(keyPem, signedPart, *signature)) return std::nullopt;
  return std::string(signedPart);
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> f = text::Split(line, "#");
  // "a#b#" gives "a" and "b", while "a#b##" keeps one empty third field.
  if (f.size() > 1 && f.back().empty()) f.pop_back();
  return f;
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  // The cast matters: isxdigit is undefined for negative char values.
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace updater
