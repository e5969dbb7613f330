#include "platform/jet/Schema.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>

#include "platform/jet/Connection.h"
#include "platform/jet/TextCompare.h"

namespace jet::detail {
namespace {

// The shared prefix is what IsOwnTable looks for, so ListTables leaves these tables out and
// CheckName refuses such names to callers. The rebuild table is a passing name: RebuildWithFields
// and RenameTable both create it and rename it away before they commit.
constexpr const char* kFieldsTable = "_jet_fields";
constexpr const char* kIndexesTable = "_jet_indexes";
constexpr const char* kRebuildTable = "_jet_rebuild";

// SQLite returns a null pointer for an SQL NULL, from which a std::string must not be built. NULL
// and empty text look alike in the result, so a caller that has to tell them apart asks for the
// column type first.
std::string ColumnText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t));
}

bool IsOwnTable(std::string_view name) {
  auto starts = [&](std::string_view p) {
    return name.size() >= p.size() && CompareText(name.substr(0, p.size()), p) == 0;
  };
  return starts("sqlite_") || starts("_jet_");
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// atoi stops at the first character that is not a digit: VARCHAR(50) gives 50 and VARCHAR(10,2)
// gives 10. Without parentheses, or with nothing or zero inside them, the fallback is returned.
int SizeInParens(const std::string& decl, int fallback) {
  const size_t open = decl.find('(');
  if (open == std::string::npos) return fallback;
  const int n = std::atoi(decl.c_str() + open + 1);
  return n > 0 ? n : fallback;
}

// The engine's type from a declared column type; foreign declarations go by SQLite's affinity.
void TypeFromDecl(const std::string& declared, Field* f) {
  const std::string d = Upper(declared);
  auto starts = [&](const char* p) { return d.rfind(p, 0) == 0; };
  int type;
  // The order of the tests matters. SMALLINT and TINYINT also contain INT, FLOAT4 contains FLOA
  // and LONGTEXT contains TEXT, so the exact spellings have to be taken before the looser searches
  // further down.
  if (starts("VARCHAR") || starts("CHAR") || starts("NVARCHAR")) {
    type = kText;
  } else if (starts("LONGTEXT") || starts("MEMO")) {
    type = kMemo;
  } else if (starts("SMALLINT")) {
    type = kInteger;
  } else if (starts("TINYINT")) {
    type = kByte;
  } else if (starts("BIT") || starts("BOOLEAN")) {
    type = kBoolean;
  } else if (starts("FLOAT4")) {
    type = kSingle;
  } else if (starts("MONEY")) {
    type = kCurrency;
  } else if (starts("DATETIME") || d == "DATE") {
    type = kDate;
  } else if (starts("VARBINARY")) {
    type = kBinary;
  } else if (d.find("INT") != std::string::npos) {
    type = kLong;
  } else if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
             d.find("TEXT") != std::string::npos) {
    // A length decides between the two text types: TEXT(40) becomes kText of size 40, plain TEXT
    // becomes kMemo.
    type = d.find('(') != std::string::npos ? kText : kMemo;
  } else if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
             d.find("DOUB") != std::string::npos) {
    type = kDouble;
  } else if (d.empty() || d.find("BLOB") != std::string::npos) {
    type = kLongBinary;
  } else {
    // What matches nothing above, such as DECIMAL(10,2), is read as a double.
    type = kDouble;
  }
  f->SetType(type);
  if (type == kText || type == kBinary) f->SetSize(SizeInParens(d, 255));
}

// The counterpart of TypeFromDecl: each spelling returned here must read back there as the same
// type, since the declaration is where the type is stored. A new type needs a branch in both.
// Types without a case of their own are declared LONGTEXT and so come back as kMemo.
std::string Declaration(const Field& f) {
  switch (f.Type()) {
    case kBoolean:
      return "BIT";
    case kByte:
      return "TINYINT";
    case kInteger:
      return "SMALLINT";
    case kLong:
      // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, which then is
      // the rowid itself. The declared type alone reads back as kLong; LoadTableFromFile
      // recognises the counter by its key flag.
      return f.IsCounter() ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "INTEGER";
    case kCurrency:
      return "MONEY";
    case kSingle:
      return "FLOAT4";
    case kDouble:
      return "DOUBLE";
    case kDate:
      return "DATETIME";
    case kBinary:
      return "VARBINARY(" + std::to_string(f.Size() > 0 ? f.Size() : 255) + ")";
    case kText:
      return "VARCHAR(" + std::to_string(f.Size() > 0 ? f.Size() : 255) + ")";
    case kLongBinary:
      return "LONGBLOB";
    default:
      return "LONGTEXT";
  }
}

