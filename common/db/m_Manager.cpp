#include "common/db/m_Manager.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text/VbStrings.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workspace.h"

namespace db {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return text::LCase(a) == text::LCase(b);
}

void Stop(DbShell& shell, const std::string& message) {
  shell.Prompt().MsgBox(message, ui::kVbCritical, "");
}

std::function<jet::Status(std::string_view)>& Fault() {
  static std::function<jet::Status(std::string_view)> fault;
  return fault;
}

jet::Status FaultAt(std::string_view step) {
  return Fault() ? Fault()(step) : jet::Status();
}

// Every column of the table by name, in column order.
std::string ColumnList(const jet::TableDef& td) {
  std::string out;
  for (const jet::Field& f : td.Fields()) out += (out.empty() ? "[" : ", [") + f.Name() + "]";
  return out;
}

long CountRows(jet::Database& db, const std::string& table) {
  std::unique_ptr<jet::Recordset> rs;
  if (!db.OpenRecordset("select * from [" + table + "]", &rs, jet::kOpenDynaset).ok()) return -1;
  return rs->RecordCount();
}

// A copy left under the work table's name by a call that stopped after the old table was
// deleted is the table itself: it gets the name back before anything is removed.
void FinishInterruptedRebuild(jet::Database& db, const std::string& table) {
  if (SameName(table, kTempTable)) return;
  jet::TableDef old;
  if (db.GetTableDef(table, &old).Number() != jet::kItemNotFound) return;
  jet::TableDef temp;
  if (!db.GetTableDef(kTempTable, &temp).ok()) return;
  // A rename that fails leaves the table missing, which the caller's look-up reports.
  (void)temp.SetName(table);
}

// What tells a file that somebody wrote meanwhile: its identity, size and change time.
struct FileMark {
  bool ok = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const FileMark& o) const {
    return ok && o.ok && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileMark MarkOf(const std::string& path) {
  struct stat st {};
  FileMark m;
  if (stat(path.c_str(), &st) != 0) return m;
  m.ok = true;
  m.dev = st.st_dev;
  m.ino = st.st_ino;
  m.size = st.st_size;
  m.mtime = st.st_mtim;
  return m;
}

}  // namespace

