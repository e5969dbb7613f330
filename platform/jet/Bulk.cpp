#include "platform/jet/Bulk.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/jet/Connection.h"
#include "platform/jet/Convert.h"
#include "platform/jet/Database.h"
#include "platform/jet/Schema.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Walk.h"

namespace jet {
namespace {

using detail::Op;
using detail::Quote;

Status LoadNamedTable(const detail::Connection& c, std::string_view name,
                      detail::TableSchema* out) {
  const Status s = detail::LoadTable(c, name, out);
  if (s.Number() == kItemNotFound) return Status::Error(kNoSuchTable, std::string(name));
  return s;
}

int FieldIndexIn(const std::vector<Field>& fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i].Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

// 3420 once the database is closed: the connection is held, so a pass never crashes on it.
Status CheckConnection(const std::shared_ptr<detail::Connection>& conn) {
  if (!conn || !conn->IsOpen()) return Status::Error(kObjectInvalid);
  return Status();
}

const Field& FieldAt(const std::vector<Field>& fields, int index) {
  static const Field kNone;
  if (index < 0 || index >= static_cast<int>(fields.size())) return kNone;
  return fields[static_cast<std::size_t>(index)];
}

// Column c of the statement's row as a field of that type, as a recordset reads it; Null and
// texts, nearly every value of a pass, without going through the column accessors twice.
void ReadColumn(sqlite3_stmt* s, int c, int type, Value* out) {
  sqlite3_value* v = sqlite3_column_value(s, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      if (!out->IsNull()) *out = Value();
      return;
    case SQLITE_TEXT:
      if (type != kDate) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        out->AssignText(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
        return;
      }
      break;
    default:
      break;
  }
  detail::ColumnValueInto(s, c, type, out);
}

}  // namespace

struct TableReader::State {
  std::shared_ptr<detail::Connection> conn;
  detail::TableSchema table;
  // The fields read, split by what the rows seen held: dense ones (a value in some row seen)
  // are read from every row; sparse ones (Null in every row seen) are only tested, and read
  // by a second statement on a row where one of them holds a value, which makes them dense.
  // Wide tables mostly hold values in a few of their columns.
  std::vector<int> dense, sparse;
  detail::StmtPtr stmt, lookup;
  // The statement a change of the dense fields ended, kept on its row until the next one has
  // stepped: a statement in progress keeps the pass within one read of the file.
  detail::StmtPtr previous;
  bool done = false;
  bool started = false;  // bookmark is the last row read
  Bookmark bookmark = 0;
  std::vector<Value> row, nullRow;

  // The pass on a thread of its own: rows handed over in batches.
  struct Batch {
    std::vector<Bookmark> bookmarks;
    std::vector<std::vector<Value>> rows;
    std::size_t n = 0;
  };
  struct Ahead {
    std::thread worker;
    std::mutex m;
    std::condition_variable cv;
    std::deque<Batch> ready;   // read, not yet taken
    std::vector<Batch> spare;  // taken and given back, their storage reused
    bool finished = false;     // the last batch is in ready
    bool stop = false;         // the reader is going
    Status status;             // how the pass ended
    Batch current;             // the caller's
    std::size_t at = 0;
    bool started = false;
    // The rows the table holds, counted first.
    bool counted = false;
    long count = 0;
    Status countStatus;
  };
  std::unique_ptr<Ahead> ahead;

  ~State() { StopAhead(); }
  Status Prepare();
  Status ReadSparse(bool* moved);
  Status CountRows(long* out) const;
  Status Step(bool* more);
  void RunAhead();
  void StopAhead();

