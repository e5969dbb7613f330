/*
 * A recordset keeps a list of rowids taken from SQLite in one scan and reads the rows themselves
 * as the position moves over that list. Moves, finds and bookmarks pick an index into keys, and
 * the row lands in current, taken from the read-ahead window, the connection's row memo or a
 * single-row select. Edit or AddNew fills buffer, SetValue changes it, and Update writes the
 * changed fields alone, so the calls must come in that order. Rows found missing are flagged in
 * deleted rather than removed, which keeps positions valid. When a transaction ends, the State
 * adjusts its keyset through the listener methods.
 */
#include "platform/jet/Recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <unordered_set>

#include "platform/jet/Convert.h"
#include "platform/jet/Parser.h"
#include "platform/jet/RecordsetState.h"
#include "platform/jet/SqlRender.h"
#include "platform/jet/TextCompare.h"

namespace jet {
namespace {

using detail::Op;
using detail::Quote;
using detail::StmtPtr;

// Rows read in one go when moving. Read-ahead rows stand for the file only while nobody has
// committed a change to it since they were read: a move compares SQLite's file change counter
// (at most once a millisecond), so it shows others' edits.
constexpr long kWindow = 128;
constexpr auto kCounterInterval = std::chrono::milliseconds(1);
// The rows a connection's row memo holds at most.
constexpr std::size_t kRowMemoRows = 1 << 18;
// States of a read-ahead row.
constexpr char kRowGone = 0;
constexpr char kRowFound = 1;
// The values were swapped out to the caller, so the slot holds only leftover storage and must not
// be served again.
constexpr char kRowTaken = 2;

}  // namespace

// A closed recordset and a missing or closed connection give the same error. Callers return it
// before they touch conn.
Status Recordset::State::CheckOpen() const {
  if (closed || !conn || !conn->IsOpen()) return Status::Error(kObjectInvalid);
  return Status();
}

// Takes the keys from the connection's memo when the SQL text, the file change counter and the
// connection's write count all match, and scans the table otherwise. Position, bof and eof are
// left to the caller, because Requery and ReloadKeepingPosition place them differently.
Status Recordset::State::LoadKeys() {
  unsigned long counter = 0;
  // A query with parameters bypasses the memo: the memo compares the SQL text alone and would take
  // two sets of values for the same query.
  const bool counterKnown = keysetParams.empty() && conn->FileChangeCounter(&counter);
  detail::Connection::KeysetMemo& memo = conn->Keysets();
  if (counterKnown && memo.valid && memo.counter == counter &&
      memo.writes == conn->WriteCounter() && memo.sql == keysetSql) {
    keys = memo.keys;
  } else {
    // The memo is marked with the counter as the scan's read lock holds it. Read outside the
    // lock, the file's counter may be the one of a commit cut short, whose journal the scan
    // then rolls back: the next commit brings the same number with other rows.
    bool marked = false;
    detail::Connection::Borrowed s;
    Status st = conn->PrepareCached(keysetSql, Op::kRead, &s);
    if (!st.ok()) return st;
    for (size_t i = 0; i < keysetParams.size(); ++i) {
      detail::BindValue(s.get(), static_cast<int>(i + 1), keysetParams[i]);
    }
    keys.clear();
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      // The counter is read once, at the first row, since from then on the running statement holds
      // the read lock.
      if (keys.empty()) marked = counterKnown && conn->FileChangeCounter(&counter);
      keys.push_back(sqlite3_column_int64(s.get(), 0));
    }
    if (rc != SQLITE_DONE) return conn->Error(rc, Op::kRead, table.name);
    // This also clears the flag: after an empty result or a query with parameters the memo no
    // longer counts as valid, whatever it held before.
    memo.valid = marked;
    if (marked) {
      memo.sql = keysetSql;
      memo.counter = counter;
      memo.writes = conn->WriteCounter();
      memo.keys = keys;
    }
  }
  deleted.assign(keys.size(), 0);
  deletedCount = 0;
  DropCache();
  txChanges.clear();
  // The transaction depth at which the keys were read. Rolling back this level or one around it
  // may take listed rows away, so TransactionRolledBack then reloads the keys instead of patching
  // them.
  keysetLevel = conn->TransactionDepth();
  // True only for strictly rising keys; 3, 7, 7 makes it false. The binary search in LivePosition,
  // the rowid bound in Find and the range read in ReadRow all depend on it.
  ascending = !ordered;
  if (!ascending) return Status();
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i] <= keys[i - 1]) ascending = false;
  }
  return Status();
}

// The rowid is column 0, so the fields start at column 1, where FillRow expects them. With the
// mask 1, 0, 1 a partial statement selects the rowid and the first and third field.
std::string Recordset::State::RowSql(bool partial, const char* where) const {
  std::string sql = "SELECT rowid";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!partial || readFields[i]) sql += ", " + Quote(table.fields[columns[i]].Name());
  }
  return sql + " FROM " + Quote(table.name) + " " + where;
}

namespace {

// The statement's row into *row (the fields of the mask alone when one is given), reusing
// the values' storage.
void FillRow(sqlite3_stmt* s, const std::vector<Field>& fields, const std::vector<char>* mask,
             std::vector<Value>* row) {
  row->resize(fields.size());
  int column = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    // A field outside the mask has no column in the statement, so the column number does not
    // advance. Its slot keeps whatever the reused row held before, which is why a partly read
    // current row is tracked by currentPartial.
    if (mask != nullptr && !(*mask)[i]) continue;
    detail::ColumnValueInto(s, column++, fields[i].Type(), &(*row)[i]);
  }
}

}  // namespace

// Reads every field, whatever the read mask says.
Status Recordset::State::ReadOne(std::int64_t key, bool* found, std::vector<Value>* out) {
  return ReadByKey(false, key, found, out);
}

// An empty mask stands for all fields, so the read then goes through the whole-row statement.
Status Recordset::State::ReadPartial(std::int64_t key, bool* found, std::vector<Value>* out) {
  return ReadByKey(!readFields.empty(), key, found, out);
}

