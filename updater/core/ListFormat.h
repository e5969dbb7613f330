#pragma once
// The update list's format: lines at "<BR>", fields at "#", and the signature that ends it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

inline constexpr std::string_view kLineBreak = "<BR>";
inline constexpr std::string_view kSignatureMark = "SIG#ED25519#";

// The bytes before the last signature mark when the Base64 after it (trailing "<BR>", CR, LF
// and blanks aside) is a valid Ed25519 signature of them under the key; nothing otherwise.
std::optional<std::string> VerifiedListBytes(std::string_view reply, std::string_view keyPem);

// A line's fields split at "#", one empty field after a final "#" dropped.
std::vector<std::string> SplitFields(std::string_view line);

// True for 64 hexadecimal digits.
bool IsSha256Hex(std::string_view text);

}  // namespace updater
