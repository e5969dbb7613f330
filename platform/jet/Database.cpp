/*
 * Runs the operations of an open database over one shared Connection: table definitions,
 * recordsets and action queries. Query text is parsed into a statement, its names are resolved
 * against the table's schema by an SqlRenderer, and the resulting SQLite text is prepared with the
 * renderer's parameters bound by position. The renderer's Finish has to succeed before that text
 * is used, and its parameters are taken only once all clauses are rendered. A recordset starts
 * from a list of rowids, not of rows. Data changes end with NoteWrite, which tells recordsets on
 * the same connection that their cached rows are stale.
 */
#include "platform/jet/Database.h"

#include <sqlite3.h>

#include <cctype>

#include "platform/jet/Connection.h"
#include "platform/jet/Convert.h"
#include "platform/jet/Parser.h"
#include "platform/jet/RecordsetState.h"
#include "platform/jet/Schema.h"
#include "platform/jet/SqlRender.h"
#include "platform/jet/TextCompare.h"

namespace jet {
namespace {

using detail::Op;
using detail::Quote;

// A source without blanks or parentheses is a table name (brackets allowed).
bool IsTableName(std::string_view s, std::string* name) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Brackets let a name contain blanks: "[Order Details]" gives Order Details, without the
  // character test below.
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
    *name = std::string(s.substr(1, s.size() - 2));
    return true;
  }
  for (char c : s) {
    // One of these characters marks the source as SQL: "Customers" is a name, while "SELECT * FROM
    // Customers" goes to the parser.
    if (c == ' ' || c == '(' || c == '\t' || c == '\n' || c == '\r' || c == '*' || c == '=' ||
        c == '\'' || c == ';') {
      return false;
    }
  }
  *name = std::string(s);
  return !s.empty();
}

Status LoadSourceTable(const detail::Connection& c, const std::string& name,
                       detail::TableSchema* out) {
  Status s = detail::LoadTable(c, name, out);
  // In a query a missing table is reported as kNoSuchTable with the name asked for; GetTableDef
  // calls LoadTable itself and so keeps kItemNotFound. Other errors pass through unchanged.
  if (s.Number() == kItemNotFound) return Status::Error(kNoSuchTable, name);
  return s;
}