// Reads one row by its rowid with a statement that is prepared once and reused. A missing row is
// no error: *found becomes false and *out stays untouched. The counter arguments are for callers
// that want to know later whether the row is still current.
Status Recordset::State::ReadByKey(bool partial, std::int64_t key, bool* found,
                                   std::vector<Value>* out, unsigned long* counter,
                                   bool* counterKnown) {
  detail::StmtPtr& stmt = partial ? partialStmt : pointStmt;
  if (!stmt) {
    Status st = conn->Prepare(RowSql(partial, "WHERE rowid = ?1"), Op::kRead, &stmt);
    if (!st.ok()) return st;
  }
  sqlite3_stmt* s = stmt.get();
  sqlite3_bind_int64(s, 1, key);
  const int rc = sqlite3_step(s);
  *found = rc == SQLITE_ROW;
  // While the statement holds its row, the read lock holds the file as read.
  if (counterKnown != nullptr) *counterKnown = *found && conn->FileChangeCounter(counter);
  if (*found) FillRow(s, fields, partial ? &readFields : nullptr, out);
  // The reset comes after FillRow, because column values are valid only while the statement stands
  // on its row. It also ends the read, so that outside a transaction no read lock stays behind.
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return conn->Error(rc, Op::kRead, table.name);
  return Status();
}

// Reads the fields that the mask left out of the current row. It may be called only while
// currentPartial is set, since it indexes readFields, which is empty when no mask is in use.
Status Recordset::State::CompleteCurrent() {
  bool found = false;
  std::vector<Value> row;
  Status st = ReadOne(keys[pos], &found, &row);
  if (!st.ok()) return st;
  if (!found) return Status::Error(kRecordDeleted);
  // Fields already read keep their earlier values, so a value handed out before does not change
  // under the caller.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!readFields[i]) current[i] = std::move(row[i]);
  }
  currentPartial = false;
  // The row may now combine two readings of the file, so no single counter describes it and Edit
  // has to read it again.
  currentStamped = false;
  return Status();
}

// Gives the row at position p, from the window if that is still current, else by filling a new
// window that reaches ahead in the direction dir. A row missing from the file is reported by
// *found, not by the status.
Status Recordset::State::ReadRow(long p, int dir, bool* found, std::vector<Value>* out) {
  // Reading the counter is a system call: within a millisecond of the last look the rows
  // stand as they are.
  const auto now = std::chrono::steady_clock::now();
  // Writes through this connection are compared at each call; only the look at the file for
  // changes by others is limited in time.
  bool fresh = !cacheRows.empty() && cacheWrites == conn->WriteCounter();
  if (fresh && now - counterCheckedAt >= kCounterInterval) {
    unsigned long c = 0;
    fresh = conn->FileChangeCounter(&c) && c == cacheFileCounter;
    counterCheckedAt = now;
  }
  if (fresh && p >= cacheStart && p < cacheStart + static_cast<long>(cacheRows.size())) {
    char& state = cacheFound[p - cacheStart];
    // A row read ahead is handed over once; coming back to it reads it again.
    if (state == kRowTaken) return ReadPartial(keys[p], found, out);
    *found = state == kRowFound;
    if (*found) {
      // The row given back keeps its storage for the next read.
      out->swap(cacheRows[p - cacheStart]);
      state = kRowTaken;
    }
    return Status();
  }
  const long n = static_cast<long>(keys.size());
  // The window holds p and up to 127 further rows in the direction of travel. For p = 200 a
  // forward move covers 200 to 327 and a backward move 73 to 200, cut off at the ends of the
  // keyset.
  long first = dir >= 0 ? p : std::max(0L, p - kWindow + 1);
  long last = dir >= 0 ? std::min(n - 1, p + kWindow - 1) : p;
  // A range read pays off only where the keys lie close together.
  if (!ascending || keys[last] - keys[first] > 4 * kWindow) {
    // A full window of keys 4 apart spans 127 * 4 = 508, within the limit of 512, and is read as a
    // range. Keys 5 apart span 635 and are read one by one.
    DropCache();
    return ReadPartial(keys[p], found, out);
  }
  const bool partial = !readFields.empty();
  unsigned long fileCounter = 0;
  bool counterKnown = conn->FileChangeCounter(&fileCounter);
  // The memo serves masked reads alone, as it holds just the small fields of earlier masked
  // windows.
  if (partial && counterKnown && TakeFromRowMemo(first, last, fileCounter)) {
    cacheFileCounter = fileCounter;
    counterCheckedAt = now;
    cacheWrites = conn->WriteCounter();
    *found = cacheFound[p - first] == kRowFound;
    if (*found) {
      out->swap(cacheRows[p - first]);
      cacheFound[p - first] = kRowTaken;
    }
    return Status();
  }
  if (!rangeStmt) {
    Status st = conn->Prepare(RowSql(partial, "WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid"),
                              Op::kRead, &rangeStmt);
    if (!st.ok()) return st;
  }
  sqlite3_stmt* s = rangeStmt.get();
  sqlite3_bind_int64(s, 1, keys[first]);
  sqlite3_bind_int64(s, 2, keys[last]);
  cacheStart = first;
  // Resizing instead of clearing lets FillRow reuse the storage of the previous window's values.
  cacheRows.resize(static_cast<size_t>(last - first + 1));
  cacheFound.assign(static_cast<size_t>(last - first + 1), kRowGone);
  // Keys and rowids both rise, so one index passes over the window once. With keys 3, 5, 9 and
  // rows 3, 6, 9 the slot of 5 stays kRowGone, and row 6, which is not in the keyset, is skipped.
  long j = first;
  int rc;
  // The rows are marked with the counter as the read lock holds it (see LoadKeys); a window
  // without rows is not marked.
  bool marked = false;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (!marked) {
      marked = true;
      counterKnown = conn->FileChangeCounter(&fileCounter);
    }
    const std::int64_t rowid = sqlite3_column_int64(s, 0);
    while (j <= last && keys[j] < rowid) ++j;
    if (j > last) break;
    if (keys[j] != rowid) continue;
    FillRow(s, fields, partial ? &readFields : nullptr, &cacheRows[j - first]);
    cacheFound[j - first] = kRowFound;
  }
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    // The slots may be half filled at this point, so none of them may be served later.
    DropCache();
    // A damaged page fails every range over it: the rows before it are read one by one, so
    // that the move fails at the damaged row itself.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR) {
      return ReadPartial(keys[p], found, out);
    }
    return conn->Error(rc, Op::kRead, table.name);
  }
  if (!marked) counterKnown = false;
  // An unknown counter is stored as ~0ul, so that the next look at the file finds a difference and
  // reads the rows again, unless the file's counter has that very value.
  cacheFileCounter = counterKnown ? fileCounter : ~0ul;
  counterCheckedAt = now;
  cacheWrites = conn->WriteCounter();
  // This must come before the swap below: PutInRowMemo copies from cacheRows, and the row at p is
  // about to leave it.
  if (partial && counterKnown) PutInRowMemo(first, last, fileCounter);
  *found = cacheFound[p - first] == kRowFound;
  if (*found) {
    out->swap(cacheRows[p - first]);
    cacheFound[p - first] = kRowTaken;
  }
  return Status();
}

