#pragma once
// The programs' string tables, English and Norwegian, compiled in from resources/strings.
// Each program has its own table: the same number can mean different texts in the manager and
// in the agent. String 100 is the date order code, "us" or "no".

#include <optional>
#include <string>
#include <string_view>

#include "common/text/Locale.h"

namespace strings {

inline constexpr std::string_view kManager = "manager";
inline constexpr std::string_view kAgent = "agent";

enum class Language { kEnglish, kNorwegian };

// Norwegian when the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty starts
// with "nb", "nn" or "no"; English otherwise.
Language LanguageFromEnvironment();

// The language in use: the override when one is set, else the environment's.
Language CurrentLanguage();
void SetLanguageOverride(std::optional<Language> language);

// The text of string id of the program's table in the language; the empty text when the table
// or the number is missing.
std::string LoadResString(std::string_view program, int id);
std::string LoadResString(std::string_view program, int id, Language language);
bool HasResString(std::string_view program, int id, Language language);
bool HasResString(std::string_view program, int id);

// The regional forms that go with the table's string 100.
text::Locale CurrentLocale(std::string_view program);

}  // namespace strings
