#pragma once
// Windows-1252, the code page of every 8-bit text the suite stores or sends (DAT and WNC
// files, INI files, datagrams, registry data). Text inside the programs is UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The character of one byte. Every byte has one: the five unassigned bytes map to the C1
// controls of the same number, so decoding is total and encoding gives the bytes back.
char32_t Cp1252ToCodePoint(std::uint8_t byte);

// The byte of one character, or -1 when the code page has none.
int CodePointToCp1252(char32_t cp);

// Bytes in Windows-1252 to UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to bytes in Windows-1252; a character outside the code page (or a byte that is not
// valid UTF-8) becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-8 decoding and encoding. Invalid sequences decode as U+FFFD, one per bad byte.
std::u32string Utf8ToU32(std::string_view utf8);
std::string U32ToUtf8(std::u32string_view chars);
void AppendUtf8(std::string& out, char32_t cp);

// Case mapping for the letters of Windows-1252 (a-z, the Latin-1 letters, Š Œ Ž Ÿ); every
// other character is returned unchanged.
char32_t UpperChar(char32_t cp);
char32_t LowerChar(char32_t cp);

}  // namespace text