  Status CheckOpen() const { return CheckConnection(conn); }
};

TableReader::TableReader() : s_(std::make_unique<State>()) {}
TableReader::~TableReader() = default;

Status TableReader::Open(Database& db, std::string_view table) {
  s_ = std::make_unique<State>();
  if (!db.IsOpen()) return Status::Error(kObjectInvalid);
  Status st = LoadNamedTable(*db.conn_, table, &s_->table);
  if (!st.ok()) return st;
  s_->conn = db.conn_;
  s_->row.resize(s_->table.fields.size());
  s_->nullRow.resize(s_->table.fields.size());
  for (std::size_t i = 0; i < s_->table.fields.size(); ++i) {
    s_->table.fields[i].SetOrdinalPosition(static_cast<int>(i));
    s_->sparse.push_back(static_cast<int>(i));
  }
  return Status();
}

int TableReader::FieldCount() const {
  return static_cast<int>(s_->table.fields.size());
}
const Field& TableReader::FieldInfo(int index) const {
  return FieldAt(s_->table.fields, index);
}
int TableReader::FieldIndex(std::string_view name) const {
  return FieldIndexIn(s_->table.fields, name);
}

void TableReader::SetReadFields(const std::vector<int>& fields) {
  s_->StopAhead();
  s_->ahead.reset();
  s_->dense.clear();
  s_->sparse.clear();
  std::vector<char> wanted(s_->table.fields.size(), fields.empty() ? 1 : 0);
  for (int i : fields) {
    if (i >= 0 && i < FieldCount()) wanted[static_cast<std::size_t>(i)] = 1;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i]) s_->sparse.push_back(static_cast<int>(i));
  }
  s_->stmt.reset();
  s_->lookup.reset();
  s_->previous.reset();
  s_->done = false;
  s_->started = false;
}

Status TableReader::Count(long* out) const {
  State::Ahead* a = s_->ahead.get();
  if (a == nullptr) return s_->CountRows(out);
  std::unique_lock<std::mutex> lock(a->m);
  a->cv.wait(lock, [a] { return a->counted; });
  *out = a->count;
  return a->countStatus;
}

Status TableReader::State::CountRows(long* out) const {
  *out = 0;
  Status st = CheckOpen();
  if (!st.ok()) return st;
  detail::StmtPtr s;
  st = conn->Prepare("SELECT count(*) FROM " + Quote(table.name), Op::kRead, &s);
  if (!st.ok()) return st;
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) return conn->Error(rc, Op::kRead, table.name);
  *out = static_cast<long>(sqlite3_column_int64(s.get(), 0));
  return Status();
}

// The rows after the last read: rowid, the dense fields, and whether a sparse one holds a
// value.
Status TableReader::State::Prepare() {
  std::string sql = "SELECT rowid";
  for (int i : dense) sql += ", " + Quote(table.fields[static_cast<std::size_t>(i)].Name());
  if (!sparse.empty()) {
    // coalesce takes a bounded number of arguments: the tests go in groups.
    constexpr std::size_t kGroup = 100;
    sql += ", ";
    for (std::size_t g = 0; g < sparse.size(); g += kGroup) {
      if (g > 0) sql += " OR ";
      const std::size_t end = std::min(sparse.size(), g + kGroup);
      sql += end - g > 1 ? "coalesce(" : "(";
      for (std::size_t k = g; k < end; ++k) {
        if (k > g) sql += ", ";
        sql += Quote(table.fields[static_cast<std::size_t>(sparse[k])].Name());
      }
      sql += ") IS NOT NULL";
    }
  }
  sql += " FROM " + Quote(table.name);
  if (started) sql += " WHERE rowid > ?1";
  Status st = conn->Prepare(sql + " ORDER BY rowid", Op::kRead, &stmt);
  if (!st.ok()) return st;
  if (started) sqlite3_bind_int64(stmt.get(), 1, bookmark);
  return Status();
}

// Reads the sparse fields of the current row; those holding a value become dense.
Status TableReader::State::ReadSparse(bool* moved) {
  *moved = false;
  if (!lookup) {
    std::string sql = "SELECT ";
    for (std::size_t k = 0; k < sparse.size(); ++k) {
      sql += (k > 0 ? ", " : "") + Quote(table.fields[static_cast<std::size_t>(sparse[k])].Name());
    }
    Status st =
        conn->Prepare(sql + " FROM " + Quote(table.name) + " WHERE rowid = ?1", Op::kRead, &lookup);
    if (!st.ok()) return st;
  }
  sqlite3_stmt* l = lookup.get();
  sqlite3_bind_int64(l, 1, bookmark);
  const int rc = sqlite3_step(l);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(l);
    if (rc == SQLITE_DONE) return Status::Error(kRecordDeleted, table.name);
    return conn->Error(rc, Op::kRead, table.name);
  }
  std::vector<int> still;
  for (std::size_t k = 0; k < sparse.size(); ++k) {
    const int f = sparse[k];
    if (sqlite3_column_type(l, static_cast<int>(k)) == SQLITE_NULL) {
      still.push_back(f);
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(f);
    ReadColumn(l, static_cast<int>(k), table.fields[i].Type(), &row[i]);
    dense.push_back(f);
    *moved = true;
  }
  sqlite3_reset(l);
  if (*moved) {
    // In field order, the order the statement reads them.
    std::sort(dense.begin(), dense.end());
    sparse.swap(still);
    lookup.reset();
  }
  return Status();
}