bool ChangeFieldType(const std::string& table, const std::string& column, int newType,
                     jet::Database& db, DbShell& shell) {
  FinishInterruptedRebuild(db, table);
  // Mostly there is no leftover; one that cannot go makes the table's creation below fail.
  (void)db.DeleteTableDef(kTempTable);

  jet::TableDef old;
  if (!db.GetTableDef(table, &old).ok()) {
    shell.Prompt().MsgBox("Table " + table + " Not found.", ui::kVbExclamation, "");
    return false;
  }
  const std::string oldName = old.Name();

  jet::TableDef temp = db.CreateTableDef(kTempTable);
  for (const jet::Field& f : old.Fields()) {
    const int type = SameName(f.Name(), column) ? newType : f.Type();
    jet::Field nf = temp.CreateField(f.Name(), type);
    nf.SetDefaultValue(f.DefaultValue());
    nf.SetRequired(f.Required());
    if (type == jet::kText) {
      nf.SetSize(f.Size());
      nf.SetAttributes(f.Attributes());
      nf.SetAllowZeroLength(f.AllowZeroLength());
    } else if (type == jet::kMemo) {
      nf.SetAllowZeroLength(f.AllowZeroLength());
    } else if (type == jet::kLong) {
      nf.SetAttributes(f.Attributes());
    }
    const jet::Status s = temp.AppendField(nf);
    if (!s.ok()) {
      shell.Prompt().MsgBox(s.Description(), ui::kVbOkOnly, shell.ProgramTitle());
      Stop(shell, "Error adding field To table " + table + ".");
      return false;
    }
  }
  for (const jet::Index& idx : old.Indexes()) {
    jet::Index ni = temp.CreateIndex(idx.Name());
    ni.SetRequired(idx.Required());
    ni.SetIgnoreNulls(idx.IgnoreNulls());
    ni.SetPrimary(idx.Primary());
    ni.SetClustered(idx.Clustered());
    ni.SetUnique(idx.Name() == "ID" ? true : idx.Unique());
    for (const jet::Field& f : idx.Fields()) {
      if (ni.AppendField(ni.CreateField(f.Name())) != 0) {
        Stop(shell, std::string("Error adding field To index in table ") + kTempTable + ".");
        return false;
      }
    }
    if (!temp.AppendIndex(ni).ok()) {
      Stop(shell, std::string("Error adding index To table ") + kTempTable + ".");
      return false;
    }
  }
  // The rebuild is one transaction: whatever fails, the old table stands whole.
  jet::Transaction tx(db);
  if (!tx.Started().ok() || !db.AppendTableDef(temp).ok()) {
    (void)tx.Rollback();  // the table's error is the one reported
    Stop(shell, std::string("Error adding table ") + kTempTable + ".");
    return false;
  }

  // Every row goes over with all its values, the counter ID included, so that references to
  // units keep their numbers.
  jet::Status s = FaultAt("copy");
  long copied = 0;
  if (s.ok()) {
    const std::string columns = ColumnList(old);
    s = db.Execute(std::string("INSERT INTO [") + kTempTable + "] (" + columns + ") SELECT " +
                       columns + " FROM [" + oldName + "]",
                   &copied);
  }
  if (s.ok() && (CountRows(db, kTempTable) != copied || CountRows(db, oldName) != copied)) {
    s = jet::Status::Error(jet::kInvalidOperation);
  }
  if (s.ok()) s = FaultAt("delete");
  if (s.ok()) s = db.DeleteTableDef(oldName);
  if (!s.ok()) {
    (void)tx.Rollback();  // the step's error is the one reported
    shell.Prompt().MsgBox(s.Description(), ui::kVbOkOnly, shell.ProgramTitle());
    Stop(shell, std::string("Error copying records To table ") + kTempTable + ".");
    return false;
  }
  s = FaultAt("rename");
  if (s.ok()) s = temp.SetName(oldName);
  if (s.ok()) s = tx.Commit();
  if (!s.ok()) {
    (void)tx.Rollback();  // the step's error is the one reported
    shell.Prompt().MsgBox(s.Description(), ui::kVbOkOnly, shell.ProgramTitle());
    Stop(shell, std::string("Error renaming table ") + kTempTable + ".");
    return false;
  }
  return true;
}

void SetRebuildFaultForTesting(std::function<jet::Status(std::string_view step)> fault) {
  Fault() = std::move(fault);
}

std::string CompactTarget(const std::string& path) {
  if (path.empty()) return "2";
  return path.substr(0, path.size() - 1) + "2";
}

jet::Status CompactDatabaseFile(const std::string& path) {
  const std::string target = CompactTarget(path);
  const FileMark before = MarkOf(path);
  jet::Status s = jet::CompactDatabase(path, target);
  if (!s.ok()) return s;
  std::error_code ec;
  {
    // The copy must be a database that opens before it takes the file's place.
    jet::Workspace ws;
    std::unique_ptr<jet::Database> copy;
    s = ws.OpenDatabase(target, &copy);
    std::vector<jet::TableDef> tables;
    if (s.ok()) s = copy->GetTableDefs(&tables);
    if (copy && s.ok()) s = copy->Close();
  }
  // A program that wrote to the file after it was copied would lose its rows by the rename.
  if (s.ok() && !(MarkOf(path) == before)) s = jet::Status::Error(jet::kDatabaseOpenedByUser);
  if (!s.ok()) {
    std::filesystem::remove(target, ec);
    return s;
  }
  std::filesystem::rename(target, path, ec);
  if (ec) {
    std::filesystem::remove(target, ec);
    return jet::Status::Error(jet::kCantOpenFile, path);
  }
  return jet::Status();
}

}  // namespace db
