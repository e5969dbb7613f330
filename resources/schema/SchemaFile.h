#pragma once
// The schema file of the inventory database (Lumitax.schema): tables and columns with the
// version from which each exists, and the rows a file of some version holds. From it the build
// writes the supplied empty database, and tests write files of older versions.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/jet/Status.h"

namespace schema {

struct Column {
  std::string name;
  int type = 0;  // the engine's type number; a counter is a long with the counter flag
  int size = 0;
  bool counter = false;
  int from = 0;              // 0: in every file
  std::string defaultValue;  // a number, or empty
  int memoFrom = 0;          // a text column that the upgrade turns into memo at that version
};

struct Table {
  std::string name;
  int from = 0;
  int until = 0;  // 0: kept; else only in files older than that version
  std::vector<Column> columns;
};

struct Row {
  std::string table;
  int from = 0;
  std::vector<std::pair<std::string, std::string>> values;
};

struct Schema {
  int current = 0;
  std::vector<Table> tables;
  std::vector<Row> rows;

  const Table* FindTable(std::string_view name) const;
  // Whether the table and the column exist in a file of that version.
  static bool TableAt(const Table& t, int version);
  static bool ColumnAt(const Column& c, int version) { return c.from <= version; }
  // The column's type in a file of that version.
  static int TypeAt(const Column& c, int version);
};

// False with a message naming the line on a malformed text.
bool ParseSchema(std::string_view text, Schema* out, std::string* error);
bool LoadSchema(const std::string& file, Schema* out, std::string* error);

struct WriteOptions {
  int version = 0;         // 0: the schema's current version
  bool versionRow = true;  // false: a file without the Version table
};

// Writes a new database file at the version: the tables and columns that exist then, the rows
// seeded up to then and the version row. 3204 when the file exists.
jet::Status WriteDatabase(const Schema& s, const std::string& path, const WriteOptions& options);

}  // namespace schema