bool IsNumberText(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  // The whole text must be consumed, so "12 pcs" is no number while "1e3" is. strtod also takes
  // hexadecimal, "inf" and "nan", which are not wanted as SQL literals; the search for x and n
  // rules them out.
  return *end == '\0' && s.find_first_of("xXnN") == std::string::npos;
}

// The engine's default text as an SQL literal; the empty text means no default.
std::string DefaultSql(const std::string& dflt) {
  std::string v = dflt;
  // An expression's leading equals sign is dropped: "=5" and "5" give the same literal, and "="
  // alone counts as no default.
  if (!v.empty() && v[0] == '=') v.erase(0, 1);
  if (v.empty()) return {};
  if (IsNumberText(v)) return v;
  const std::string u = Upper(v);
  // True is stored as -1, not 1. The word is not kept, so a default of Yes reads back from the
  // file as -1.
  if (u == "TRUE" || u == "YES") return "-1";
  if (u == "FALSE" || u == "NO") return "0";
  std::string inner = v;
  // Text in matching quotes loses them, and a doubled quote inside becomes one: "say ""hi"""
  // yields say "hi". Other unquoted text is taken literally and not evaluated. An empty pair of
  // quotes yields the literal '', which is a default, unlike the empty text.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
    inner.clear();
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      inner.push_back(v[i]);
      if (v[i] == v[0] && v[i + 1] == v[0]) ++i;
    }
  }
  std::string out = "'";
  for (char c : inner) {
    // Doubling the single quotes keeps the literal whole: it's becomes 'it''s'.
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

// An SQL default literal back as the engine writes it.
std::string DefaultFromSql(const std::string& sql) {
  // Reverses the quoting of DefaultSql: 'it''s' becomes "it's", and a double quote inside is
  // doubled, so that DefaultSql can turn the result into the same literal again. Numbers pass
  // through unchanged.
  if (sql.size() >= 2 && sql[0] == '\'' && sql.back() == '\'') {
    std::string out = "\"";
    for (size_t i = 1; i + 1 < sql.size(); ++i) {
      if (sql[i] == '\'' && sql[i + 1] == '\'') ++i;
      if (sql[i] == '"') out.push_back('"');
      out.push_back(sql[i]);
    }
    return out + "\"";
  }
  return sql;
}

std::string ColumnDefinition(const Field& f, bool withNotNull) {
  std::string out = Quote(f.Name()) + " " + Declaration(f);
  // A counter gets neither NOT NULL nor a default: it is the primary key, and SQLite supplies its
  // value.
  if (f.IsCounter()) return out;
  if (withNotNull && f.Required()) out += " NOT NULL";
  const std::string d = DefaultSql(f.DefaultValue());
  if (!d.empty()) out += " DEFAULT " + d;
  return out;
}

// Index names share one namespace across an SQLite database, while here each table has its own.
// The prefix keeps them apart: ByDate on Orders is stored as Orders.ByDate. LoadTableFromFile
// strips the same prefix again.
std::string IndexName(std::string_view table, std::string_view index) {
  return std::string(table) + "." + std::string(index);
}

// Of the index's flags only uniqueness reaches the SQL; the others are kept by SaveIndexMeta
// alone.
std::string IndexSql(std::string_view table, const Index& index) {
  std::string out = index.Unique() ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
  out += Quote(IndexName(table, index.Name())) + " ON " + Quote(table) + " (";
  for (size_t i = 0; i < index.Fields().size(); ++i) {
    if (i > 0) out += ", ";
    out += Quote(index.Fields()[i].Name());
  }
  return out + ")";
}

// Repeating this is harmless because of IF NOT EXISTS. The primary keys are needed by the INSERT
// OR REPLACE statements below, which replace an earlier row for the same field or index. These
// text columns compare byte for byte, so rows must be written and looked up with the stored
// spelling of a name.
Status EnsureMetadata(const Connection& c) {
  Status s = c.Exec(std::string("CREATE TABLE IF NOT EXISTS ") + Quote(kFieldsTable) +
                        " (\"tbl\" TEXT NOT NULL, \"fld\" TEXT NOT NULL, "
                        "\"allow_zero_length\" INTEGER NOT NULL, \"required\" INTEGER NOT NULL, "
                        "PRIMARY KEY (\"tbl\", \"fld\"))",
                    Op::kSchema);
  if (!s.ok()) return s;
  return c.Exec(std::string("CREATE TABLE IF NOT EXISTS ") + Quote(kIndexesTable) +
                    " (\"name\" TEXT PRIMARY KEY, \"primary_key\" INTEGER NOT NULL, "
                    "\"required\" INTEGER NOT NULL, \"ignore_nulls\" INTEGER NOT NULL, "
                    "\"clustered\" INTEGER NOT NULL)",
                Op::kSchema);
}

bool HasTable(const Connection& c, const char* name) {
  StmtPtr s;
  if (!c.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", Op::kRead, &s)
           .ok()) {
    // A failed prepare counts as no table, so the caller goes on without metadata.
    return false;
  }
  sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

// Runs one statement with text parameters.
Status Run(const Connection& c, const std::string& sql, std::initializer_list<std::string> args,
           Op op = Op::kSchema) {
  StmtPtr s;
  Status st = c.Prepare(sql, op, &s);
  if (!st.ok()) return st;
  int i = 1;
  for (const std::string& a : args) {
    // Arguments bind in list order, the first to ?1. The flags arrive as the texts "1" and "0";
    // the INTEGER columns they go into turn them into numbers.
    sqlite3_bind_text(s.get(), i++, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
  }
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return c.Error(rc, op);
  return Status();
}

Status SaveFieldMeta(const Connection& c, std::string_view table, const Field& f) {
  return Run(
      c,
      std::string("INSERT OR REPLACE INTO ") + Quote(kFieldsTable) +
          " (\"tbl\", \"fld\", \"allow_zero_length\", \"required\") VALUES (?1, ?2, ?3, ?4)",
      {std::string(table), f.Name(), f.AllowZeroLength() ? "1" : "0", f.Required() ? "1" : "0"});
}

Status SaveIndexMeta(const Connection& c, std::string_view table, const Index& idx) {
  return Run(c,
             std::string("INSERT OR REPLACE INTO ") + Quote(kIndexesTable) +
                 " (\"name\", \"primary_key\", \"required\", \"ignore_nulls\", \"clustered\") "
                 "VALUES (?1, ?2, ?3, ?4, ?5)",
             {IndexName(table, idx.Name()), idx.Primary() ? "1" : "0", idx.Required() ? "1" : "0",
              idx.IgnoreNulls() ? "1" : "0", idx.Clustered() ? "1" : "0"});
}

// One schema change as one write transaction (a savepoint inside the caller's transaction); a
// lock held by another gives 3262.
class SchemaTransaction {
 public:
  // The members are initialised in the order they are declared, so scope_ must stay before
  // status_, which reads it. EnsureMetadata runs inside the scope: the metadata tables belong to
  // the same transaction, and the statements that follow can count on them.
  SchemaTransaction(Connection& c, std::string_view table)
      : c_(c), scope_(c, Op::kSchema, table), status_(scope_.status()) {
    c_.NoteSchemaChange();
    if (status_.ok()) status_ = EnsureMetadata(c_);
  }
  ~SchemaTransaction() { c_.NoteSchemaChange(); }
  const Status& status() const { return status_; }
  Status Commit() {
    Status s = scope_.Commit();
    // The write is noted whether or not the commit succeeded; the commit's status is what the
    // caller gets.
    c_.NoteWrite();
    return s;
  }

 private:
  Connection& c_;
  WriteScope scope_;
  Status status_;
};

// Expands to two statements and declares tx in the calling function, so it cannot be the body of
// an if without braces. The object lives until the function returns, and the function has to
// return a Status.
#define JET_BEGIN_SCHEMA(tx, conn, table) \
  SchemaTransaction tx(conn, table);      \
  if (!tx.status().ok()) return tx.status()

// Builds the new table under a passing name, copies the rows, drops the old table and gives its
// name to the new one. The columns of t are the ones copied, and each must also be in fields;
// fields may hold more. Must run inside a SchemaTransaction, since between the steps the table is
// missing or incomplete.
Status RebuildWithFields(Connection& c, const TableSchema& t, const std::vector<Field>& fields) {
  std::string create = "CREATE TABLE " + Quote(kRebuildTable) + " (";
  std::string oldCols;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) create += ", ";
    create += ColumnDefinition(fields[i], true);
  }
  for (size_t i = 0; i < t.fields.size(); ++i) {
    if (i > 0) oldCols += ", ";
    oldCols += Quote(t.fields[i].Name());
  }
  Status s = c.Exec(create + ")", Op::kSchema, t.name);
  if (s.ok() && !oldCols.empty()) {
    s = c.Exec("INSERT INTO " + Quote(kRebuildTable) + " (" + oldCols + ") SELECT " + oldCols +
                   " FROM " + Quote(t.name) + " ORDER BY rowid",
               Op::kSchema, t.name);
  }
  if (s.ok()) s = c.Exec("DROP TABLE " + Quote(t.name), Op::kSchema, t.name);
  if (s.ok()) {
    s = c.Exec("ALTER TABLE " + Quote(kRebuildTable) + " RENAME TO " + Quote(t.name), Op::kSchema,
               t.name);
  }
  // Dropping the old table dropped its indexes as well, which also freed their names. They are
  // made again under the same names, so their metadata rows stay valid.
  for (const Index& idx : t.indexes) {
    if (s.ok()) s = c.Exec(IndexSql(t.name, idx), Op::kSchema, t.name);
  }
  return s;
}

}  // namespace

