#include "manager/import/ImportDatabase.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/db/m_DB.h"
#include "common/import/UnitIndex.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Workspace.h"

namespace manager {
namespace {

constexpr const char* kTables[kMergeSteps] = {"Groups", "Tabell1", "CustomVal", "Messages",
                                              "Reports"};
// The column that keys a target row, or none (messages are always added).
constexpr const char* kKeys[kMergeSteps] = {"gGUID", nullptr, "uGUID", nullptr, "rGUID"};

bool Equal(std::string_view a, std::string_view b) {
  return import::UpperKey(a) == import::UpperKey(b);
}

std::string TextOf(const jet::Recordset& rs, int index) {
  jet::Value v;
  if (index < 0 || !rs.GetValue(index, &v).ok()) return {};
  return v.ToText();
}

// Source field -> target field, for the columns both have (names without regard to case).
using FieldMap = std::vector<std::pair<int, int>>;

FieldMap MapFields(const jet::Recordset& src, const jet::Recordset& dst, MergeStep step,
                   bool withGroups) {
  FieldMap map;
  for (int i = 0; i < src.FieldCount(); ++i) {
    const jet::Field& f = src.FieldInfo(i);
    if (step == MergeStep::kUnits) {
      // The counter takes the target's numbers; the unit's identity is set apart.
      if (Equal(f.Name(), "ID") || Equal(f.Name(), "uGUID")) continue;
      if (!withGroups && Equal(f.Name(), "gGUID")) continue;
    } else if (f.Type() == jet::kLong) {
      continue;
    }
    const int t = dst.FieldIndex(f.Name());
    if (t >= 0) map.emplace_back(i, t);
  }
  return map;
}

class Merge {
 public:
  Merge(jet::Database& src, jet::Database& dst, const std::array<bool, kMergeSteps>& steps,
        const MergeHooks& hooks)
      : src_(src), dst_(dst), steps_(steps), hooks_(hooks) {}

  MergeResult Run() {
    jet::Transaction t(dst_);
    if (!t.Started().ok()) return Fail({}, 0, t.Started());
    for (int i = 0; i < kMergeSteps && result_.ok; ++i) {
      if (steps_[static_cast<size_t>(i)]) Step(static_cast<MergeStep>(i));
    }
    if (!result_.ok) return result_;  // the transaction rolls back
    const jet::Status c = t.Commit();
    if (!c.ok()) return Fail({}, 0, c);
    return result_;
  }

 private:
  MergeResult Fail(std::string table, long row, const jet::Status& s) {
    result_.ok = false;
    result_.failure = {std::move(table), row, s.Number(), s.Description()};
    return result_;
  }
  bool Check(MergeStep step, long row, const jet::Status& s) {
    if (s.ok()) return true;
    Fail(kTables[static_cast<int>(step)], row, s);
    return false;
  }

  void Step(MergeStep step) {
    const char* table = kTables[static_cast<int>(step)];
    std::unique_ptr<jet::Recordset> src;
    // A table the source lacks is passed over, as the window disabled its box.
    if (!src_.OpenRecordset(std::string("SELECT * FROM ") + table, &src, jet::kOpenDynaset).ok()) {
      return;
    }
    std::unique_ptr<jet::Recordset> dst;
    if (!Check(
            step, 0,
            dst_.OpenRecordset(std::string("SELECT * FROM ") + table, &dst, jet::kOpenDynaset))) {
      return;
    }
    const FieldMap fields = MapFields(*src, *dst, step, steps_[0]);
    if (step == MergeStep::kUnits) {
      Units(*src, *dst, fields);
    } else {
      Rows(step, *src, *dst, fields);
    }
  }

  // Copies the mapped non-null values of the current source row into the target's edit.
  bool Copy(MergeStep step, long row, const jet::Recordset& src, jet::Recordset& dst,
            const FieldMap& fields) {
    for (const auto& [from, to] : fields) {
      // One value for the whole merge: its text's storage is reused field after field.
      jet::Value& v = value_;
      if (!Check(step, row, src.GetValue(from, &v))) return false;
      if (v.IsNull()) continue;
      if (!Check(step, row, dst.SetValue(to, v))) return false;
    }
    return true;
  }

  long Count(jet::Recordset& src) {
    if (src.Eof()) return 0;
    src.MoveLast();
    const long n = src.RecordCount();
    src.MoveFirst();
    return n;
  }

  void Progress(MergeStep step, long row, long rows) {
    if (hooks_.progress) hooks_.progress(step, row, rows);
  }