// Fills the window from the memo if the memo holds each wanted field and exactly the keys from
// first to last. All checks come before the first change to the window, so a false result leaves
// it as it was. Values are copied, and the memo can serve the same rows again.
bool Recordset::State::TakeFromRowMemo(long first, long last, unsigned long counter) {
  const detail::Connection::RowMemo& m = conn->Rows();
  if (!m.valid || m.counter != counter || m.writes != conn->WriteCounter() || m.table != table.name)
    return false;
  // Each field read and where it lies among the memo's columns.
  std::vector<std::pair<std::size_t, std::size_t>> at;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!readFields[i]) continue;
    // The binary search works because PutInRowMemo stores the columns sorted by their number in
    // the table.
    const auto it = std::lower_bound(m.columns.begin(), m.columns.end(), columns[i]);
    if (it == m.columns.end() || *it != columns[i]) return false;
    const std::size_t c = static_cast<std::size_t>(it - m.columns.begin());
    if (m.types[c] != fields[i].Type()) return false;
    at.emplace_back(i, c);
  }
  // The window must be an unbroken run of the memo's keys. With memo keys 1, 2, 3, 5 the window 2,
  // 3, 5 starts at index 1 and fits, while 2, 5 fails at its second key, where the memo has 3.
  const std::size_t start = static_cast<std::size_t>(
      std::lower_bound(m.keys.begin(), m.keys.end(), keys[first]) - m.keys.begin());
  const std::size_t count = static_cast<std::size_t>(last - first + 1);
  if (start + count > m.keys.size()) return false;
  for (std::size_t j = 0; j < count; ++j) {
    if (m.keys[start + j] != keys[first + static_cast<long>(j)]) return false;
  }
  const std::size_t width = m.columns.size();
  cacheStart = first;
  cacheRows.resize(count);
  cacheFound.assign(count, kRowGone);
  for (std::size_t j = 0; j < count; ++j) {
    // The memo also remembers keys that had no row, so the slot stays kRowGone and the move skips
    // it without asking the file.
    if (!m.found[start + j]) continue;
    std::vector<Value>& row = cacheRows[j];
    row.resize(fields.size());
    // Values lie row after row: with 3 columns, column 1 of memo row 4 is at 4 * 3 + 1 = 13.
    for (const auto& [i, c] : at) row[i] = m.values[(start + j) * width + c];
    cacheFound[j] = kRowFound;
  }
  return true;
}

// Offers the window just read to the connection's memo: it is appended, replaces the contents, or
// is dropped when the memo already holds these fields for the same state of the table.
void Recordset::State::PutInRowMemo(long first, long last, unsigned long counter) {
  // Long texts and binaries stay out: the memo is for the small fields a second pass needs.
  std::vector<std::pair<int, std::size_t>> held;  // table column, recordset field
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (readFields[i] && fields[i].Type() != kMemo && fields[i].Type() != kLongBinary)
      held.emplace_back(columns[i], i);
  }
  detail::Connection::RowMemo& m = conn->Rows();
  if (held.empty()) return;
  // Sorted by table column, two recordsets that list the same fields in different order get the
  // same column list and can share the memo.
  std::sort(held.begin(), held.end());
  std::vector<int> cols, types;
  for (const auto& [column, i] : held) {
    cols.push_back(column);
    types.push_back(fields[i].Type());
  }
  const std::size_t count = static_cast<std::size_t>(last - first + 1);
  // Appending needs the same table, columns, types and file state, and a first key above the
  // memo's last one. That keeps the memo's keys rising for the binary search and its size within
  // 262144 rows.
  const bool extends = m.valid && m.table == table.name && m.columns == cols && m.types == types &&
                       m.counter == counter && m.writes == conn->WriteCounter() &&
                       !m.keys.empty() && keys[first] > m.keys.back() &&
                       m.keys.size() + count <= kRowMemoRows;
  if (!extends && m.valid && m.table == table.name && m.counter == counter &&
      m.writes == conn->WriteCounter()) {
    // A memo of the same rows that holds these fields stays for the reads it serves.
    bool held = true;
    for (std::size_t k = 0; k < cols.size() && held; ++k) {
      const auto it = std::lower_bound(m.columns.begin(), m.columns.end(), cols[k]);
      held = it != m.columns.end() && *it == cols[k] &&
             m.types[static_cast<std::size_t>(it - m.columns.begin())] == types[k];
    }
    if (held) return;
  }
  if (!extends) {
    m.table = table.name;
    m.columns = std::move(cols);
    m.types = std::move(types);
    m.counter = counter;
    m.writes = conn->WriteCounter();
    m.keys.clear();
    m.found.clear();
    m.values.clear();
    m.valid = count <= kRowMemoRows;
    if (!m.valid) return;
  }
  // A key without a row still gets its flag and a full set of empty values, so that row number
  // times column count stays the right index into values.
  for (std::size_t j = 0; j < count; ++j) {
    const bool rowFound = cacheFound[j] == kRowFound;
    m.keys.push_back(keys[first + static_cast<long>(j)]);
    m.found.push_back(rowFound ? 1 : 0);
    for (const auto& entry : held) {
      m.values.push_back(rowFound ? cacheRows[j][entry.second] : Value());
    }
  }
}