int TableSchema::FindField(std::string_view fieldName) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i].Name(), fieldName)) return static_cast<int>(i);
  }
  return -1;
}

int TableSchema::CounterField() const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].IsCounter()) return static_cast<int>(i);
  }
  return -1;
}

// Goes through DefaultSql, so that the value given to a new row comes from the same reading of the
// text as the column's DEFAULT. A field without a default gives an empty Value.
Value DefaultAsValue(const Field& f) {
  const std::string sql = DefaultSql(f.DefaultValue());
  if (sql.empty()) return Value();
  if (sql[0] == '\'') {
    std::string t;
    for (size_t i = 1; i + 1 < sql.size(); ++i) {
      // The literal's outer quotes are skipped by the loop's bounds and each doubled quote counts
      // once: 'it''s' gives it's.
      if (sql[i] == '\'' && sql[i + 1] == '\'') ++i;
      t.push_back(sql[i]);
    }
    return Value::Text(t);
  }
  const double d = std::strtod(sql.c_str(), nullptr);
  if (f.Type() == kBoolean) return Value::Boolean(d != 0);
  if (d == static_cast<double>(static_cast<std::int32_t>(d)) &&
      sql.find('.') == std::string::npos) {
    return Value::Long(static_cast<std::int32_t>(d));
  }
  // A decimal point keeps the value a double even when it is whole: 5 gives a Long, 5.0 a Double.
  return Value::Double(d);
}