  // The target rows of a key column, by the key as the engine compares it, read through a
  // recordset of that column alone (its bookmarks are the table's).
  bool KeyMap(MergeStep step, const char* key,
              std::unordered_map<std::string, jet::Bookmark>* out) {
    std::unique_ptr<jet::Recordset> keys;
    if (!Check(step, 0,
               dst_.OpenRecordset(
                   std::string("SELECT [") + key + "] FROM " + kTables[static_cast<int>(step)],
                   &keys, jet::kOpenDynaset))) {
      return false;
    }
    for (; !keys->Eof(); keys->MoveNext()) {
      jet::Bookmark b = 0;
      if (!Check(step, 0, keys->GetBookmark(&b))) return false;
      out->try_emplace(import::UpperKey(TextOf(*keys, 0)), b);  // the first row wins
    }
    return true;
  }

  void Rows(MergeStep step, jet::Recordset& src, jet::Recordset& dst, const FieldMap& fields) {
    const char* key = kKeys[static_cast<int>(step)];
    const int srcKey = key ? src.FieldIndex(key) : -1;
    const int dstKey = key ? dst.FieldIndex(key) : -1;
    std::unordered_map<std::string, jet::Bookmark> rows;
    if (dstKey >= 0 && !KeyMap(step, key, &rows)) return;
    const bool unitRows = step == MergeStep::kCustomValues || step == MergeStep::kMessages;
    const int srcGuid = unitRows ? src.FieldIndex("uGUID") : -1;
    const int dstGuid = unitRows ? dst.FieldIndex("uGUID") : -1;
    const long total = Count(src);
    long row = 0;
    for (; !src.Eof(); src.MoveNext()) {
      ++row;
      Progress(step, row, total);
      // The rows of a unit follow it to the unit it was merged into.
      std::string guid = TextOf(src, srcGuid);
      bool remapped = false;
      if (auto it = guids_.find(import::UpperKey(guid)); srcGuid >= 0 && it != guids_.end()) {
        guid = it->second;
        remapped = true;
      }
      std::string k = step == MergeStep::kCustomValues ? guid : TextOf(src, srcKey);
      auto found = dstKey >= 0 ? rows.find(import::UpperKey(k)) : rows.end();
      if (found != rows.end()) {
        if (!Check(step, row, dst.SetBookmark(found->second)) || !Check(step, row, dst.Edit())) {
          return;
        }
      } else if (!Check(step, row, dst.AddNew())) {
        return;
      }
      if (!Copy(step, row, src, dst, fields)) return;
      if (remapped && dstGuid >= 0 && !Check(step, row, dst.SetValue(dstGuid, jet::Value(guid)))) {
        return;
      }
      if (!Check(step, row, dst.Update())) return;
      if (found == rows.end() && dstKey >= 0) rows.emplace(import::UpperKey(k), dst.LastModified());
      ++result_.written[static_cast<size_t>(step)];
    }
  }

