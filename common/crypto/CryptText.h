#pragma once
// The suite's keyed character-shift scrambler for short texts kept where a casual reader should
// not see them (discovery job records, identity fields of a unit record). The arithmetic is on
// the Windows-1252 codes of the characters.

#include <string>
#include <string_view>

namespace cipher {

// Marker in front of every scrambled text, compared case-sensitively.
inline constexpr std::string_view kScrambleMarker = "vryl";
// A key character above the bound is replaced by the substitute before use; the carried key
// holds each key character's code plus the offset (bound + offset stays below 256).
inline constexpr int kKeyBound = 126;
inline constexpr char kKeySubstitute = '?';
inline constexpr int kCarryOffset = 33;

inline constexpr std::string_view kUnscrambleFailureText =
    "XXXXXXXX Feil ved dekryptering XXXXXXXX";

// Mode "encrypt" (exactly) scrambles `text` in place; any other mode unscrambles it. An empty
// key means the default key (DefaultScramblerKey). Unscrambling a text without the marker
// leaves it as it is, or with reportFailure sets it to kUnscrambleFailureText; the result is
// then the text as given. Otherwise the result is the new text.
std::string CryptText(std::string& text, std::string_view key, std::string_view mode,
                      bool reportFailure);

}  // namespace cipher