// The limit of 64 counts bytes, so a name with multibyte characters may hold fewer of them. A
// leading space is refused, a trailing one is not. The dot is barred because IndexName uses it as
// the separator.
Status CheckName(std::string_view name) {
  bool bad = name.empty() || name.size() > 64 || name[0] == ' ';
  for (char c : name) {
    // Where char is signed, bytes from 128 up would be negative and be refused as control
    // characters without this cast.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']' || c == '"') bad = true;
  }
  if (bad || IsOwnTable(name)) return Status::Error(kInvalidName, name);
  return Status();
}

// Gives the names in the order of SQLite's schema table, without SQLite's and this layer's own.
// When reading fails midway, out holds the names read so far.
Status ListTables(const Connection& c, std::vector<std::string>* out) {
  out->clear();
  StmtPtr s;
  Status st = c.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid",
                        Op::kRead, &s);
  if (!st.ok()) return st;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    std::string name = ColumnText(s.get(), 0);
    if (!IsOwnTable(name)) out->push_back(std::move(name));
  }
  return rc == SQLITE_DONE ? Status() : c.Error(rc, Op::kRead);
}

// Returns the stored spelling in exact, which the metadata lookups need. No match gives
// kItemNotFound, distinct from a failed read; CreateTable and RenameTable rely on that difference
// to know that a name is free.
Status FindTable(const Connection& c, std::string_view name, std::string* exact) {
  std::vector<std::string> names;
  Status s = ListTables(c, &names);
  if (!s.ok()) return s;
  for (const std::string& n : names) {
    if (SameName(n, name)) {
      *exact = n;
      return Status();
    }
  }
  return Status::Error(kItemNotFound);
}

namespace {

Status LoadTableFromFile(const Connection& c, std::string_view name, TableSchema* out);

}  // namespace