  void Units(jet::Recordset& src, jet::Recordset& dst, const FieldMap& fields) {
    constexpr MergeStep step = MergeStep::kUnits;
    import::UnitIndex index;
    const import::KeyColumns keys = import::UnitIndex::ColumnsOf(dst);
    {
      // The identity columns the lookup uses (the serial number takes no part), alone; the
      // bookmarks are the table's.
      std::string sql;
      for (const char* c : {"MAC", "Datamaskinnavn", "IPAdr", "IPHost", "User"}) {
        if (dst.FieldIndex(c) >= 0)
          sql += (sql.empty() ? "SELECT [" : ", [") + std::string(c) + "]";
      }
      std::unique_ptr<jet::Recordset> identities;
      if (!Check(step, 0,
                 dst_.OpenRecordset(sql.empty() ? "SELECT * FROM Tabell1" : sql + " FROM Tabell1",
                                    &identities, jet::kOpenDynaset)) ||
          !Check(step, 0, index.Build(*identities))) {
        return;
      }
    }
    const int sMac = src.FieldIndex("MAC"), sName = src.FieldIndex("Datamaskinnavn"),
              sIp = src.FieldIndex("IPAdr"), sHost = src.FieldIndex("IPHost"),
              sUser = src.FieldIndex("User"), sGuid = src.FieldIndex("uGUID");
    const int dGuid = dst.FieldIndex("uGUID"), dDate = dst.FieldIndex("Datoversjon");
    const std::string now = hooks_.now ? hooks_.now() : std::string();
    const long total = Count(src);
    long row = 0;
    for (; !src.Eof(); src.MoveNext()) {
      ++row;
      Progress(step, row, total);
      const std::string mac = TextOf(src, sMac), name = TextOf(src, sName), ip = TextOf(src, sIp),
                        host = TextOf(src, sHost), user = TextOf(src, sUser);
      std::int64_t b = -1;
      if (!mac.empty()) {
        b = index.Find(import::Search::kMac, mac);
        // As the import does: name and address together only when both are known.
        if (b < 0 && !name.empty() && !ip.empty())
          b = index.Find(import::Search::kNameIp, name, ip);
      } else if (!name.empty()) {
        b = index.Find(import::Search::kName, name);
      } else if (!ip.empty()) {
        b = index.Find(import::Search::kIp, ip);
      } else if (!host.empty()) {
        b = index.Find(import::Search::kHost, host);
      } else if (!user.empty()) {
        b = index.Find(import::Search::kUser, user);
      } else {
        ++result_.skippedUnits;
        if (hooks_.unitSkipped) hooks_.unitSkipped(row);
        continue;
      }
      const bool found = b >= 0;
      if (found) {
        if (!Check(step, row, dst.SetBookmark(b)) || !Check(step, row, dst.Edit())) return;
      } else if (!Check(step, row, dst.AddNew())) {
        return;
      }
      const std::string own = found ? TextOf(dst, dGuid) : std::string();
      if (!Copy(step, row, src, dst, fields)) return;
      const std::string theirs = TextOf(src, sGuid);
      if (dGuid >= 0) {
        // A found unit keeps its identity, and the source's rows of the unit follow it.
        std::string guid = !own.empty() ? own : !theirs.empty() ? theirs : db::NewGUID();
        if (guid != own && !Check(step, row, dst.SetValue(dGuid, jet::Value(guid)))) return;
        if (!theirs.empty() && !Equal(theirs, guid)) guids_[import::UpperKey(theirs)] = guid;
      }
      if (dDate >= 0 && !Check(step, row, dst.SetValue(dDate, jet::Value(now)))) return;
      import::UnitKeys k = import::UnitIndex::KeysOf(dst, keys);
      k.hasSerial = false;
      if (!Check(step, row, dst.Update())) return;
      index.Put(found ? b : dst.LastModified(), std::move(k));
      ++result_.written[static_cast<size_t>(step)];
    }
  }

  jet::Database& src_;
  jet::Database& dst_;
  const std::array<bool, kMergeSteps>& steps_;
  const MergeHooks& hooks_;
  MergeResult result_;
  std::unordered_map<std::string, std::string> guids_;  // source uGUID -> the unit's uGUID
  jet::Value value_;
};

}  // namespace

const char* MergeTable(MergeStep step) {
  return kTables[static_cast<int>(step)];
}

std::string MergeFailure::Text() const {
  std::string out;
  if (!table.empty()) {
    out = table;
    if (row > 0) out += ", row " + std::to_string(row);
    out += ": ";
  }
  return out + std::to_string(number) + " " + description;
}

MergeSource::MergeSource() = default;
MergeSource::~MergeSource() {
  Close();
}

jet::Status MergeSource::Open(const std::string& path, const std::string& targetPath) {
  Close();
  std::error_code ec;
  if (!targetPath.empty() && std::filesystem::equivalent(path, targetPath, ec)) {
    return jet::Status::Error(jet::kCantOpenFile, path);
  }
  ws_ = std::make_unique<jet::Workspace>();
  const jet::Status s = ws_->OpenDatabase(path, &db_, false, true);
  if (!s.ok()) Close();
  return s;
}

bool MergeSource::HasTable(MergeStep step) const {
  if (!db_) return false;
  // The merge's own open of the table, without its rows.
  std::unique_ptr<jet::Recordset> rs;
  return db_
      ->OpenRecordset(std::string("SELECT * FROM ") + MergeTable(step) + " WHERE 1 = 0", &rs,
                      jet::kOpenDynaset)
      .ok();
}

void MergeSource::Close() {
  if (db_) db_->Close();
  db_.reset();
  ws_.reset();
}

MergeResult ImportDatabase(MergeSource& source, jet::Database& target,
                           const std::array<bool, kMergeSteps>& steps, const MergeHooks& hooks) {
  if (!source.IsOpen()) {
    MergeResult r;
    r.ok = false;
    r.failure.number = jet::kObjectInvalid;
    r.failure.description = jet::ErrorText(jet::kObjectInvalid);
    return r;
  }
  return Merge(*source.Database(), target, steps, hooks).Run();
}

}  // namespace manager
