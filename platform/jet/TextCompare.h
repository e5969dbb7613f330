#pragma once
// Comparison of texts and names without regard to case, for every letter of Windows-1252,
// and the collation and functions that the generated SQL uses on each connection.

#include <string>
#include <string_view>

struct sqlite3;

namespace jet {

// Name of the collation registered on every connection; generated SQL names it, the schema
// never does, so the stock shell reads the file.
inline constexpr const char* kCollation = "JETTEXT";

// <0, 0, >0 as the engine orders two texts (letters folded to upper case, then by character).
int CompareText(std::string_view a, std::string_view b);
bool SameName(std::string_view a, std::string_view b);
std::string UpperText(std::string_view s);
std::string LowerText(std::string_view s);

// Registers kCollation and the functions jet_like, jet_left, jet_right, jet_mid, jet_ucase,
// jet_lcase and jet_cvdate.
int RegisterTextFunctions(sqlite3* db);

}  // namespace jet