Status LoadTable(const Connection& c, std::string_view name, TableSchema* out) {
  // Opening a recordset reads its table's definition, which costs several statements: one
  // read before is taken again while nothing can have changed it.
  Connection::TableMemoKey key;
  // Without a key the memo is neither searched nor filled, and the definition is read from the
  // file.
  const bool keyed = c.TableKey(&key);
  auto& memo = c.Tables();
  if (keyed) {
    for (const auto& [n, m] : memo) {
      // The name is compared as the caller spelled it, so Orders and ORDERS take separate entries.
      // The cast relies on the entries being TableSchema objects, as pushed below.
      if (n == name && m.key == key) {
        *out = *static_cast<const TableSchema*>(m.schema.get());
        return Status();
      }
    }
  }
  Status s = LoadTableFromFile(c, name, out);
  if (!s.ok() || !keyed) return s;
  // A few tables a connection opens again and again; the oldest entry goes.
  constexpr std::size_t kTables = 16;
  // Entries under another key go along with the old one for this name, so those left share the
  // current key. New entries are added at the back, which makes the front the oldest: with 16
  // held, a seventeenth pushes out the first.
  std::erase_if(memo, [&](const auto& e) { return e.first == name || !(e.second.key == key); });
  if (memo.size() >= kTables) memo.erase(memo.begin());
  // The memo keeps its own const copy, so a caller may change the schema it received.
  memo.push_back({std::string(name), {key, std::make_shared<const TableSchema>(*out)}});
  return s;
}

namespace {

// Collects the definition in a local and moves it to out at the very end, so a failure leaves out
// untouched. Columns come first, because the metadata rows are matched to them by name.
Status LoadTableFromFile(const Connection& c, std::string_view name, TableSchema* out) {
  std::string exact;
  Status found = FindTable(c, name, &exact);
  if (!found.ok()) return found;
  TableSchema t;
  t.name = exact;
  StmtPtr s;
  Status st = c.Prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)",
                        Op::kRead, &s);
  if (!st.ok()) return st;
  sqlite3_bind_text(s.get(), 1, exact.c_str(), -1, SQLITE_TRANSIENT);
  int pkCount = 0;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    Field f;
    f.SetName(ColumnText(s.get(), 0));
    TypeFromDecl(ColumnText(s.get(), 1), &f);
    f.SetRequired(sqlite3_column_int(s.get(), 2) != 0);
    if (sqlite3_column_type(s.get(), 3) != SQLITE_NULL) {
      f.SetDefaultValue(DefaultFromSql(ColumnText(s.get(), 3)));
    }
    // The pk column is 0 outside the key and otherwise the position within it, from 1. A kLong key
    // column is marked as the counter for now; whether the key has more columns is known only
    // after the loop.
    if (sqlite3_column_int(s.get(), 4) > 0) {
      ++pkCount;
      if (f.Type() == kLong) f.SetAttributes(kFixedField | kAutoIncrField);
    }
    // Holds for tables without metadata; a row in the fields table overrides it below.
    f.SetAllowZeroLength(f.IsTextual());
    f.SetOrdinalPosition(static_cast<int>(t.fields.size()));
    t.fields.push_back(std::move(f));
  }
  if (rc != SQLITE_DONE) return c.Error(rc, Op::kRead, exact);
  if (pkCount > 1) {
    // A composite key is no counter.
    for (Field& f : t.fields) f.SetAttributes(f.Attributes() & ~kAutoIncrField);
  }
  // A file made by another program lacks these tables, and preparing a query on them would fail.
  // Its tables are then described by their declarations alone.
  const bool haveMeta = HasTable(c, kFieldsTable) && HasTable(c, kIndexesTable);
  if (haveMeta) {
    st = c.Prepare(std::string("SELECT \"fld\", \"allow_zero_length\", \"required\" FROM ") +
                       Quote(kFieldsTable) + " WHERE \"tbl\" = ?1",
                   Op::kRead, &s);
    if (!st.ok()) return st;
    sqlite3_bind_text(s.get(), 1, exact.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      const int i = t.FindField(ColumnText(s.get(), 0));
      // A row may name a column the table no longer has; it is passed over.
      if (i < 0) continue;
      t.fields[i].SetAllowZeroLength(sqlite3_column_int(s.get(), 1) != 0);
      // Metadata can only add the requirement, so a NOT NULL in the declaration stands. It matters
      // for fields that AddField put in without NOT NULL.
      if (sqlite3_column_int(s.get(), 2) != 0) t.fields[i].SetRequired(true);
    }
  }
  // Origin 'c' selects indexes made by CREATE INDEX. Those SQLite makes itself for PRIMARY KEY and
  // UNIQUE constraints cannot be dropped or created by name, so they are left out.
  st = c.Prepare(
      "SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = 'c' "
      "ORDER BY name",
      Op::kRead, &s);
  if (!st.ok()) return st;
  sqlite3_bind_text(s.get(), 1, exact.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    const std::string sqliteName = ColumnText(s.get(), 0);
    const std::string prefix = exact + ".";
    // Orders.ByDate on the table Orders becomes ByDate; an index named in another way keeps its
    // full name.
    Index idx(sqliteName.rfind(prefix, 0) == 0 ? sqliteName.substr(prefix.size()) : sqliteName);
    idx.SetUnique(sqlite3_column_int(s.get(), 1) != 0);
    StmtPtr cols;
    if (c.Prepare("SELECT name FROM pragma_index_info(?1) ORDER BY seqno", Op::kRead, &cols).ok()) {
      sqlite3_bind_text(cols.get(), 1, sqliteName.c_str(), -1, SQLITE_TRANSIENT);
      // The order by seqno keeps the columns in their index order, which RebuildWithFields and
      // RenameTable need to recreate the same index. The type kText is set for every column here,
      // so a field's real type has to be looked up in t.fields.
      while (sqlite3_step(cols.get()) == SQLITE_ROW)
        idx.AppendField(Field(ColumnText(cols.get(), 0), kText));
    }
    if (haveMeta) {
      StmtPtr m;
      if (c.Prepare(std::string("SELECT \"primary_key\", \"required\", \"ignore_nulls\", "
                                "\"clustered\" FROM ") +
                        Quote(kIndexesTable) + " WHERE \"name\" = ?1",
                    Op::kRead, &m)
              .ok()) {
        sqlite3_bind_text(m.get(), 1, sqliteName.c_str(), -1, SQLITE_TRANSIENT);
        // An index without a metadata row keeps the flags a new Index starts with.
        if (sqlite3_step(m.get()) == SQLITE_ROW) {
          idx.SetPrimary(sqlite3_column_int(m.get(), 0) != 0);
          idx.SetRequired(sqlite3_column_int(m.get(), 1) != 0);
          idx.SetIgnoreNulls(sqlite3_column_int(m.get(), 2) != 0);
          idx.SetClustered(sqlite3_column_int(m.get(), 3) != 0);
        }
      }
    }
    t.indexes.push_back(std::move(idx));
  }
  *out = std::move(t);
  return Status();
}

}  // namespace

