#pragma once
// Checking what was fetched: Ed25519 signatures and SHA-256 digests.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// True when `signature` (64 raw bytes) is a valid Ed25519 signature of `message` under the
// public key given as PEM text; false for any malformed key or signature.
bool VerifyEd25519(std::string_view publicKeyPem, std::string_view message,
                   std::string_view signature);

// The SHA-256 digest of the bytes, as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// The same of a regular file, read without following a link; nothing when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::filesystem::path& path);

// Decodes standard Base64 (with padding, no line breaks); nothing when the text is not that.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace crypto