// Goes from p in steps of dir to the first row that still exists and makes it current, dropping an
// edit in progress. Rows flagged as deleted are passed over without a read.
Status Recordset::State::MoveFrom(long p, int dir) {
  CancelEdit();
  const long n = static_cast<long>(keys.size());
  for (; p >= 0 && p < n; p += dir) {
    if (deleted[p]) continue;
    bool found = false;
    Status st = ReadRow(p, dir, &found, &current);
    if (!st.ok()) {
      // A row that cannot be read ends the move at the end it went to: a pass then ends
      // instead of reading the same row again, and no row is visited twice.
      current.clear();
      currentDeleted = currentPartial = currentStamped = false;
      pos = dir > 0 ? n : -1;
      (dir > 0 ? eof : bof) = true;
      return st;
    }
    if (!found) {
      // Deleted by somebody else since the keyset was taken.
      MarkDeleted(p);
      continue;
    }
    pos = p;
    bof = eof = false;
    currentDeleted = false;
    currentPartial = !readFields.empty();
    currentStamped = false;
    return Status();
  }
  current.clear();
  currentDeleted = false;
  currentPartial = false;
  currentStamped = false;
  // Past an end, pos is one step outside the keys, so that the opposite move starts on the
  // outermost row: with 5 keys pos becomes 5 and MovePrevious begins at 4. If no live row is left,
  // bof and eof are both set.
  if (dir > 0) {
    pos = n;
    eof = true;
    bof = n - deletedCount == 0;
  } else {
    pos = -1;
    bof = true;
    eof = n - deletedCount == 0;
  }
  return Status();
}

// Returns -1 for an unknown key and for a row flagged as deleted. Without rising keys the search
// is linear, and the first occurrence of the key decides.
long Recordset::State::LivePosition(std::int64_t key) const {
  if (ascending) {
    auto it = std::lower_bound(keys.begin(), keys.end(), key);
    if (it == keys.end() || *it != key) return -1;
    const long p = static_cast<long>(it - keys.begin());
    return deleted[p] ? -1 : p;
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return deleted[i] ? -1 : static_cast<long>(i);
  }
  return -1;
}

// Runs the criteria as a rowid query on the table and maps the hits back to positions in the
// keyset. Matching rows that the keyset lacks are ignored. When nothing matches, noMatch is set
// while the position and an edit in progress stay as they are.
Status Recordset::State::Find(std::string_view criteria, bool forward, bool fromEnd) {
  Status st = CheckOpen();
  if (!st.ok()) return st;
  if (type == kOpenTable) return Status::Error(kOperationNotSupported);
  // The statement's shape follows the direction and the key order.
  const std::string cacheKey =
      std::string(forward ? "F" : "B") + (ascending ? "A" : "U") + std::string(criteria);
  // The key order is part of the lookup key because an insert can end it in the middle of a
  // recordset's life, and the statement then needs another form. The criteria a = 1 searched
  // forward over rising keys is stored under FAa = 1.
  auto plan = findPlans.find(cacheKey);
  if (plan == findPlans.end()) {
    sql::ExprPtr expr;
    st = sql::ParseCriteria(criteria, &expr);
    if (!st.ok()) return st;
    detail::SqlRenderer r(table, detail::SqlRenderer::Mode::kCriteria);
    std::string cond;
    st = r.Condition(*expr, &cond);
    if (!st.ok()) return st;
    std::vector<Value> params = r.Params();
    // The rowid bound takes the number after the criteria's own parameters, ?3 when there are two.
    const std::string bound = "?" + std::to_string(params.size() + 1);
    std::string sql = "SELECT rowid FROM " + Quote(table.name) + " WHERE " + cond;
    if (ascending) {
      sql += forward ? " AND rowid > " + bound + " ORDER BY rowid"
                     : " AND rowid < " + bound + " ORDER BY rowid DESC";
    }
    // Emptying the whole cache at 16 entries limits its size. It happens before the insertion, so
    // the iterator to the new plan stays valid.
    if (findPlans.size() >= 16) findPlans.clear();
    plan = findPlans.emplace(cacheKey, FindPlan{std::move(sql), std::move(params)}).first;
  }
  // Statements are kept by SQL text, so criteria that render to the same text with different
  // parameters share one prepared statement.
  auto it = findStmts.find(plan->second.sql);
  if (it == findStmts.end()) {
    StmtPtr s;
    st = conn->Prepare(plan->second.sql, Op::kRead, &s);
    if (!st.ok()) return st;
    if (findStmts.size() >= 16) findStmts.clear();
    it = findStmts.emplace(plan->second.sql, std::move(s)).first;
  }
  sqlite3_stmt* s = it->second.get();
  const std::vector<Value>& params = plan->second.params;
  for (size_t i = 0; i < params.size(); ++i)
    detail::BindValue(s, static_cast<int>(i + 1), params[i]);
  const long n = static_cast<long>(keys.size());
  // FindFirst and FindLast start at an end of the keyset, FindNext and FindPrevious one row beyond
  // the current position, so the current row itself is not found again.
  long start = fromEnd ? (forward ? 0 : n - 1) : (forward ? pos + 1 : pos - 1);
  if (!fromEnd && ((forward && bof) || (!forward && eof))) start = forward ? 0 : n - 1;
  long match = -1;
  int rc = SQLITE_DONE;
  if (start >= 0 && start < n) {
    if (ascending) {
      // The bound is exclusive, so it is the key of the neighbour before the starting row. Going
      // forward over 10, 20, 30 from index 1, it is 10 and the first candidate is 20. At an end of
      // the keyset the limit of the integer type stands in.
      const std::int64_t boundKey =
          forward ? (start == 0 ? std::numeric_limits<std::int64_t>::min() : keys[start - 1])
                  : (start == n - 1 ? std::numeric_limits<std::int64_t>::max() : keys[start + 1]);
      sqlite3_bind_int64(s, static_cast<int>(params.size() + 1), boundKey);
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Rows arrive in the direction of the search, so the first one that is live in the keyset
        // is the nearest match.
        const long p = LivePosition(sqlite3_column_int64(s, 0));
        if (p >= 0) {
          match = p;
          break;
        }
      }
    } else {
      // Rowid order says nothing about this keyset's order, so all hits are collected first and
      // the keyset is then walked from start to find the nearest.
      std::unordered_set<std::int64_t> hits;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) hits.insert(sqlite3_column_int64(s, 0));
      for (long p = start; p >= 0 && p < n; p += forward ? 1 : -1) {
        if (!deleted[p] && hits.count(keys[p]) != 0) {
          match = p;
          break;
        }
      }
    }
  }
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return conn->Error(rc, Op::kRead, table.name);
  if (match < 0) {
    noMatch = true;
    return Status();
  }
  DropCache();
  CancelEdit();
  bool found = false;
  // The whole row is read here, even with a read mask set.
  st = ReadOne(keys[match], &found, &current);
  if (!st.ok()) return st;
  if (!found) {
    noMatch = true;
    return Status();
  }
  currentPartial = false;
  currentStamped = false;
  noMatch = false;
  pos = match;
  bof = eof = false;
  currentDeleted = false;
  return Status();
}