Status TableReader::Next(bool* row) {
  *row = false;
  State& s = *s_;
  // A pass of a process asked to end stops at its next row.
  if (Status st = CheckStop(); !st.ok()) return st;
  if (!s.ahead) return s.Step(row);
  State::Ahead& a = *s.ahead;
  if (a.started && ++a.at < a.current.n) {
    *row = true;
    return Status();
  }
  std::unique_lock<std::mutex> lock(a.m);
  if (a.started) a.spare.push_back(std::move(a.current));
  a.cv.wait(lock, [&a] { return !a.ready.empty() || a.finished; });
  if (a.ready.empty()) {
    a.current = State::Batch();
    a.started = false;
    s.done = true;
    return a.status;
  }
  a.current = std::move(a.ready.front());
  a.ready.pop_front();
  a.at = 0;
  a.started = true;
  lock.unlock();
  a.cv.notify_all();
  *row = true;
  return Status();
}

void TableReader::ReadAhead() {
  State& s = *s_;
  if (s.ahead || s.started || s.done) return;
  s.ahead = std::make_unique<State::Ahead>();
  s.ahead->worker = std::thread([&s] { s.RunAhead(); });
}

void TableReader::State::RunAhead() {
  constexpr std::size_t kBatchRows = 128, kReadyBatches = 4;
  Ahead& a = *ahead;
  {
    long n = 0;
    const Status st = CountRows(&n);
    std::lock_guard<std::mutex> lock(a.m);
    a.count = n;
    a.countStatus = st;
    a.counted = true;
  }
  a.cv.notify_all();
  Batch batch;
  while (true) {
    bool more = false;
    const Status st = Step(&more);
    if (!st.ok() || !more) {
      std::lock_guard<std::mutex> lock(a.m);
      if (batch.n > 0) a.ready.push_back(std::move(batch));
      a.status = st;
      a.finished = true;
      a.cv.notify_all();
      return;
    }
    if (batch.rows.size() <= batch.n) {
      batch.rows.emplace_back();
      batch.bookmarks.emplace_back();
    }
    // The row's values go into the batch; the vector taken in their place is an earlier row's,
    // which holds Null where this pass still reads none (its sparse fields were sparse then).
    batch.rows[batch.n].swap(row);
    if (row.size() != table.fields.size()) row.assign(table.fields.size(), Value());
    batch.bookmarks[batch.n] = bookmark;
    if (++batch.n < kBatchRows) continue;
    std::unique_lock<std::mutex> lock(a.m);
    a.ready.push_back(std::move(batch));
    a.cv.notify_all();
    a.cv.wait(lock, [&a] { return a.ready.size() < kReadyBatches || a.stop; });
    if (a.stop) return;
    batch = Batch();
    if (!a.spare.empty()) {
      batch = std::move(a.spare.back());
      a.spare.pop_back();
      batch.n = 0;
    }
  }
}

void TableReader::State::StopAhead() {
  if (!ahead || !ahead->worker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(ahead->m);
    ahead->stop = true;
  }
  ahead->cv.notify_all();
  ahead->worker.join();
}

Status TableReader::State::Step(bool* more) {
  *more = false;
  Status st = CheckOpen();
  if (!st.ok()) return st;
  if (done) return Status();
  if (!stmt) {
    st = Prepare();
    if (!st.ok()) return st;
  }
  sqlite3_stmt* q = stmt.get();
  const int rc = sqlite3_step(q);
  previous.reset();
  if (rc != SQLITE_ROW) {
    // The statement ends its read of the file here rather than when the reader goes.
    stmt.reset();
    lookup.reset();
    if (rc != SQLITE_DONE) return conn->Error(rc, Op::kRead, table.name);
    done = true;
    for (Value& v : row) v = Value();
    return Status();
  }
  bookmark = sqlite3_column_int64(q, 0);
  started = true;
  int column = 1;
  for (int i : dense) {
    const std::size_t f = static_cast<std::size_t>(i);
    ReadColumn(q, column++, table.fields[f].Type(), &row[f]);
  }
  // Sparse fields are Null in every row read so far, so the row holds Null in them already.
  if (!sparse.empty() && sqlite3_column_int(q, column) != 0) {
    bool moved = false;
    st = ReadSparse(&moved);
    if (!st.ok()) return st;
    // The rest through a statement that reads the fields now dense.
    if (moved) previous = std::move(stmt);
  }
  *more = true;
  return Status();
}