// Names and counters are checked before the transaction opens, so a bad definition takes no lock.
Status CreateTable(Connection& c, const TableSchema& t) {
  Status s = CheckName(t.name);
  if (!s.ok()) return s;
  if (t.fields.empty()) return Status::Error(kNoFieldDefined);
  int counters = 0;
  for (const Field& f : t.fields) {
    s = CheckName(f.Name());
    if (!s.ok()) return s;
    if (f.IsCounter()) ++counters;
  }
  // Each counter is declared as the primary key, and an SQLite table can have only one.
  if (counters > 1) return Status::Error(kInvalidOperation);
  JET_BEGIN_SCHEMA(tx, c, t.name);
  std::string existing;
  // The search runs inside the write transaction, so no other connection can take the name between
  // the check and the CREATE. Success here means the name is in use, and errors other than
  // kItemNotFound are passed on.
  s = FindTable(c, t.name, &existing);
  if (s.ok()) return Status::Error(kTableExists, t.name);
  if (s.Number() != kItemNotFound) return s;
  std::string sql = "CREATE TABLE " + Quote(t.name) + " (";
  for (size_t i = 0; i < t.fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += ColumnDefinition(t.fields[i], true);
  }
  s = c.Exec(sql + ")", Op::kSchema, t.name);
  // The first failure stays in s and turns the remaining steps into no-ops; the check after the
  // loops then returns before Commit.
  for (const Field& f : t.fields) {
    if (s.ok()) s = SaveFieldMeta(c, t.name, f);
  }
  for (const Index& idx : t.indexes) {
    if (s.ok()) s = c.Exec(IndexSql(t.name, idx), Op::kSchema, t.name);
    if (s.ok()) s = SaveIndexMeta(c, t.name, idx);
  }
  if (!s.ok()) return s;
  return tx.Commit();
}