// The connection was given a plain pointer to this object, so the object has to leave the listener
// list before it goes.
Recordset::State::~State() {
  StopListening();
}

// Registers at most once, however often it is called, and does nothing without a connection.
void Recordset::State::Listen() {
  if (listening_ || !conn) return;
  conn->AddListener(this);
  listening_ = true;
}

void Recordset::State::StopListening() {
  if (!listening_) return;
  conn->RemoveListener(this);
  listening_ = false;
}

// Flags the row but leaves its key in place, so that other positions do not shift. A repeated call
// has no effect, which keeps deletedCount exact. Inside a transaction the change is recorded with
// its depth, for a possible rollback.
void Recordset::State::MarkDeleted(long p) {
  if (deleted[p]) return;
  deleted[p] = 1;
  ++deletedCount;
  const int depth = conn->TransactionDepth();
  if (depth > 0) txChanges.push_back({depth, false, p});
}

// Recorded only inside a transaction, as a row added outside one cannot be rolled back.
void Recordset::State::NoteAdded(long p) {
  const int depth = conn->TransactionDepth();
  if (depth > 0) txChanges.push_back({depth, true, p});
}

// Committing level 2 turns its changes into changes of level 1. Committing level 1 brings them to
// 0, where no rollback can reach them, and they are dropped.
void Recordset::State::TransactionCommitted(int level) {
  // What the level did now belongs to the level around it, or to the file.
  for (KeysetChange& c : txChanges) {
    if (c.level >= level) c.level = level - 1;
  }
  std::erase_if(txChanges, [](const KeysetChange& c) { return c.level <= 0; });
  if (keysetLevel >= level) keysetLevel = level - 1;
}

// Brings the keyset back to what the file holds after the rollback: rows added within the level
// are cut off, rows deleted within it are looked up again, and the current row is read anew.
void Recordset::State::TransactionRolledBack(int level) {
  currentStamped = false;
  if (closed || !conn->IsOpen()) return;
  DropCache();
  if (keysetLevel >= level) {
    // The keys were read from rows that are gone now.
    ReloadKeepingPosition();
    return;
  }
  // Rows added within the level were appended after every row the level found, so they are
  // the tail of the keyset.
  long cut = static_cast<long>(keys.size());
  std::vector<long> undeleted;
  for (const KeysetChange& c : txChanges) {
    if (c.level < level) continue;
    // The lowest added position marks the cut: if the level appended rows at positions 5 and 6,
    // the first five keys remain.
    if (c.added) cut = std::min(cut, c.position);
  }
  for (const KeysetChange& c : txChanges) {
    // Deletions at or after the cut need no second look, because those rows leave the keyset
    // altogether.
    if (c.level >= level && !c.added && c.position < cut) undeleted.push_back(c.position);
  }
  std::erase_if(txChanges, [level](const KeysetChange& c) { return c.level >= level; });
  if (cut < static_cast<long>(keys.size())) {
    // A row both added and deleted within the level was counted in deletedCount and has to leave
    // that count together with its key.
    for (long p = cut; p < static_cast<long>(keys.size()); ++p) deletedCount -= deleted[p];
    keys.resize(static_cast<size_t>(cut));
    deleted.resize(static_cast<size_t>(cut));
    // This also catches a position after the last row: pos then equals the old number of keys and
    // has to shrink with the list.
    if (pos >= cut) {
      // Standing on a row that never was: after the last row.
      pos = cut;
      eof = true;
      bof = cut - deletedCount == 0;
      current.clear();
      currentDeleted = false;
    }
    // An added row with a low rowid may have switched this off. With the tail gone, the remaining
    // keys may be strictly rising again.
    ascending = !ordered && std::is_sorted(keys.begin(), keys.end()) &&
                std::adjacent_find(keys.begin(), keys.end()) == keys.end();
  }
  std::vector<Value> row;
  for (long p : undeleted) {
    bool found = false;
    // The flag is lifted only if the file shows the row again: the deletion may have been somebody
    // else's, merely noticed during this transaction, and then the rollback does not restore it.
    if (!deleted[p] || !ReadOne(keys[p], &found, &row).ok() || !found) continue;
    deleted[p] = 0;
    --deletedCount;
    if (p == pos && currentDeleted) {
      current = row;
      currentDeleted = false;
      currentPartial = false;
      currentStamped = false;
    }
  }
  // If this read fails, the current row keeps the values it had.
  if (!bof && !eof && !currentDeleted && pos >= 0 && pos < static_cast<long>(keys.size())) {
    // The current row as the file holds it after the rollback.
    bool found = false;
    if (ReadOne(keys[pos], &found, &row).ok()) {
      if (found) {
        current = std::move(row);
        currentPartial = false;
        currentStamped = false;
      } else {
        MarkDeleted(pos);
        currentDeleted = true;
      }
    }
  }
}

// Loads the keys again and returns to the same row by its rowid, since its index may have changed.
// If loading fails, the recordset becomes empty with both bof and eof set.
void Recordset::State::ReloadKeepingPosition() {
  const bool onRow =
      !bof && !eof && !currentDeleted && pos >= 0 && pos < static_cast<long>(keys.size());
  // The key is saved first because LoadKeys overwrites the list that pos refers to.
  const std::int64_t key = onRow ? keys[pos] : 0;
  const bool wasEof = eof && !bof;
  if (!LoadKeys().ok()) {
    keys.clear();
    deleted.clear();
    deletedCount = 0;
  }
  const long n = static_cast<long>(keys.size());
  current.clear();
  currentDeleted = false;
  currentPartial = false;
  currentStamped = false;
  if (onRow) {
    for (long p = 0; p < n; ++p) {
      if (keys[p] != key) continue;
      bool found = false;
      if (ReadOne(key, &found, &current).ok() && found) {
        pos = p;
        bof = eof = false;
        return;
      }
      break;
    }
  }
  // The row is gone: before the first row, or after the last as before.
  pos = wasEof ? n : -1;
  bof = !wasEof || n == 0;
  eof = wasEof || n == 0;
}

Recordset::Recordset(std::unique_ptr<State> s) : s_(std::move(s)) {}
Recordset::~Recordset() = default;