Bookmark TableReader::RowBookmark() const {
  const State::Ahead* a = s_->ahead.get();
  if (a == nullptr) return s_->bookmark;
  return a->started ? a->current.bookmarks[a->at] : 0;
}

const std::vector<Value>& TableReader::Row() const {
  const State::Ahead* a = s_->ahead.get();
  if (a == nullptr) return s_->row;
  // Before the first row and after the last: Null in every field.
  return a->started ? a->current.rows[a->at] : s_->nullRow;
}

const Value& TableReader::At(int index) const {
  static const Value kNull;
  if (index < 0 || index >= FieldCount()) return kNull;
  return Row()[static_cast<std::size_t>(index)];
}

struct TableWriter::State {
  std::shared_ptr<detail::Connection> conn;
  detail::TableSchema table;
  std::vector<Value> defaults;
  // The row in hand is held[heldRows], a value for each field (their storage reused row after
  // row); the mask tells which are set.
  std::string mask;      // '1' for each field set
  std::vector<int> set;  // the fields set
  std::vector<int> requiredWithoutDefault;
  Value converted;
  bool adding = true;
  Bookmark editKey = 0;
  // The statement of each kind, set of fields written and count of rows; the last one is kept
  // at hand, as a pass mostly writes rows of one shape.
  std::string key;
  std::vector<std::pair<std::string, detail::StmtPtr>> stmts;
  std::size_t last = 0;
  // New rows held, of one set of fields (heldMask, heldSet in field order), then the row in
  // hand: it is where its values are set, so that holding it moves none of them.
  std::vector<std::vector<Value>> held;
  std::size_t heldRows = 0;
  std::string heldMask;
  std::vector<int> heldSet;
  Bookmark firstHeld = 0;
  // The bookmark the next new row takes; 0 until it is read from the file.
  Bookmark next = 0;
  // Held rows that a failed statement left out are written one by one, and those that fail
  // then are kept here for the caller.
  bool rowByRow = false;
  std::vector<std::pair<Bookmark, Status>> failed;

  Status CheckOpen() const { return CheckConnection(conn); }
  std::vector<Value>& Current() { return held[heldRows]; }
  const std::vector<Value>& Current() const { return held[heldRows]; }
  // The statement of key for rows rows (edits: one).
  Status Statement(std::size_t rows, sqlite3_stmt** out);
  Status NextBookmark();
  Status WriteEdit(Bookmark* written);
  Status Flush();
  // *ran: the statement ran, so its rows may be in the table although the status is an error.
  Status WriteHeld(std::size_t rows, bool* ran);
  Status WriteHeldOneByOne(std::size_t rows);
};

TableWriter::TableWriter() : s_(std::make_unique<State>()) {}
TableWriter::~TableWriter() = default;

Status TableWriter::Open(Database& db, std::string_view table) {
  *s_ = State();
  if (!db.IsOpen()) return Status::Error(kObjectInvalid);
  if (db.conn_->ReadOnly()) return Status::Error(kReadOnly);
  Status st = LoadNamedTable(*db.conn_, table, &s_->table);
  if (!st.ok()) return st;
  s_->conn = db.conn_;
  const std::size_t n = s_->table.fields.size();
  for (std::size_t i = 0; i < n; ++i) {
    Field& f = s_->table.fields[i];
    f.SetOrdinalPosition(static_cast<int>(i));
    s_->defaults.push_back(f.IsCounter() ? Value() : detail::DefaultAsValue(f));
  }
  s_->held.emplace_back(n);
  s_->mask.assign(n, '0');
  for (std::size_t i = 0; i < n; ++i) {
    const Field& f = s_->table.fields[i];
    if (f.Required() && !f.IsCounter() && s_->defaults[i].IsNull())
      s_->requiredWithoutDefault.push_back(static_cast<int>(i));
  }
  return Status();
}

