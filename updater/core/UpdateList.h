#pragma once
// The update list: fetched for the product, its signature checked, split into entries, and the
// entries whose installed file differs or is missing collected.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

inline constexpr std::string_view kSignatureMark = "SIG#ED25519#";

// The list's address: http://<host>/update/update.asp?swid=<code>; "" for product 0 or no
// usable host.
std::string UpdateListUrl();

// "http://" and the host when it is "host[:port]" of letters, digits, "-" and "." with a port
// of 1 to 65535; "" otherwise.
std::string ServerRoot();

// The bytes before the last signature mark when the Base64 after it (trailing "<BR>", CR, LF
// and blanks aside) is a valid Ed25519 signature of them under the key; nothing otherwise.
std::optional<std::string> VerifiedListBytes(std::string_view reply, std::string_view keyPem);

// A line's fields split at "#", one empty field after a final "#" dropped.
std::vector<std::string> SplitFields(std::string_view line);

// True for 64 hexadecimal digits.
bool IsSha256Hex(std::string_view text);

// Fills UpdateLines, UpdateLineCount, UpdatesFound, UpdateTotalBytes and appends to
// UpdateEntries. checkOnly starts at line 3 (lines 0 to 2 belong to the updater itself).
void CheckUpdateList(bool checkOnly);

// The same on a reply already fetched (tests, and CheckUpdateList itself).
void CheckUpdateReply(std::string_view reply, bool checkOnly);

}  // namespace updater