// Releases the prepared statements at once instead of leaving them to the destructor, since SQLite
// does not fully close a database while statements on it exist. A second call reports the error of
// a closed recordset and is otherwise harmless.
Status Recordset::Close() {
  Status st = s_->CheckOpen();
  s_->closed = true;
  s_->StopListening();
  s_->rangeStmt.reset();
  s_->partialStmt.reset();
  s_->pointStmt.reset();
  s_->deleteStmt.reset();
  s_->writeStmts.clear();
  s_->findPlans.clear();
  s_->findStmts.clear();
  return st;
}

int Recordset::Type() const {
  return s_->type;
}
bool Recordset::Updatable() const {
  return s_->conn && !s_->conn->ReadOnly();
}
bool Recordset::Eof() const {
  return s_->eof;
}
bool Recordset::Bof() const {
  return s_->bof;
}
// Counts without reading the file, so a row deleted by somebody else is included until an
// operation here finds it missing.
long Recordset::RecordCount() const {
  return static_cast<long>(s_->keys.size()) - s_->deletedCount;
}
bool Recordset::NoMatch() const {
  return s_->noMatch;
}
int Recordset::EditMode() const {
  return s_->editMode;
}
Bookmark Recordset::LastModified() const {
  return s_->lastModified;
}

// Zero-based and counted over live rows only: with the flags 0, 1, 0, 0 and pos 3 the result is 2.
// The time taken grows with the position.
long Recordset::AbsolutePosition() const {
  if (s_->bof || s_->eof || s_->currentDeleted) return -1;
  long n = 0;
  for (long p = 0; p < s_->pos; ++p) n += s_->deleted[p] ? 0 : 1;
  return n;
}

Status Recordset::SetAbsolutePosition(long position) {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (position < 0 || position >= RecordCount()) return Status::Error(kInvalidArgument);
  long n = 0;
  for (long p = 0; p < static_cast<long>(s_->keys.size()); ++p) {
    if (s_->deleted[p]) continue;
    // The count rises after the comparison, so position 0 means the first live row. If that row
    // turns out to be missing in the file, MoveFrom goes on to the next one.
    if (n++ == position) {
      s_->DropCache();
      return s_->MoveFrom(p, 1);
    }
  }
  return Status::Error(kInvalidArgument);
}

// The bookmark is the row's rowid. A deleted current row still yields one, which SetBookmark then
// refuses.
Status Recordset::GetBookmark(Bookmark* out) const {
  if (s_->bof || s_->eof) return Status::Error(kNoCurrentRecord);
  *out = s_->keys[s_->pos];
  return Status();
}

// Jumps to a row by its rowid. The position changes only after a successful read, but an edit in
// progress is given up before it.
Status Recordset::SetBookmark(Bookmark b) {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  const long p = s_->LivePosition(b);
  if (p < 0) return Status::Error(kNotValidBookmark);
  s_->CancelEdit();
  unsigned long counter = 0;
  bool counterKnown = false;
  bool found = false;
  st = s_->ReadByKey(false, b, &found, &s_->current, &counter, &counterKnown);
  if (!st.ok()) return st;
  if (!found) {
    s_->MarkDeleted(p);
    return Status::Error(kRecordDeleted);
  }
  s_->currentPartial = false;
  // The whole row is stamped with the file counter and the write count, so that an Edit straight
  // after the jump can do without a second read.
  s_->currentStamped = counterKnown;
  s_->currentCounter = counter;
  s_->currentWrites = s_->conn->WriteCounter();
  s_->pos = p;
  s_->bof = s_->eof = false;
  s_->currentDeleted = false;
  return Status();
}

// The window is dropped first, so the row comes anew from the row memo or the file.
Status Recordset::MoveFirst() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (RecordCount() == 0) return Status::Error(kNoCurrentRecord);
  s_->DropCache();
  st = s_->MoveFrom(0, 1);
  // The count was above zero, but the move may have found that the remaining rows are gone as
  // well.
  if (st.ok() && s_->eof) return Status::Error(kNoCurrentRecord);
  return st;
}

Status Recordset::MoveLast() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (RecordCount() == 0) return Status::Error(kNoCurrentRecord);
  s_->DropCache();
  st = s_->MoveFrom(static_cast<long>(s_->keys.size()) - 1, -1);
  if (st.ok() && s_->bof) return Status::Error(kNoCurrentRecord);
  return st;
}

// Stepping off the last row succeeds and sets eof; only the next call fails. From a deleted row
// the move simply continues at the following position.
Status Recordset::MoveNext() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (s_->eof) return Status::Error(kNoCurrentRecord);
  return s_->MoveFrom(s_->pos + 1, 1);
}

Status Recordset::MovePrevious() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (s_->bof) return Status::Error(kNoCurrentRecord);
  return s_->MoveFrom(s_->pos - 1, -1);
}

// The flags passed by the four finds are the direction and whether the search starts at an end of
// the keyset.
Status Recordset::FindFirst(std::string_view c) {
  return s_->Find(c, true, true);
}
Status Recordset::FindLast(std::string_view c) {
  return s_->Find(c, false, true);
}
Status Recordset::FindNext(std::string_view c) {
  return s_->Find(c, true, false);
}
Status Recordset::FindPrevious(std::string_view c) {
  return s_->Find(c, false, false);
}

int Recordset::FieldCount() const {
  return static_cast<int>(s_->fields.size());
}
// An index out of range yields a shared empty field, so the returned reference is valid in that
// case too.
const Field& Recordset::FieldInfo(int index) const {
  static const Field kNone;
  if (index < 0 || index >= FieldCount()) return kNone;
  return s_->fields[static_cast<size_t>(index)];
}

int Recordset::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < s_->fields.size(); ++i) {
    if (SameName(s_->fields[i].Name(), name)) return static_cast<int>(i);
  }
  return -1;
}

// Never reads the file: a field that the mask left out gives a null pointer, where GetValue would
// fetch it. The pointer leads into the edit buffer or the current row, so the next move or edit
// may change what it shows.
const Value* Recordset::PeekValue(int index) const {
  if (!s_->CheckOpen().ok() || index < 0 || index >= FieldCount()) return nullptr;
  if (s_->editMode != kEditNone) return &s_->buffer[index];
  if (s_->currentDeleted || s_->bof || s_->eof) return nullptr;
  if (s_->currentPartial && !s_->readFields[index]) return nullptr;
  return &s_->current[index];
}

