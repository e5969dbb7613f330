#pragma once
// The compiled string tables, as the generator writes them: each language's entries sorted by
// number. Private to common/strings.

#include <cstddef>

namespace strings::data {

struct Entry {
  int id;
  const char* text;
};

struct Language {
  const Entry* entries;
  std::size_t count;
};

struct TableData {
  const char* program;
  Language languages[2];  // English, Norwegian
};

extern const TableData kTables[];
extern const std::size_t kTableCount;

}  // namespace strings::data