int TableWriter::FieldCount() const {
  return static_cast<int>(s_->table.fields.size());
}
const Field& TableWriter::FieldInfo(int index) const {
  return FieldAt(s_->table.fields, index);
}
int TableWriter::FieldIndex(std::string_view name) const {
  return FieldIndexIn(s_->table.fields, name);
}

void TableWriter::AddNew() {
  s_->adding = true;
  s_->mask.assign(s_->mask.size(), '0');
  s_->set.clear();
}

void TableWriter::Edit(Bookmark b) {
  s_->adding = false;
  s_->editKey = b;
  s_->mask.assign(s_->mask.size(), '0');
  s_->set.clear();
}

Status TableWriter::SetValue(int index, const Value& v) {
  State& s = *s_;
  Status st = s.CheckOpen();
  if (!st.ok()) return st;
  if (index < 0 || index >= FieldCount()) return Status::Error(kItemNotFound);
  const Field& f = s.table.fields[static_cast<std::size_t>(index)];
  if (f.IsCounter()) return Status::Error(kFieldNotUpdatable);
  Value& slot = s.Current()[static_cast<std::size_t>(index)];
  if (f.IsTextual() && v.kind() == Value::Kind::kText) {
    // A text is checked before it is stored: a refused one leaves the slot as it was.
    st = detail::ConvertForField(f, v, &slot);
  } else {
    // Converted aside, so that a refused value leaves the row as it was.
    st = detail::ConvertForField(f, v, &s.converted);
    if (st.ok()) slot.Swap(s.converted);
  }
  if (!st.ok()) return st;
  if (s.mask[static_cast<std::size_t>(index)] != '1') {
    s.mask[static_cast<std::size_t>(index)] = '1';
    s.set.push_back(index);
  }
  return Status();
}

Status TableWriter::SetValues(const std::vector<Value>& row,
                              const std::vector<std::pair<int, int>>& fields) {
  State& s = *s_;
  Status st = s.CheckOpen();
  if (!st.ok()) return st;
  const std::size_t n = s.table.fields.size(), given = row.size();
  std::vector<Value>& current = s.Current();
  for (const auto& [from, to] : fields) {
    // A negative index is out of range as an unsigned one.
    const std::size_t k = static_cast<std::size_t>(from), i = static_cast<std::size_t>(to);
    if (k >= given) return Status::Error(kItemNotFound);
    const Value& v = row[k];
    if (v.IsNull()) continue;
    // Nearly every value is a text into a text or memo field no shorter than the text: it
    // needs no conversion and cannot be refused, so it is stored as it is; the others are
    // converted and checked as SetValue does.
    const std::string* t = v.kind() == Value::Kind::kText && i < n ? &v.AsText() : nullptr;
    const Field* f = t != nullptr ? &s.table.fields[i] : nullptr;
    if (f == nullptr || !f->IsTextual() ||
        (f->Type() == kText && f->Size() > 0 && t->size() > static_cast<std::size_t>(f->Size()))) {
      st = SetValue(to, v);
      if (!st.ok()) return st;
      continue;
    }
    current[i].AssignText(t->data(), t->size());
    if (s.mask[i] != '1') {
      s.mask[i] = '1';
      s.set.push_back(to);
    }
  }
  return Status();
}

const Value* TableWriter::Pending(int index) const {
  if (index < 0 || index >= FieldCount()) return nullptr;
  const std::size_t i = static_cast<std::size_t>(index);
  if (s_->mask[i] == '1') return &s_->Current()[i];
  return s_->adding ? &s_->defaults[i] : nullptr;
}

