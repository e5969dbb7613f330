#pragma once
// The string functions the programs use, with their BASIC rules, on UTF-8 text counted in
// characters (code points), so that "ø" counts as one. Positions are 1-based; 0 means "not
// found". Arguments that the BASIC runtime rejects (a negative length, a start below 1) are
// clamped instead, so that a call never fails.

#include <string>
#include <string_view>
#include <vector>

namespace text {

// Binary compares code points; Text compares without regard to the case of the letters of
// Windows-1252 (a-z, the Latin-1 letters, Š Œ Ž Ÿ).
enum class Compare { kBinary, kText };

long Len(std::string_view s);
std::string Left(std::string_view s, long n);
std::string Right(std::string_view s, long n);
// The characters from start (1-based) on, at most length of them; length < 0 means the rest.
std::string Mid(std::string_view s, long start, long length = -1);

// Position of find in s, searching from start; an empty find gives start (when start is within
// s plus one), as the runtime does.
long InStr(std::string_view s, std::string_view find, long start = 1,
           Compare cmp = Compare::kBinary);
// Position of the last find that ends at or before start (-1: the end of s).
long InStrRev(std::string_view s, std::string_view find, long start = -1,
              Compare cmp = Compare::kBinary);

std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// Blanks (U+0020) only, as the runtime does; tabs and line breaks stay.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Replaces up to count occurrences (-1: all) of find in s from start on; the result begins at
// start, as the runtime's does. An empty find gives the text from start unchanged.
std::string Replace(std::string_view s, std::string_view find, std::string_view with,
                    long start = 1, long count = -1, Compare cmp = Compare::kBinary);

// Splits at every delimiter; limit > 0 gives at most that many parts (the last one holds the
// rest). An empty text gives no parts; an empty delimiter gives the whole text as one part.
std::vector<std::string> Split(std::string_view s, std::string_view delimiter = " ",
                               long limit = -1, Compare cmp = Compare::kBinary);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter = " ");

std::string Space(long n);
// n times the character c (the first character of a text in the text form).
std::string String(long n, char32_t c);
std::string String(long n, std::string_view c);

// The Windows-1252 byte of the first character (63, "?", for one outside the code page);
// -1 for the empty text, where the runtime raises an error.
int Asc(std::string_view s);
// The character of a Windows-1252 byte (0..255); the empty text outside that range.
std::string Chr(int code);
// The code point of the first character (-1 for the empty text) and the text of a code point.
long AscW(std::string_view s);
std::string ChrW(char32_t cp);

// -1, 0 or 1 as a sorts before, equal to or after b (by code point; kText folds case first).
int StrComp(std::string_view a, std::string_view b, Compare cmp = Compare::kBinary);

// The BASIC Like operator: "*" any run, "?" any one character, "#" one digit, "[list]" one
// character of the list (ranges "a-z", "[!list]" negated); kText ignores case.
bool Like(std::string_view s, std::string_view pattern, Compare cmp = Compare::kBinary);

}  // namespace text