// INSERT INTO target (columns) SELECT columns FROM source: every row the query gives is
// converted to the target's columns as a recordset's value would be, and the rows go in
// together or not at all.
Status InsertSelect(detail::Connection& c, const detail::TableSchema& target,
                    const sql::InsertStatement& ins, long* recordsAffected) {
  // The caller must have checked that ins.select is set; Execute does so before it comes here.
  const sql::SelectStatement& select = *ins.select;
  detail::TableSchema source;
  Status s = LoadSourceTable(c, select.table, &source);
  if (!s.ok()) return s;

  // Target and source names resolve against different tables, so each side has its own renderer.
  // Only the one for the source supplies parameters, since the inserted values are bound row by
  // row.
  detail::SqlRenderer into(target, detail::SqlRenderer::Mode::kQuery);
  std::vector<int> to;
  if (ins.columns.empty()) {
    // Without a column list the target is every field, in table order.
    for (size_t i = 0; i < target.fields.size(); ++i) to.push_back(static_cast<int>(i));
  } else {
    for (const sql::ExprPtr& col : ins.columns) to.push_back(into.ResolveColumn(*col));
  }
  detail::SqlRenderer from(source, detail::SqlRenderer::Mode::kQuery);
  std::vector<int> fromFields;
  std::string columns;
  for (const sql::ExprPtr& col : select.columns) {
    const int f = from.ResolveColumn(*col);
    fromFields.push_back(f);
    columns += (columns.empty() ? "" : ", ") +
               (f < 0 ? std::string("NULL") : Quote(source.fields[f].Name()));
  }
  // Columns pair up by position, so the counts must agree; three target columns and two selected
  // ones are a syntax error. The row buffer below relies on this too, being sized by one list and
  // filled by the other.
  if (to.size() != fromFields.size()) return Status::Error(kSyntaxInInsert);
  std::string query = "SELECT " + columns + " FROM " + Quote(source.name);
  if (select.where) {
    std::string cond;
    s = from.Condition(*select.where, &cond);
    if (!s.ok()) return s;
    query += " WHERE " + cond;
  }
  std::string order;
  for (const sql::OrderItem& item : select.orderBy) {
    std::string term;
    s = from.OrderTerm(item, &term);
    if (!s.ok()) return s;
    order += (order.empty() ? "" : ", ") + term;
  }
  // The rowid as last term settles ties, so rows that compare equal are still copied in a fixed
  // order.
  query += " ORDER BY " + (order.empty() ? std::string("rowid") : order + ", rowid");
  // Both renderers must finish cleanly before the names are built, because the entries of to index
  // target.fields directly and a negative one would be out of bounds.
  s = into.Finish();
  if (s.ok()) s = from.Finish();
  if (!s.ok()) return s;

  std::string names, marks;
  for (size_t i = 0; i < to.size(); ++i) {
    names += (i > 0 ? ", " : "") + Quote(target.fields[to[i]].Name());
    // The marks are numbered to match the bind index i + 1: three columns give "?1, ?2, ?3".
    marks += (i > 0 ? ", ?" : "?") + std::to_string(i + 1);
  }
  // The scope starts before the source is read, so the write lock is not first requested by a
  // transaction that has already read. Being declared ahead of the statements, it is also
  // destroyed after them: an early return finalizes both and then rolls back every row.
  detail::WriteScope scope(c, Op::kWrite, target.name);
  if (!scope.status().ok()) return scope.status();
  detail::StmtPtr read, write;
  s = c.Prepare(query, Op::kRead, &read);
  if (s.ok()) {
    s = c.Prepare("INSERT INTO " + Quote(target.name) + " (" + names + ") VALUES (" + marks + ")",
                  Op::kWrite, &write);
  }
  if (!s.ok()) return s;
  const std::vector<Value>& params = from.Params();
  for (size_t i = 0; i < params.size(); ++i)
    detail::BindValue(read.get(), static_cast<int>(i + 1), params[i]);

  // Rows of the table itself are read in full first, so that the copies are not read again.
  const bool sameTable = SameName(source.name, target.name);
  std::vector<std::vector<Value>> pending;
  std::vector<Value> row(to.size());
  long inserted = 0;
  // Converts one row in place and inserts it. The converted value is moved into values before it
  // is bound, so its storage lives on through the step. One value that does not convert ends the
  // whole insert.
  auto insert = [&](std::vector<Value>& values) -> Status {
    for (size_t i = 0; i < to.size(); ++i) {
      Value converted;
      Status cs = detail::ConvertForField(target.fields[to[i]], values[i], &converted);
      if (!cs.ok()) return cs;
      values[i] = std::move(converted);
      detail::BindValue(write.get(), static_cast<int>(i + 1), values[i]);
    }
    const int rc = sqlite3_step(write.get());
    // A stepped statement must be reset before it accepts new bindings. The step's own result is
    // kept in rc for the test that follows.
    sqlite3_reset(write.get());
    if (rc != SQLITE_DONE) return c.Error(rc, Op::kWrite, target.name);
    ++inserted;
    return Status();
  };
  int rc;
  while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
    for (size_t i = 0; i < fromFields.size(); ++i) {
      row[i] = fromFields[i] < 0 ? Value()
                                 : detail::ColumnValue(read.get(), static_cast<int>(i),
                                                       source.fields[fromFields[i]].Type());
    }
    if (sameTable) {
      // A copy is kept, because row is filled again by the next pass.
      pending.push_back(row);
      continue;
    }
    s = insert(row);
    if (!s.ok()) return s;
  }
  if (rc != SQLITE_DONE) return c.Error(rc, Op::kRead, source.name);
  // The scan is finished and its statement released before the held rows are written to the same
  // table.
  read.reset();
  for (std::vector<Value>& values : pending) {
    s = insert(values);
    if (!s.ok()) return s;
  }
  write.reset();
  s = scope.Commit();
  if (!s.ok()) return s;
  // Counted only after the commit, so an insert that was rolled back does not make recordsets drop
  // their rows. The number of rows is likewise reported on success alone.
  c.NoteWrite();
  if (recordsAffected != nullptr) *recordsAffected = inserted;
  return Status();
}

}  // namespace

// The name is copied so that it stays available after the connection closes. It is read through
// conn_ because c has been moved from, which requires conn_ to be declared before name_ in the
// class.
Database::Database(std::shared_ptr<detail::Connection> c)
    : conn_(std::move(c)), name_(conn_->Path()) {}