Status TableWriter::State::Statement(std::size_t rows, sqlite3_stmt** out) {
  key.push_back(':');
  key += std::to_string(rows);
  if (last < stmts.size() && stmts[last].first == key) {
    *out = stmts[last].second.get();
    return Status();
  }
  for (last = 0; last < stmts.size(); ++last) {
    if (stmts[last].first == key) {
      *out = stmts[last].second.get();
      return Status();
    }
  }
  std::string sql;
  int n = 0;
  // The kind comes from the key: held rows are written also while an edit is in hand. 'R' is
  // an insert of one row with its bookmark given.
  const bool withRowid = key[0] == 'R';
  const bool insert = key[0] == 'I' || withRowid;
  const auto written = [this](std::size_t i) { return key[i + 1] == '1'; };
  if (insert) {
    std::string cols;
    if (withRowid) {
      cols = "rowid";
      ++n;
    }
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      if (!written(i)) continue;
      cols += (n > 0 ? ", " : "") + Quote(table.fields[i].Name());
      ++n;
    }
    if (n == 0) {
      sql = "INSERT INTO " + Quote(table.name) + " DEFAULT VALUES";
    } else {
      sql = "INSERT INTO " + Quote(table.name) + " (" + cols + ") VALUES ";
      for (std::size_t r = 0; r < rows; ++r) {
        sql += r > 0 ? ", (" : "(";
        for (int c = 0; c < n; ++c) {
          sql += (c > 0 ? ", ?" : "?") + std::to_string(r * static_cast<std::size_t>(n) + c + 1);
        }
        sql += ")";
      }
    }
  } else {
    sql = "UPDATE " + Quote(table.name) + " SET ";
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      if (!written(i)) continue;
      sql += (n > 0 ? ", " : "") + Quote(table.fields[i].Name()) + " = ?" + std::to_string(n + 1);
      ++n;
    }
    sql += " WHERE rowid = ?" + std::to_string(n + 1);
  }
  detail::StmtPtr stmt;
  Status st = conn->Prepare(sql, Op::kWrite, &stmt);
  if (!st.ok()) return st;
  *out = stmt.get();
  stmts.emplace_back(key, std::move(stmt));
  last = stmts.size() - 1;
  return Status();
}

namespace {

// New rows written by one statement at most, and its bound values at most.
constexpr std::size_t kHeldRows = 64;
constexpr std::size_t kHeldValues = 16000;

}  // namespace

Status TableWriter::State::NextBookmark() {
  // A new row takes the number after the largest the table holds, or, for a counter, after
  // the largest it ever held; nobody else adds rows while the caller's transaction runs.
  detail::StmtPtr s;
  Status st = conn->Prepare("SELECT max(rowid) FROM " + Quote(table.name), Op::kRead, &s);
  if (!st.ok()) return st;
  int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) return conn->Error(rc, Op::kRead, table.name);
  Bookmark largest = sqlite3_column_int64(s.get(), 0);
  if (table.CounterField() >= 0 &&
      conn->Prepare("SELECT seq FROM sqlite_sequence WHERE name = ?1", Op::kRead, &s).ok()) {
    sqlite3_bind_text(s.get(), 1, table.name.data(), static_cast<int>(table.name.size()),
                      SQLITE_STATIC);
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) largest = std::max<Bookmark>(largest, sqlite3_column_int64(s.get(), 0));
  }
  next = largest + 1;
  return Status();
}

Status TableWriter::State::Flush() {
  if (heldRows == 0) return Status();
  const std::size_t rows = heldRows;
  heldRows = 0;
  bool ran = false;
  Status st = WriteHeld(rows, &ran);
  // Only a batch that did not run is written again row by row: one that ran with a wrong
  // count or row number may have stored its rows already.
  if (!st.ok() && !ran && rowByRow && conn->CheckWritable().ok()) st = WriteHeldOneByOne(rows);
  // The rows not written leave their bookmarks free: the next ones are counted again.
  if (!st.ok()) next = 0;
  // The row in hand (or the next) goes first.
  std::swap(held[0], held[rows]);
  return st;
}

Status TableWriter::State::WriteHeld(std::size_t rows, bool* ran) {
  key.assign(1, 'I');
  key += heldMask;
  sqlite3_stmt* stmt = nullptr;
  Status st = Statement(rows, &stmt);
  if (!st.ok()) return st;
  int bound = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::vector<Value>& row = held[r];
    for (int i : heldSet) detail::BindValue(stmt, ++bound, row[static_cast<std::size_t>(i)]);
  }
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) return conn->Error(rc, Op::kWrite, table.name);
  *ran = true;
  conn->NoteWrite();
  // The bookmarks handed out must be the rows' own.
  const Bookmark lastRow = firstHeld + static_cast<Bookmark>(rows) - 1;
  if (sqlite3_changes(conn->Handle()) != static_cast<int>(rows) ||
      sqlite3_last_insert_rowid(conn->Handle()) != lastRow) {
    next = 0;
    return Status::Error(kInvalidOperation, table.name);
  }
  return Status();
}

