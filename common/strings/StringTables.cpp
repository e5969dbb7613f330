/*
 * Finds program texts in the compiled-in tables by program name, number and language. The text and
 * existence queries share one search, and the overloads without a language ask for the current one
 * on each call, so a changed override takes effect at the next lookup. That override is the one
 * piece of mutable state, kept in an atomic.
 */
#include "common/strings/StringTables.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "common/strings/StringTableData.h"

namespace strings {
namespace {

// -1: no override; else the Language's value.
std::atomic<int> gOverride{-1};

// The binary search relies on the entries being in ascending order of id; null means that the
// table or the number is missing.
const data::Entry* Find(std::string_view program, int id, Language language) {
  for (std::size_t t = 0; t < data::kTableCount; ++t) {
    if (program != data::kTables[t].program) continue;
    // The comparison gives index 0 or 1, matching the array's order.
    const data::Language& l = data::kTables[t].languages[language == Language::kNorwegian];
    const data::Entry* end = l.entries + l.count;
    const data::Entry* e =
        std::lower_bound(l.entries, end, id, [](const data::Entry& a, int b) { return a.id < b; });
    // lower_bound may stop at the end or at a larger number, so both are ruled out.
    return e != end && e->id == id ? e : nullptr;
  }
  return nullptr;
}

}  // namespace

Language LanguageFromEnvironment() {
  // The first non-empty variable decides alone: LC_ALL=C with LANG=nb_NO gives English.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    std::string_view value(v);
    for (std::string_view prefix : {"nb", "nn", "no"}) {
      if (value.substr(0, 2) == prefix) return Language::kNorwegian;
    }
    return Language::kEnglish;
  }
  return Language::kEnglish;
}

Language CurrentLanguage() {
  int o = gOverride.load();
  return o < 0 ? LanguageFromEnvironment() : static_cast<Language>(o);
}

void SetLanguageOverride(std::optional<Language> language) {
  gOverride.store(language ? static_cast<int>(*language) : -1);
}

std::string LoadResString(std::string_view program, int id, Language language) {
  const data::Entry* e = Find(program, id, language);
  return e != nullptr ? e->text : "";
}

std::string LoadResString(std::string_view program, int id) {
  return LoadResString(program, id, CurrentLanguage());
}

bool HasResString(std::string_view program, int id, Language language) {
  return Find(program, id, language) != nullptr;
}

bool HasResString(std::string_view program, int id) {
  return HasResString(program, id, CurrentLanguage());
}

text::Locale CurrentLocale(std::string_view program) {
  return text::LocaleFromCode(LoadResString(program, 100));
}

}  // namespace strings
