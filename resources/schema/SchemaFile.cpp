/*
 * Reads a line-based description of tables, columns and rows with the versions they apply to, and
 * creates a database as it stands at one version. LoadSchema passes a file's text to ParseSchema,
 * which splits lines with Words and tells columns from top-level lines by their indent. The parsed
 * Schema holds all versions together; WriteDatabase picks out those parts that fit the wanted
 * version and creates the tables before it adds rows.
 */
#include "resources/schema/SchemaFile.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/jet/Database.h"
#include "platform/jet/Workspace.h"

namespace schema {
namespace {

// The words of a line; a word in double quotes may hold blanks ("" stands for one quote).
bool Words(std::string_view line, std::vector<std::string>* out) {
  out->clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string w;
    // Quotes may open in the middle of a word, so Name="a b" is the single word Name=a b, and ""
    // alone gives an empty word.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
              w.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          w.push_back(line[i++]);
        }
        if (!closed) return false;
      } else {
        w.push_back(line[i++]);
      }
    }
    out->push_back(std::move(w));
  }
  return true;
}

bool Number(const std::string& w, int* out) {
  if (w.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(w.c_str(), &end, 10);
  // strtol clamps a number too big for long, so the upper limit refuses overflow as well. On
  // failure *out is untouched.
  if (*end != '\0' || v < 0 || v > 100000) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseType(const std::string& w, Column* c) {
  if (w == "memo") {
    c->type = jet::kMemo;
  } else if (w == "long") {
    c->type = jet::kLong;
  } else if (w == "counter") {
    c->type = jet::kLong;
    c->counter = true;
  } else if (w.rfind("text(", 0) == 0 && w.back() == ')') {
    c->type = jet::kText;
    // The first test ensures five characters before back() is used. In text(40), 8 characters
    // long, substr(5, 2) gives 40; text() gives an empty word, which Number refuses.
    if (!Number(w.substr(5, w.size() - 6), &c->size) || c->size < 1 || c->size > 255) return false;
  } else {
    return false;
  }
  return true;
}

// "from N", "until N", "default V", "memo from N" after the leading words.
bool ParseClauses(const std::vector<std::string>& w, size_t i, Table* t, Column* c) {
  // Exactly one of t and c must be given: c selects the column clauses, t the table ones, and
  // "from" serves both. When a clause is repeated, the last one wins.
  while (i < w.size()) {
    if (w[i] == "from" && i + 1 < w.size()) {
      if (!Number(w[i + 1], c ? &c->from : &t->from)) return false;
      i += 2;
    } else if (!c && w[i] == "until" && i + 1 < w.size()) {
      if (!Number(w[i + 1], &t->until)) return false;
      i += 2;
    } else if (c && w[i] == "default" && i + 1 < w.size()) {
      // n only proves that the word is a number; the column keeps the word itself as text.
      int n = 0;
      if (!Number(w[i + 1], &n)) return false;
      c->defaultValue = w[i + 1];
      i += 2;
    } else if (c && w[i] == "memo" && i + 2 < w.size() && w[i + 1] == "from" &&
               c->type == jet::kText) {
      // ParseType must have run before, as only a text column may turn into a memo. With "memo
      // from 5" it is text up to version 4.
      if (!Number(w[i + 2], &c->memoFrom)) return false;
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

const Table* Schema::FindTable(std::string_view name) const {
  for (const Table& t : tables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

bool Schema::TableAt(const Table& t, int version) {
  // The range is half open: from 2 until 5 covers versions 2, 3 and 4. An until of 0 means no end.
  return t.from <= version && (t.until == 0 || version < t.until);
}

int Schema::TypeAt(const Column& c, int version) {
  // A memoFrom of 0 means the type never changes.
  if (c.memoFrom != 0 && version >= c.memoFrom) return jet::kMemo;
  return c.type;
}

bool ParseSchema(std::string_view text, Schema* out, std::string* error) {
  Schema s;
  Table* table = nullptr;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  // lineNo is captured by reference, so the message names the line being read when the failure
  // occurs.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  std::vector<std::string> w;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!Words(line, &w)) return fail("unclosed quote");
    // The empty test must come first, since w[0] needs a word. Indented lines starting with # are
    // passed over too.
    if (w.empty() || w[0][0] == '#') continue;
    const bool indented = line[0] == ' ' || line[0] == '\t';
    if (indented) {
      if (table == nullptr) return fail("column outside a table");
      Column c;
      c.name = w[0];
      if (w.size() < 2 || !ParseType(w[1], &c)) return fail("bad type of " + c.name);
      if (!ParseClauses(w, 2, nullptr, &c)) return fail("bad clause for " + c.name);
      for (const Column& o : table->columns) {
        if (o.name == c.name) return fail("column " + c.name + " twice");
      }
      table->columns.push_back(std::move(c));
    } else if (w[0] == "current" && w.size() == 2) {
      if (!Number(w[1], &s.current)) return fail("bad version");
    } else if (w[0] == "table" && w.size() >= 2) {
      if (s.FindTable(w[1]) != nullptr) return fail("table " + w[1] + " twice");
      s.tables.push_back(Table{w[1], 0, 0, {}});
      // push_back may move the tables and leave the old pointer dangling, so it is taken afresh at
      // once.
      table = &s.tables.back();
      if (!ParseClauses(w, 2, table, nullptr)) return fail("bad clause for table " + w[1]);
    } else if (w[0] == "row" && w.size() >= 4 && w[2] == "from") {
      Row r;
      r.table = w[1];
      if (!Number(w[3], &r.from)) return fail("bad version");
      // Rows can only name tables already read, and below only columns already read, so they must
      // follow both in the file.
      const Table* t = s.FindTable(r.table);
      if (t == nullptr) return fail("row of unknown table " + r.table);
      for (size_t i = 4; i < w.size(); ++i) {
        // The first "=" splits the word: a=b=c gives column a the value b=c. The value may be
        // empty, the name may not.
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) return fail("bad value " + w[i]);
        r.values.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
        bool known = false;
        for (const Column& c : t->columns) known = known || c.name == r.values.back().first;
        if (!known) return fail("unknown column " + r.values.back().first);
      }
      s.rows.push_back(std::move(r));
      // A row ends the table's column list; an indented line after it fails until another table
      // begins.
      table = nullptr;
    } else {
      return fail("unknown line");
    }
  }
  // Zero doubles as "not given", so "current 0" is refused here too.
  if (s.current == 0) return fail("no current version");
  *out = std::move(s);
  return true;
}

bool LoadSchema(const std::string& file, Schema* out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseSchema(text.str(), out, error);
}

jet::Status WriteDatabase(const Schema& s, const std::string& path, const WriteOptions& options) {
  // A version of 0 in the options selects the schema's current one.
  const int version = options.version == 0 ? s.current : options.version;
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  jet::Status st = ws.CreateDatabase(path, &db);
  if (!st.ok()) return st;
  for (const Table& t : s.tables) {
    if (!Schema::TableAt(t, version)) continue;
    if (t.name == "Version" && !options.versionRow) continue;
    jet::TableDef td = db->CreateTableDef(t.name);
    for (const Column& c : t.columns) {
      if (!Schema::ColumnAt(c, version)) continue;
      const int type = Schema::TypeAt(c, version);
      // Only text passes its size on; a column that has become a memo at this version gets 0.
      jet::Field f = td.CreateField(c.name, type, type == jet::kText ? c.size : 0);
      if (c.counter) f.SetAttributes(jet::kFixedField | jet::kAutoIncrField);
      if (type == jet::kLong && !c.counter) f.SetAttributes(jet::kFixedField);
      if (f.IsTextual()) f.SetAllowZeroLength(true);
      f.SetDefaultValue(c.defaultValue);
      st = td.AppendField(f);
      // Nothing here removes the file after an error, so the caller must discard what was written.
      if (!st.ok()) return st;
    }
    st = db->AppendTableDef(td);
    if (!st.ok()) return st;
  }
  auto addRow = [&](const std::string& table,
                    const std::vector<std::pair<std::string, std::string>>& values) {
    std::unique_ptr<jet::Recordset> rs;
    jet::Status r = db->OpenRecordset("SELECT * FROM " + table, &rs, jet::kOpenDynaset);
    if (r.ok()) r = rs->AddNew();
    for (const auto& [name, value] : values) {
      if (!r.ok()) break;
      const int i = rs->FieldIndex(name);
      // ParseSchema checks a row's columns without regard to version, so a column left out of the
      // table at this version is caught only here and ends the write.
      if (i < 0) return jet::Status::Error(jet::kItemNotFound, name);
      if (rs->FieldInfo(i).Type() == jet::kLong) {
        r = rs->SetValue(i, jet::Value::Long(std::atoi(value.c_str())));
      } else {
        r = rs->SetValue(i, jet::Value::Text(value));
      }
    }
    if (r.ok()) r = rs->Update();
    return r;
  };
  for (const Row& r : s.rows) {
    const Table* t = s.FindTable(r.table);
    // A row is added from its own version on, but only while its table exists; otherwise it is
    // passed over without an error.
    if (r.from > version || t == nullptr || !Schema::TableAt(*t, version)) continue;
    st = addRow(r.table, r.values);
    if (!st.ok()) return st;
  }
  if (options.versionRow) {
    // This records the version actually written, which can differ from s.current.
    st = addRow("Version", {{"DBVersion", std::to_string(version)}});
    if (!st.ok()) return st;
  }
  // Closing can still fail, so its status becomes the result.
  return db->Close();
}

}  // namespace schema