Database::~Database() {
  (void)Close();  // nobody is left to be told
}

const std::string& Database::Name() const {
  return name_;
}
std::int64_t Database::ChangeCounter() const {
  if (!IsOpen()) return 0;
  sqlite3_stmt* s = nullptr;
  std::int64_t version = 0;
  // data_version changes when another connection commits to the file, not for commits made through
  // this one. Only comparing two values from the same connection means anything; 0 stands for a
  // closed database or a failed read.
  if (sqlite3_prepare_v2(conn_->Handle(), "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    version = sqlite3_column_int64(s, 0);
  }
  // Finalizing is right on every path, since a failed prepare leaves s null and SQLite ignores
  // that.
  sqlite3_finalize(s);
  return version;
}

bool Database::IsOpen() const {
  return conn_ && conn_->IsOpen();
}
bool Database::Updatable() const {
  return IsOpen() && !conn_->ReadOnly();
}

Status Database::Close() {
  if (!IsOpen()) return Status::Error(kObjectInvalid);
  // This closes the shared Connection, not just this object's reference, so recordsets and table
  // definitions that hold it find it closed as well. A second Close gives kObjectInvalid.
  conn_->Close();
  return Status();
}

Status Database::GetTableDefs(std::vector<TableDef>* out) const {
  // Emptied first, so old entries never mix with new ones; after a failure it holds the
  // definitions read up to that point.
  out->clear();
  if (!IsOpen()) return Status::Error(kObjectInvalid);
  std::vector<std::string> names;
  Status s = detail::ListTables(*conn_, &names);
  if (!s.ok()) return s;
  for (const std::string& n : names) {
    TableDef td;
    s = GetTableDef(n, &td);
    if (!s.ok()) return s;
    out->push_back(std::move(td));
  }
  return Status();
}

Status Database::GetTableDef(std::string_view name, TableDef* out) const {
  if (!IsOpen()) return Status::Error(kObjectInvalid);
  detail::TableSchema t;
  Status s = detail::LoadTable(*conn_, name, &t);
  if (!s.ok()) return s;
  // The definition takes the name from the loaded schema rather than the caller's spelling, and
  // out is replaced only when everything was read.
  TableDef td(t.name);
  td.fields_ = std::move(t.fields);
  td.indexes_ = std::move(t.indexes);
  td.conn_ = conn_;
  *out = std::move(td);
  return Status();
}

Status Database::AppendTableDef(TableDef& td) {
  if (!IsOpen()) return Status::Error(kObjectInvalid);
  if (td.IsAppended()) return Status::Error(kTableExists, td.Name());
  if (conn_->ReadOnly()) return Status::Error(kReadOnly);
  detail::TableSchema t;
  t.name = td.name_;
  t.fields = td.fields_;
  t.indexes = td.indexes_;
  Status s = detail::CreateTable(*conn_, t);
  if (!s.ok()) return s;
  // The connection is attached only once the table exists, so a failed create leaves td as it was.
  // Refresh comes after it and its status is the result: an error there does not mean that the
  // table was not created.
  td.conn_ = conn_;
  return td.Refresh();
}

Status Database::DeleteTableDef(std::string_view name) {
  if (!IsOpen()) return Status::Error(kObjectInvalid);
  if (conn_->ReadOnly()) return Status::Error(kReadOnly);
  return detail::DropTable(*conn_, name);
}

Status Database::OpenRecordset(std::string_view source, std::unique_ptr<Recordset>* out, int type) {
  if (!IsOpen()) return Status::Error(kObjectInvalid);
  auto st = std::make_unique<Recordset::State>();
  st->conn = conn_;
  st->Listen();
  std::string tableName;
  sql::SelectStatement select;
  // A bare name opens as a table unless another type is asked for. SQL text becomes a dynaset;
  // only an explicit request for a table type is refused.
  if (IsTableName(source, &tableName)) {
    select.table = tableName;
    st->type = type == kOpenDefault ? kOpenTable : type;
  } else {
    if (type == kOpenTable) return Status::Error(kInvalidOperation);
    sql::Statement stmt;
    Status s = sql::ParseStatement(source, &stmt);
    if (!s.ok()) return s;
    if (!std::holds_alternative<sql::SelectStatement>(stmt))
      return Status::Error(kInvalidOperation);
    select = std::move(std::get<sql::SelectStatement>(stmt));
    st->type = kOpenDynaset;
  }
  // Only a bare name can fail here, since the SQL branch has set the type itself.
  if (st->type != kOpenTable && st->type != kOpenDynaset) return Status::Error(kInvalidArgument);
  Status s = LoadSourceTable(*conn_, select.table, &st->table);
  if (!s.ok()) return s;

  detail::SqlRenderer r(st->table, detail::SqlRenderer::Mode::kQuery);
  if (select.star) {
    for (size_t i = 0; i < st->table.fields.size(); ++i) st->columns.push_back(static_cast<int>(i));
  } else {
    for (const sql::ExprPtr& c : select.columns) {
      const int i = r.ResolveColumn(*c);
      // A column that did not resolve is left out for now; the renderer's Finish below decides
      // whether the open fails.
      if (i >= 0) st->columns.push_back(i);
    }
  }
  // Only the keys are selected, so the selected columns do not appear in this text; they are kept
  // in st->columns as positions in the table.
  std::string sql = "SELECT rowid FROM " + Quote(st->table.name);
  if (select.where) {
    std::string cond;
    s = r.Condition(*select.where, &cond);
    if (!s.ok()) return s;
    sql += " WHERE " + cond;
  }
  std::string order;
  for (const sql::OrderItem& item : select.orderBy) {
    std::string term;
    s = r.OrderTerm(item, &term);
    if (!s.ok()) return s;
    order += (order.empty() ? "" : ", ") + term;
  }
  s = r.Finish();
  if (!s.ok()) return s;
  // Records whether the caller asked for an order; the rowid term added next does not count as
  // one.
  st->ordered = !order.empty();
  sql += " ORDER BY " + (order.empty() ? std::string("rowid") : order + ", rowid");
  // Text and parameters stay in the state, so the key query can be run again without parsing. The
  // parameters are copied after the conditions and order terms have been rendered, as each of
  // those may add some.
  st->keysetSql = sql;
  st->keysetParams = r.Params();
  for (int c : st->columns) {
    Field f = st->table.fields[c];
    // Ordinals follow the recordset, not the table: if the third and first table fields are
    // selected, they get 0 and 1.
    f.SetOrdinalPosition(static_cast<int>(st->fields.size()));
    st->fields.push_back(std::move(f));
  }
  // The keys must be loaded before the first move, which needs them. out is set only after both
  // succeed, so a failed open leaves the caller's pointer alone.
  s = st->LoadKeys();
  if (!s.ok()) return s;
  s = st->MoveFrom(0, 1);
  if (!s.ok()) return s;
  out->reset(new Recordset(std::move(st)));
  return Status();
}

Status Database::Execute(std::string_view text, long* recordsAffected) {
  if (recordsAffected != nullptr) *recordsAffected = 0;
  if (!IsOpen()) return Status::Error(kObjectInvalid);
  sql::Statement stmt;
  Status s = sql::ParseStatement(text, &stmt);
  if (!s.ok()) return s;
  // Tested before the read-only check, so a SELECT gets this error on a read-only database too.
  if (std::holds_alternative<sql::SelectStatement>(stmt)) return Status::Error(kCantExecuteSelect);
  if (conn_->ReadOnly()) return Status::Error(kReadOnly);
  // After SQLite has dropped the caller's transaction on its own, a statement run now would commit
  // by itself; this stops it until the caller rolls back.
  s = conn_->CheckWritable();
  if (!s.ok()) return s;
  std::string tableName;
  if (auto* u = std::get_if<sql::UpdateStatement>(&stmt)) tableName = u->table;
  if (auto* d = std::get_if<sql::DeleteStatement>(&stmt)) tableName = d->table;
  if (auto* i = std::get_if<sql::InsertStatement>(&stmt)) tableName = i->table;
  detail::TableSchema t;
  s = LoadSourceTable(*conn_, tableName, &t);
  if (!s.ok()) return s;
  // INSERT ... SELECT has its own path because its values are known only row by row and each needs
  // converting to the target field.
  if (auto* i = std::get_if<sql::InsertStatement>(&stmt); i != nullptr && i->select) {
    return InsertSelect(*conn_, t, *i, recordsAffected);
  }
  detail::SqlRenderer r(t, detail::SqlRenderer::Mode::kQuery);

  // A literal assigned to a column is checked against the column like a recordset's value.
  auto assign = [&](const sql::Expr& column, const sql::Expr& value, std::string* colSql,
                    std::string* valSql) -> Status {
    const int f = r.ResolveColumn(column);
    // The placeholder leaves valSql empty; text built from it must not get past the Finish check
    // below.
    if (f < 0) {
      *colSql = "NULL";
      return Status();
    }
    *colSql = Quote(t.fields[f].Name());
    // The literal is converted now and bound as a parameter: 2.5 assigned to an integer field is
    // bound as 2, and 40000 fails with an overflow before anything is written. Other expressions
    // are rendered for SQLite to compute.
    if (value.kind == sql::ExprKind::kLiteral) {
      Value converted;
      Status cs = detail::ConvertForField(t.fields[f], value.literal, &converted);
      if (!cs.ok()) return cs;
      *valSql = r.AddParam(std::move(converted));
      return Status();
    }
    return r.Assigned(value, f, valSql);
  };

  std::string sql;
  if (auto* u = std::get_if<sql::UpdateStatement>(&stmt)) {
    sql = "UPDATE " + Quote(t.name) + " SET ";
    for (size_t i = 0; i < u->assignments.size(); ++i) {
      std::string c, v;
      s = assign(*u->assignments[i].first, *u->assignments[i].second, &c, &v);
      if (!s.ok()) return s;
      // Counter fields cannot be updated, whereas the INSERT branch accepts a value for them. A
      // name that is not found passes here and is left to Finish.
      const int f = t.FindField(u->assignments[i].first->name);
      if (f >= 0 && t.fields[f].IsCounter()) return Status::Error(kFieldNotUpdatable);
      sql += (i > 0 ? ", " : "") + c + " = " + v;
    }
    if (u->where) {
      std::string cond;
      s = r.Condition(*u->where, &cond);
      if (!s.ok()) return s;
      sql += " WHERE " + cond;
    }
  } else if (auto* d = std::get_if<sql::DeleteStatement>(&stmt)) {
    sql = "DELETE FROM " + Quote(t.name);
    // Without a condition the statement deletes every row of the table.
    if (d->where) {
      std::string cond;
      s = r.Condition(*d->where, &cond);
      if (!s.ok()) return s;
      sql += " WHERE " + cond;
    }
  } else {
    auto& ins = std::get<sql::InsertStatement>(stmt);
    std::vector<sql::ExprPtr> columns = std::move(ins.columns);
    // A missing column list is filled with one column expression per field, so both forms of
    // INSERT go through assign. The count is compared afterwards: two values for a table of three
    // fields are a syntax error.
    if (columns.empty()) {
      for (const Field& f : t.fields) {
        auto e = std::make_unique<sql::Expr>();
        e->kind = sql::ExprKind::kColumn;
        e->name = f.Name();
        columns.push_back(std::move(e));
      }
    }
    if (columns.size() != ins.values.size()) return Status::Error(kSyntaxInInsert);
    std::string cols, vals;
    for (size_t i = 0; i < columns.size(); ++i) {
      std::string c, v;
      s = assign(*columns[i], *ins.values[i], &c, &v);
      if (!s.ok()) return s;
      cols += (i > 0 ? ", " : "") + c;
      vals += (i > 0 ? ", " : "") + v;
    }
    sql = "INSERT INTO " + Quote(t.name) + " (" + cols + ") VALUES (" + vals + ")";
  }
  s = r.Finish();
  if (!s.ok()) return s;
  detail::StmtPtr p;
  s = conn_->Prepare(sql, Op::kWrite, &p);
  if (!s.ok()) return s;
  const std::vector<Value>& params = r.Params();
  for (size_t i = 0; i < params.size(); ++i)
    detail::BindValue(p.get(), static_cast<int>(i + 1), params[i]);
  // A single statement takes effect whole or not at all in SQLite, so no WriteScope is needed
  // here, unlike in InsertSelect.
  const int rc = sqlite3_step(p.get());
  if (rc != SQLITE_DONE) return conn_->Error(rc, Op::kWrite, t.name);
  conn_->NoteWrite();
  // sqlite3_changes reports the connection's latest INSERT, UPDATE or DELETE, so it has to be read
  // before another one runs.
  if (recordsAffected != nullptr) *recordsAffected = sqlite3_changes(conn_->Handle());
  return Status();
}

}  // namespace jet