Status AddField(Connection& c, const TableSchema& t, const Field& f) {
  Status s = CheckName(f.Name());
  if (!s.ok()) return s;
  if (t.FindField(f.Name()) >= 0) return Status::Error(kDuplicateField);
  JET_BEGIN_SCHEMA(tx, c, t.name);
  if (f.IsCounter()) {
    if (t.CounterField() >= 0) return Status::Error(kInvalidOperation);
    // SQLite adds no key column to a table in place: the table is copied, and the counter
    // numbers the rows in their stored order.
    std::vector<Field> fields = t.fields;
    fields.push_back(f);
    // The schema t still lacks the new field, so the copy names just the old columns and SQLite
    // fills in the counter: rows with rowids 3, 7 and 9 get 1, 2 and 3.
    s = RebuildWithFields(c, t, fields);
  } else {
    // Required is kept by the layer: SQLite refuses a NOT NULL column on a table with rows.
    s = c.Exec("ALTER TABLE " + Quote(t.name) + " ADD COLUMN " + ColumnDefinition(f, false),
               Op::kSchema, t.name);
    // SQLite shows the default in the rows already there; the engine leaves them Null.
    if (s.ok() && !DefaultSql(f.DefaultValue()).empty()) {
      s = c.Exec("UPDATE " + Quote(t.name) + " SET " + Quote(f.Name()) + " = NULL", Op::kSchema,
                 t.name);
    }
  }
  if (s.ok()) s = SaveFieldMeta(c, t.name, f);
  if (!s.ok()) return s;
  return tx.Commit();
}

Status DropField(Connection& c, const TableSchema& t, std::string_view field) {
  const int i = t.FindField(field);
  if (i < 0) return Status::Error(kItemNotFound);
  // SQLite refuses to drop an indexed column. The check also matters for the rebuild, which
  // recreates every index of the table and would fail on a missing column.
  for (const Index& idx : t.indexes) {
    for (const Field& f : idx.Fields()) {
      if (SameName(f.Name(), field)) return Status::Error(kFieldInIndex);
    }
  }
  if (t.fields.size() == 1) return Status::Error(kInvalidOperation);
  JET_BEGIN_SCHEMA(tx, c, t.name);
  // The stored spelling, since the DELETE on the metadata below compares exactly and the caller's
  // may differ in case.
  const std::string name = t.fields[i].Name();
  // A counter is the primary key, which SQLite's DROP COLUMN refuses, so the table is copied
  // without it. The field is taken out of the schema passed as well, because the copy selects the
  // columns listed there.
  if (t.fields[i].IsCounter()) {
    std::vector<Field> fields = t.fields;
    fields.erase(fields.begin() + i);
    TableSchema rest = t;
    rest.fields = fields;
    Status s = RebuildWithFields(c, rest, fields);
    if (!s.ok()) return s;
  } else {
    Status s =
        c.Exec("ALTER TABLE " + Quote(t.name) + " DROP COLUMN " + Quote(name), Op::kSchema, t.name);
    if (!s.ok()) return s;
  }
  Status s = Run(
      c, std::string("DELETE FROM ") + Quote(kFieldsTable) + " WHERE \"tbl\" = ?1 AND \"fld\" = ?2",
      {t.name, name});
  if (!s.ok()) return s;
  return tx.Commit();
}

Status CreateIndex(Connection& c, const TableSchema& t, const Index& index) {
  Status s = CheckName(index.Name());
  if (!s.ok()) return s;
  for (const Index& idx : t.indexes) {
    if (SameName(idx.Name(), index.Name())) return Status::Error(kIndexExists);
  }
  if (index.Fields().empty()) return Status::Error(kNoFieldDefined);
  Index resolved = index;
  // The index is built anew with the table's own spelling and type for each field. The flags are
  // copied one by one, so a flag added to Index has to be copied here too.
  Index named(index.Name());
  named.SetUnique(index.Unique());
  named.SetPrimary(index.Primary());
  named.SetRequired(index.Required());
  named.SetIgnoreNulls(index.IgnoreNulls());
  named.SetClustered(index.Clustered());
  for (const Field& f : index.Fields()) {
    const int i = t.FindField(f.Name());
    if (i < 0) return Status::Error(kItemNotFound);
    named.AppendField(Field(t.fields[i].Name(), t.fields[i].Type()));
  }
  JET_BEGIN_SCHEMA(tx, c, t.name);
  s = c.Exec(IndexSql(t.name, named), Op::kSchema, t.name);
  if (s.ok()) s = SaveIndexMeta(c, t.name, named);
  if (!s.ok()) return s;
  return tx.Commit();
}