Status TableWriter::State::WriteHeldOneByOne(std::size_t rows) {
  key.assign(1, 'R');
  key += heldMask;
  sqlite3_stmt* stmt = nullptr;
  Status st = Statement(1, &stmt);
  if (!st.ok()) return st;
  for (std::size_t r = 0; r < rows; ++r) {
    const Bookmark b = firstHeld + static_cast<Bookmark>(r);
    sqlite3_bind_int64(stmt, 1, b);
    int bound = 1;
    for (int i : heldSet) detail::BindValue(stmt, ++bound, held[r][static_cast<std::size_t>(i)]);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE) continue;
    failed.emplace_back(b, conn->Error(rc, Op::kWrite, table.name));
    // A failure that ended the transaction is the caller's as a whole.
    st = conn->CheckWritable();
    if (!st.ok()) return st;
  }
  conn->NoteWrite();
  return Status();
}

Status TableWriter::State::WriteEdit(Bookmark* written) {
  // The held rows first when the row is one of them.
  if (heldRows > 0 && editKey >= firstHeld) {
    Status st = Flush();
    if (!st.ok()) return st;
  }
  key.assign(1, 'U');
  key += mask;
  sqlite3_stmt* stmt = nullptr;
  Status st = Statement(1, &stmt);
  if (!st.ok()) return st;
  int bound = 0;
  const std::vector<Value>& row = Current();
  for (int i : set) detail::BindValue(stmt, ++bound, row[static_cast<std::size_t>(i)]);
  sqlite3_bind_int64(stmt, bound + 1, editKey);
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) return conn->Error(rc, Op::kWrite, table.name);
  conn->NoteWrite();
  if (sqlite3_changes(conn->Handle()) == 0) return Status::Error(kRecordDeleted);
  if (written != nullptr) *written = editKey;
  return Status();
}

Status TableWriter::Update(Bookmark* written) {
  State& s = *s_;
  Status st = s.CheckOpen();
  if (!st.ok()) return st;
  st = s.conn->CheckWritable();
  if (!st.ok()) return st;
  // In field order, the order of the statements' columns.
  std::sort(s.set.begin(), s.set.end());
  for (int i : s.set) {
    const Field& f = s.table.fields[static_cast<std::size_t>(i)];
    const Value& v = s.Current()[static_cast<std::size_t>(i)];
    if (f.Required() && v.IsNull()) return Status::Error(kRequiredNull, f.Name());
    if (!f.AllowZeroLength() && f.IsTextual() && v.kind() == Value::Kind::kText &&
        v.AsText().empty()) {
      return Status::Error(kZeroLength, f.Name());
    }
  }
  const std::size_t values = s.set.size();
  if (!s.adding) {
    if (values == 0) {
      if (written != nullptr) *written = s.editKey;
      return Status();
    }
    return s.WriteEdit(written);
  }
  for (int i : s.requiredWithoutDefault) {
    if (s.mask[static_cast<std::size_t>(i)] != '1')
      return Status::Error(kRequiredNull, s.table.fields[static_cast<std::size_t>(i)].Name());
  }
  if (s.heldRows > 0 && s.mask != s.heldMask) {
    st = s.Flush();
    if (!st.ok()) return st;
  }
  if (s.next == 0) {
    st = s.NextBookmark();
    if (!st.ok()) return st;
  }
  if (s.heldRows == 0) {
    s.heldMask = s.mask;
    s.heldSet = s.set;
    s.firstHeld = s.next;
  }
  // The row is held where it is; the next is set in the one after.
  if (s.held.size() <= ++s.heldRows) s.held.emplace_back(s.table.fields.size());
  if (written != nullptr) *written = s.next;
  ++s.next;
  if (s.heldRows >= kHeldRows || s.heldRows * std::max<std::size_t>(values, 1) >= kHeldValues ||
      values == 0) {
    return s.Flush();
  }
  return Status();
}

Status TableWriter::Flush() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  return s_->Flush();
}

void TableWriter::WriteFailedBatchRowByRow(bool on) {
  s_->rowByRow = on;
}

std::vector<std::pair<Bookmark, Status>> TableWriter::TakeFailedRows() {
  std::vector<std::pair<Bookmark, Status>> out;
  out.swap(s_->failed);
  return out;
}

}  // namespace jet