// During an edit the pending value is returned. Otherwise a field outside the read mask makes the
// rest of the current row be read first, so even this const call may access the file and fail.
Status Recordset::GetValue(int index, Value* out) const {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (index < 0 || index >= FieldCount()) return Status::Error(kItemNotFound);
  if (s_->editMode != kEditNone) {
    *out = s_->buffer[index];
    return Status();
  }
  if (s_->currentDeleted) return Status::Error(kRecordDeleted);
  if (s_->bof || s_->eof) return Status::Error(kNoCurrentRecord);
  if (s_->currentPartial && !s_->readFields[index]) {
    st = s_->CompleteCurrent();
    if (!st.ok()) return st;
  }
  *out = s_->current[index];
  return Status();
}

// A closed recordset is reported as such even when the name is unknown too.
Status Recordset::GetValue(std::string_view name, Value* out) const {
  const int i = FieldIndex(name);
  if (i < 0)
    return s_->CheckOpen().ok() ? Status::Error(kItemNotFound) : Status::Error(kObjectInvalid);
  return GetValue(i, out);
}

// An error and a real null look the same to the caller here.
Value Recordset::ValueOrNull(std::string_view name) const {
  Value v;
  if (!GetValue(name, &v).ok()) return Value();
  return v;
}

// Changes the edit buffer only; nothing reaches the file before Update.
Status Recordset::SetValue(int index, const Value& v) {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (index < 0 || index >= FieldCount()) return Status::Error(kItemNotFound);
  if (s_->editMode == kEditNone) return Status::Error(kUpdateWithoutEdit);
  const Field& f = s_->fields[index];
  if (f.IsCounter()) return Status::Error(kFieldNotUpdatable);
  // Converted aside, so that a refused value leaves the edit as it was; the swap keeps the
  // storage of both.
  st = detail::ConvertForField(f, v, &s_->converted);
  if (!st.ok()) return st;
  std::swap(s_->buffer[index], s_->converted);
  // Update writes just the flagged fields, and a field counts as changed even if the new value
  // equals the old one.
  s_->changed[index] = 1;
  return Status();
}

Status Recordset::SetValue(std::string_view name, const Value& v) {
  const int i = FieldIndex(name);
  if (i < 0)
    return s_->CheckOpen().ok() ? Status::Error(kItemNotFound) : Status::Error(kObjectInvalid);
  return SetValue(i, v);
}

// Limits later reads to the wanted fields; an empty list means all of them. Indexes out of range
// are ignored, and a list of nothing else leaves a mask under which rows are read without any
// field.
void Recordset::SetReadFields(const std::vector<int>& wanted) {
  State& s = *s_;
  std::vector<char> mask;
  if (!wanted.empty()) {
    mask.assign(s.fields.size(), 0);
    for (int i : wanted) {
      if (i >= 0 && i < FieldCount()) mask[static_cast<size_t>(i)] = 1;
    }
  }
  if (mask == s.readFields) return;
  // The current row stays whole: what it lacks is read before the fields change.
  if (s.currentPartial && !s.CompleteCurrent().ok()) {
    s.MarkDeleted(s.pos);
    s.currentDeleted = true;
    s.currentPartial = false;
  }
  s.readFields = std::move(mask);
  // These two statements name the masked columns and have to be prepared anew. The whole-row
  // statement does not depend on the mask and stays.
  s.rangeStmt.reset();
  s.partialStmt.reset();
  s.DropCache();
}

// Starts a new row in the buffer without leaving the current position.
Status Recordset::AddNew() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (!Updatable()) return Status::Error(kReadOnly);
  s_->CancelEdit();
  // The defaults are worked out at the first AddNew and copied from then on.
  if (s_->defaults.size() != s_->fields.size()) {
    s_->defaults.clear();
    for (const Field& f : s_->fields) {
      s_->defaults.push_back(f.IsCounter() ? Value() : detail::DefaultAsValue(f));
    }
  }
  s_->buffer = s_->defaults;
  // No field counts as changed yet. Defaults shown in the buffer are therefore not written by
  // Update, and the table's own defaults apply in the insert.
  s_->changed.assign(s_->fields.size(), 0);
  s_->editMode = kEditAdd;
  return Status();
}

Status Recordset::Edit() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (!Updatable()) return Status::Error(kReadOnly);
  if (s_->currentDeleted) return Status::Error(kRecordDeleted);
  if (s_->bof || s_->eof) return Status::Error(kNoCurrentRecord);
  // Editing starts from the row as the file holds it now: read again, unless it was read by
  // bookmark and neither we nor anybody else wrote to the file since.
  State& s = *s_;
  unsigned long counter = 0;
  // All four conditions must hold. Without a stamp, or with either counter moved on, the buffered
  // row could be older than the file.
  const bool unchanged = s.currentStamped && !s.currentPartial &&
                         s.currentWrites == s.conn->WriteCounter() &&
                         s.conn->FileChangeCounter(&counter) && counter == s.currentCounter;
  if (!unchanged) {
    bool found = false;
    st = s.ReadOne(s.keys[s.pos], &found, &s.buffer);
    if (!st.ok()) return st;
    if (!found) {
      s.currentDeleted = true;
      s.MarkDeleted(s.pos);
      return Status::Error(kRecordDeleted);
    }
    s.current = s.buffer;
    s.currentPartial = false;
    s.currentStamped = false;
  } else {
    s.buffer = s.current;
  }
  s.changed.assign(s.fields.size(), 0);
  // The key of the edited row is kept apart from the position, and Update addresses the row by it.
  s_->editKey = s_->keys[s_->pos];
  s_->editMode = kEditInProgress;
  return Status();
}

Status Recordset::CancelUpdate() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  if (s_->editMode == kEditNone) return Status::Error(kUpdateWithoutEdit);
  s_->CancelEdit();
  return Status();
}