Status DropIndex(Connection& c, const TableSchema& t, std::string_view index) {
  const Index* found = nullptr;
  for (const Index& idx : t.indexes) {
    if (SameName(idx.Name(), index)) found = &idx;
  }
  if (found == nullptr) return Status::Error(kItemNotFound);
  JET_BEGIN_SCHEMA(tx, c, t.name);
  // Uses the stored name of the index rather than the caller's spelling, so that the metadata row
  // is matched too.
  const std::string sqliteName = IndexName(t.name, found->Name());
  Status s = c.Exec("DROP INDEX " + Quote(sqliteName), Op::kSchema, t.name);
  if (s.ok()) {
    s = Run(c, std::string("DELETE FROM ") + Quote(kIndexesTable) + " WHERE \"name\" = ?1",
            {sqliteName});
  }
  if (!s.ok()) return s;
  return tx.Commit();
}

Status RenameTable(Connection& c, const TableSchema& t, const std::string& newName) {
  Status s = CheckName(newName);
  if (!s.ok()) return s;
  JET_BEGIN_SCHEMA(tx, c, t.name);
  std::string existing;
  // When only the case changes, the search would find the table itself and report the name as
  // taken, so it is skipped.
  if (!SameName(newName, t.name)) {
    s = FindTable(c, newName, &existing);
    if (s.ok()) return Status::Error(kObjectExists, newName);
    if (s.Number() != kItemNotFound) return s;
    // Not found is the answer wanted here; without the reset the steps below, which each test s,
    // would not run.
    s = Status();
  }
  // Renaming a table leaves its index names alone, and these carry the old table name. The indexes
  // are therefore dropped first and made again under the new one: Orders.ByDate becomes
  // Invoices.ByDate.
  for (const Index& idx : t.indexes) {
    if (s.ok())
      s = c.Exec("DROP INDEX " + Quote(IndexName(t.name, idx.Name())), Op::kSchema, t.name);
  }
  // SQLite compares table names without regard to ASCII case: a change of case only goes
  // through a second name.
  if (s.ok())
    s = c.Exec("ALTER TABLE " + Quote(t.name) + " RENAME TO " + Quote(kRebuildTable), Op::kSchema,
               t.name);
  if (s.ok())
    s = c.Exec("ALTER TABLE " + Quote(kRebuildTable) + " RENAME TO " + Quote(newName), Op::kSchema,
               t.name);
  for (const Index& idx : t.indexes) {
    if (s.ok()) s = c.Exec(IndexSql(newName, idx), Op::kSchema, t.name);
    if (s.ok()) {
      // The flags stay in the row and only its key changes, from ?1, the old name, to ?2, the new
      // one.
      s = Run(
          c,
          std::string("UPDATE ") + Quote(kIndexesTable) + " SET \"name\" = ?2 WHERE \"name\" = ?1",
          {IndexName(t.name, idx.Name()), IndexName(newName, idx.Name())});
    }
  }
  if (s.ok()) {
    s = Run(c,
            std::string("UPDATE ") + Quote(kFieldsTable) + " SET \"tbl\" = ?2 WHERE \"tbl\" = ?1",
            {t.name, newName});
  }
  if (!s.ok()) return s;
  return tx.Commit();
}

Status DropTable(Connection& c, std::string_view name) {
  TableSchema t;
  // The definition is loaded for the stored table name and the list of indexes; after the DROP,
  // which removes the indexes too, SQLite could no longer supply them.
  Status s = LoadTable(c, name, &t);
  if (!s.ok()) return s;
  JET_BEGIN_SCHEMA(tx, c, t.name);
  s = c.Exec("DROP TABLE " + Quote(t.name), Op::kSchema, t.name);
  if (s.ok()) {
    s = Run(c, std::string("DELETE FROM ") + Quote(kFieldsTable) + " WHERE \"tbl\" = ?1", {t.name});
  }
  // Index rows have no table column, so they are deleted one by one by their full names. A row
  // left behind would lend its flags to a later index of the same name.
  for (const Index& idx : t.indexes) {
    if (s.ok()) {
      s = Run(c, std::string("DELETE FROM ") + Quote(kIndexesTable) + " WHERE \"name\" = ?1",
              {IndexName(t.name, idx.Name())});
    }
  }
  if (!s.ok()) return s;
  return tx.Commit();
}

}  // namespace jet::detail