// Checks the buffer, then runs an insert or update that names only the changed fields. A failed
// check or statement leaves the edit open, so the caller can correct a value and call again.
Status Recordset::Update() {
  State& s = *s_;
  Status st = s.CheckOpen();
  if (!st.ok()) return st;
  if (s.editMode == kEditNone) return Status::Error(kUpdateWithoutEdit);
  st = s.conn->CheckWritable();
  if (!st.ok()) return st;
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const Field& f = s.fields[i];
    const Value& v = s.buffer[i];
    if (f.Required() && !f.IsCounter() && v.IsNull()) return Status::Error(kRequiredNull, f.Name());
    // Empty text is refused only in a changed field, so a row that already holds one can still be
    // edited elsewhere. The test for required values above covers untouched fields too.
    if (!f.AllowZeroLength() && f.IsTextual() && v.kind() == Value::Kind::kText &&
        v.AsText().empty() && s.changed[i]) {
      return Status::Error(kZeroLength, f.Name());
    }
  }
  const bool adding = s.editMode == kEditAdd;
  std::string& key = s.writeKey;
  // The statement depends on the kind of write and on which fields changed. An edit of the first
  // and third of three fields gives U101, and later edits of the same fields reuse its statement.
  key.assign(1, adding ? 'I' : 'U');
  bool any = false;
  for (size_t i = 0; i < s.fields.size(); ++i) {
    key.push_back(s.changed[i] ? '1' : '0');
    any = any || s.changed[i];
  }
  // An edit without changes ends without a write. A new row without changes is still inserted, by
  // means of DEFAULT VALUES.
  if (!adding && !any) {
    s.CancelEdit();
    return Status();
  }
  auto it = s.writeStmts.find(key);
  if (it == s.writeStmts.end()) {
    std::string sql;
    if (adding) {
      std::string cols, vals;
      int n = 0;
      for (size_t i = 0; i < s.fields.size(); ++i) {
        if (!s.changed[i]) continue;
        cols += (n > 0 ? ", " : "") + Quote(s.table.fields[s.columns[i]].Name());
        vals += (n > 0 ? ", ?" : "?") + std::to_string(n + 1);
        ++n;
      }
      sql = "INSERT INTO " + Quote(s.table.name) +
            (n == 0 ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + vals + ")");
    } else {
      int n = 0;
      sql = "UPDATE " + Quote(s.table.name) + " SET ";
      for (size_t i = 0; i < s.fields.size(); ++i) {
        if (!s.changed[i]) continue;
        sql += (n > 0 ? ", " : "") + Quote(s.table.fields[s.columns[i]].Name()) + " = ?" +
               std::to_string(n + 1);
        ++n;
      }
      // The rowid takes the number after the changed fields, ?3 when there are two, matching the
      // binding of n + 1 below.
      sql += " WHERE rowid = ?" + std::to_string(n + 1);
    }
    StmtPtr stmt;
    st = s.conn->Prepare(sql, Op::kWrite, &stmt);
    if (!st.ok()) return st;
    it = s.writeStmts.emplace(key, std::move(stmt)).first;
  }
  sqlite3_stmt* stmt = it->second.get();
  int n = 0;
  for (size_t i = 0; i < s.fields.size(); ++i) {
    // Values are bound in the field order in which the statement was built; the same pattern of
    // flags guarantees the same order.
    if (s.changed[i]) detail::BindValue(stmt, ++n, s.buffer[i]);
  }
  if (!adding) sqlite3_bind_int64(stmt, n + 1, s.editKey);
  const int rc = sqlite3_step(stmt);
  // The statement stays cached for the next write, so it is reset and emptied at once, even after
  // a failure.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_DONE) return s.conn->Error(rc, Op::kWrite, s.table.name);
  s.conn->NoteWrite();
  if (adding) {
    const std::int64_t rowid = sqlite3_last_insert_rowid(s.conn->Handle());
    // The new key goes to the end whatever its value. Adding 6 to 4, 9 gives 4, 9, 6, and the fast
    // paths for rising keys must stop.
    if (!s.keys.empty() && rowid <= s.keys.back()) s.ascending = false;
    const bool atEnd = s.eof;
    s.keys.push_back(rowid);
    s.deleted.push_back(0);
    s.NoteAdded(static_cast<long>(s.keys.size()) - 1);
    // After the last row, pos equals the number of keys, so it has to follow the longer list.
    if (atEnd) s.pos = static_cast<long>(s.keys.size());
    if (s.bof && s.eof) s.pos = -1;
    // The new row does not become current; the caller reaches it through this bookmark.
    s.lastModified = rowid;
  } else {
    // No row changed means that the edited row no longer exists. The edit is given up, since a
    // retry could not succeed.
    if (sqlite3_changes(s.conn->Handle()) == 0) {
      s.CancelEdit();
      return Status::Error(kRecordDeleted);
    }
    s.lastModified = s.editKey;
    for (size_t i = 0; i < s.fields.size(); ++i) {
      // The written values move into the current row without a new read, provided the position is
      // still on the edited row.
      if (s.changed[i] && s.keys[s.pos] == s.editKey) std::swap(s.current[i], s.buffer[i]);
    }
  }
  s.CancelEdit();
  return Status();
}

// Deletes the current row and leaves the position on it, so that MoveNext and MovePrevious
// continue from there.
Status Recordset::Delete() {
  State& s = *s_;
  Status st = s.CheckOpen();
  if (!st.ok()) return st;
  if (!Updatable()) return Status::Error(kReadOnly);
  if (s.currentDeleted) return Status::Error(kRecordDeleted);
  if (s.bof || s.eof) return Status::Error(kNoCurrentRecord);
  st = s.conn->CheckWritable();
  if (!st.ok()) return st;
  s.CancelEdit();
  if (!s.deleteStmt) {
    st = s.conn->Prepare("DELETE FROM " + Quote(s.table.name) + " WHERE rowid = ?1", Op::kWrite,
                         &s.deleteStmt);
    if (!st.ok()) return st;
  }
  sqlite3_bind_int64(s.deleteStmt.get(), 1, s.keys[s.pos]);
  const int rc = sqlite3_step(s.deleteStmt.get());
  sqlite3_reset(s.deleteStmt.get());
  if (rc != SQLITE_DONE) return s.conn->Error(rc, Op::kWrite, s.table.name);
  s.conn->NoteWrite();
  // Zero rows means somebody else deleted the row first. It is flagged all the same, but the
  // caller is told through the status.
  const bool gone = sqlite3_changes(s.conn->Handle()) > 0;
  s.MarkDeleted(s.pos);
  s.currentDeleted = true;
  return gone ? Status() : Status::Error(kRecordDeleted);
}

// Takes a new keyset and goes to its first row. An empty result is no error: bof and eof are then
// both set.
Status Recordset::Requery() {
  Status st = s_->CheckOpen();
  if (!st.ok()) return st;
  s_->CancelEdit();
  s_->noMatch = false;
  st = s_->LoadKeys();
  if (!st.ok()) return st;
  s_->pos = -1;
  s_->bof = s_->eof = true;
  return s_->MoveFrom(0, 1);
}

}  // namespace jet
