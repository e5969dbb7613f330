#include "manager/import/ImportDatabase.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/db/m_DB.h"
#include "common/import/TextMap.h"
#include "common/import/UnitIndex.h"
#include "platform/jet/Bulk.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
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

// A value as text (Null: the empty text), without a copy when it is one.
std::string_view TextOf(const jet::Value& v, std::string* scratch) {
  if (v.kind() == jet::Value::Kind::kText) return v.AsText();
  if (v.IsNull()) return {};
  *scratch = v.ToText();
  return *scratch;
}

// Source field -> target field, for the columns both have (names without regard to case).
using FieldMap = std::vector<std::pair<int, int>>;

FieldMap MapFields(const jet::TableReader& src, const jet::TableWriter& dst, MergeStep step,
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

// The identity columns of a unit, in the order of kIdentity.
constexpr const char* kIdentity[] = {"MAC", "Datamaskinnavn", "IPAdr", "IPHost", "User"};
constexpr int kIdentities = 5;
constexpr std::uint8_t kIdentityBits[kIdentities] = {
    import::kKeyMac, import::kKeyName, import::kKeyIp, import::kKeyHost, import::kKeyUser};

std::string* KeyText(import::UnitKeys& k, int i, bool** has) {
  std::string* texts[kIdentities] = {&k.mac, &k.name, &k.ip, &k.host, &k.user};
  bool* flags[kIdentities] = {&k.hasMac, &k.hasName, &k.hasIp, &k.hasHost, &k.hasUser};
  *has = flags[i];
  return texts[i];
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
  // A value refused (field named) or a row not written (field empty): told, counted, and the
  // merge goes on.
  void Skip(MergeStep step, long row, std::string field, const jet::Status& s) {
    ++(field.empty() ? result_.skippedRows : result_.skippedValues);
    if (hooks_.skipped) {
      hooks_.skipped(
          {kTables[static_cast<int>(step)], row, std::move(field), s.Number(), s.Description()});
    }
  }
  // Writes the row in hand; false (told) when it was not written. New rows are held and
  // written together: one that fails then is left out by the writer, and Lost tells it.
  bool Write(MergeStep step, long row, jet::TableWriter& dst, jet::Bookmark* written) {
    const jet::Status s = dst.Update(written);
    if (s.ok()) return true;
    Skip(step, row, {}, s);
    return false;
  }
  // An added row now written, by its source row, for Lost.
  void Added(jet::Bookmark b, long row) { addedRow_[b] = row; }
  // The added rows that the writer left out: told, and given back to lost (each bookmark,
  // for the step to forget it).
  void Lost(MergeStep step, jet::TableWriter& dst,
            const std::function<void(jet::Bookmark)>& forget) {
    for (const auto& [b, s] : dst.TakeFailedRows()) {
      const auto it = addedRow_.find(b);
      Skip(step, it != addedRow_.end() ? it->second : 0, {}, s);
      --result_.written[static_cast<size_t>(step)];
      forget(b);
    }
  }

  // The source is read in one pass over the fields the step uses; the target is written
  // through bound statements and never read back: the transaction's write lock keeps others
  // out, and what the steps need of the target's rows is held from one read before them.
  void Step(MergeStep step) {
    const char* table = kTables[static_cast<int>(step)];
    jet::TableReader src;
    // A table the source lacks is passed over, as the window disabled its box.
    if (!src.Open(src_, table).ok()) return;
    jet::TableWriter dst;
    if (!Check(step, 0, dst.Open(dst_, table))) return;
    dst.WriteFailedBatchRowByRow(true);
    addedRow_.clear();
    const FieldMap fields = MapFields(src, dst, step, steps_[0]);
    std::vector<int> read;
    for (const auto& [from, to] : fields) read.push_back(from);
    for (const char* name : {"uGUID", "gGUID", "rGUID"}) read.push_back(src.FieldIndex(name));
    if (step == MergeStep::kUnits) {
      for (const char* name : kIdentity) read.push_back(src.FieldIndex(name));
    }
    src.SetReadFields(read);
    // The source is counted and read on a thread of its own while the target is read and
    // written.
    src.ReadAhead();
    if (step == MergeStep::kUnits) {
      Units(src, dst, fields);
    } else {
      Rows(step, src, dst, fields);
    }
  }

  // The next row of a pass: false at the end or on a failure (reported as row's).
  bool Next(MergeStep step, long row, jet::TableReader& rows) {
    bool more = false;
    return Check(step, row, rows.Next(&more)) && more;
  }

  // Copies the mapped non-null values of the current source row into the target's row; a
  // value the target refuses leaves its field as it was.
  void Copy(MergeStep step, long row, const jet::TableReader& src, jet::TableWriter& dst,
            const FieldMap& fields) {
    if (dst.SetValues(src.Row(), fields).ok()) return;
    // Value by value, to pass over only the ones refused (those set already are set again).
    const std::vector<jet::Value>& values = src.Row();
    for (const auto& [from, to] : fields) {
      const jet::Value& v = values[static_cast<std::size_t>(from)];
      if (v.IsNull()) continue;
      const jet::Status s = dst.SetValue(to, v);
      if (!s.ok()) Skip(step, row, dst.FieldInfo(to).Name(), s);
    }
  }

  // A text into the target's field, through one value whose storage is reused; false (told)
  // when the field refuses it.
  bool SetText(MergeStep step, long row, jet::TableWriter& dst, int field, std::string_view t) {
    text_.AssignText(t.data(), t.size());
    const jet::Status s = dst.SetValue(field, text_);
    if (s.ok()) return true;
    Skip(step, row, dst.FieldInfo(field).Name(), s);
    return false;
  }

  void Progress(MergeStep step, long row, long rows) {
    if (hooks_.progress) hooks_.progress(step, row, rows);
  }

  // The target rows of a key column, by the key as the engine compares it.
  bool KeyMap(MergeStep step, const char* key, import::TextMap<jet::Bookmark>* out) {
    jet::TableReader keys;
    if (!Check(step, 0, keys.Open(dst_, kTables[static_cast<int>(step)]))) return false;
    const int k = keys.FieldIndex(key);
    keys.SetReadFields({k});
    std::string scratch;
    while (Next(step, 0, keys)) {
      import::UpperKey(TextOf(keys.At(k), &scratch), &upper_);
      const auto [row, added] = out->Emplace(upper_);
      if (added) *row = keys.RowBookmark();  // the first row wins
    }
    return result_.ok;
  }

  void Rows(MergeStep step, jet::TableReader& src, jet::TableWriter& dst, const FieldMap& fields) {
    const char* key = kKeys[static_cast<int>(step)];
    const int srcKey = key ? src.FieldIndex(key) : -1;
    const int dstKey = key ? dst.FieldIndex(key) : -1;
    import::TextMap<jet::Bookmark> rows;
    if (dstKey >= 0 && !KeyMap(step, key, &rows)) return;
    long total = 0;
    if (!Check(step, 0, src.Count(&total))) return;
    if (dstKey >= 0) rows.Reserve(rows.size() + static_cast<std::size_t>(total));
    const bool unitRows = step == MergeStep::kCustomValues || step == MergeStep::kMessages;
    const int srcGuid = unitRows ? src.FieldIndex("uGUID") : -1;
    const int dstGuid = unitRows ? dst.FieldIndex("uGUID") : -1;
    std::string scratch, keyScratch;
    std::unordered_set<jet::Bookmark> lost;  // added rows left out: their keys find nothing
    const auto forget = [&lost](jet::Bookmark b) { lost.insert(b); };
    long row = 0;
    while (Next(step, row + 1, src)) {
      ++row;
      Progress(step, row, total);
      // The rows of a unit follow it to the unit it was merged into.
      std::string_view guid = TextOf(src.At(srcGuid), &scratch);
      bool remapped = false;
      if (srcGuid >= 0 && !guids_.empty()) {
        import::UpperKey(guid, &upper_);
        if (const std::string* to = guids_.Find(upper_)) {
          guid = *to;
          remapped = true;
        }
      }
      const jet::Bookmark* found = nullptr;
      if (dstKey >= 0) {
        import::UpperKey(
            step == MergeStep::kCustomValues ? guid : TextOf(src.At(srcKey), &keyScratch), &upper_);
        found = rows.Find(upper_);
        if (found != nullptr && lost.count(*found) != 0) found = nullptr;
      }
      if (found != nullptr) {
        dst.Edit(*found);
      } else {
        dst.AddNew();
      }
      Copy(step, row, src, dst, fields);
      if (remapped && dstGuid >= 0) SetText(step, row, dst, dstGuid, guid);
      jet::Bookmark written = 0;
      const bool ok = Write(step, row, dst, &written);
      if (ok) {
        if (found == nullptr && dstKey >= 0) *rows.Emplace(upper_).first = written;
        if (found == nullptr) Added(written, row);
        ++result_.written[static_cast<size_t>(step)];
      }
      Lost(step, dst, forget);
    }
    if (result_.ok && Check(step, row, dst.Flush())) Lost(step, dst, forget);
  }

  // The target's units: their keys in the index, their uGUIDs in guidOf_.
  bool ReadUnits(import::UnitIndex* index) {
    constexpr MergeStep step = MergeStep::kUnits;
    jet::TableReader units;
    if (!Check(step, 0, units.Open(dst_, "Tabell1"))) return false;
    int columns[kIdentities];
    std::vector<int> read;
    for (int i = 0; i < kIdentities; ++i)
      read.push_back(columns[i] = units.FieldIndex(kIdentity[i]));
    const int guid = units.FieldIndex("uGUID");
    read.push_back(guid);
    units.SetReadFields(read);
    long n = 0;
    if (!Check(step, 0, units.Count(&n))) return false;
    guidOf_.reserve(static_cast<std::size_t>(2 * n + 16));
    guids_.Reserve(static_cast<std::size_t>(n + 16));
    index->Prepare(static_cast<std::size_t>(2 * n + 16));
    std::string scratch;
    import::UnitKeys keys;
    while (Next(step, 0, units)) {
      for (int i = 0; i < kIdentities; ++i) {
        const jet::Value& v = units.At(columns[i]);
        bool* has = nullptr;
        std::string* text = KeyText(keys, i, &has);
        *has = !v.IsNull();
        if (*has) *text = TextOf(v, &scratch);
      }
      index->Put(units.RowBookmark(), keys);
      guidOf_.emplace(units.RowBookmark(), TextOf(units.At(guid), &scratch));
    }
    return result_.ok;
  }

  void Units(jet::TableReader& src, jet::TableWriter& dst, const FieldMap& fields) {
    constexpr MergeStep step = MergeStep::kUnits;
    import::UnitIndex index;
    if (!ReadUnits(&index)) return;
    long total = 0;
    if (!Check(step, 0, src.Count(&total))) return;
    int s[kIdentities], d[kIdentities];
    for (int i = 0; i < kIdentities; ++i) {
      s[i] = src.FieldIndex(kIdentity[i]);
      d[i] = dst.FieldIndex(kIdentity[i]);
    }
    const int sGuid = src.FieldIndex("uGUID");
    const int dGuid = dst.FieldIndex("uGUID"), dDate = dst.FieldIndex("Datoversjon");
    const std::string now = hooks_.now ? hooks_.now() : std::string();
    std::string scratch[kIdentities + 1];
    std::string pending;
    const auto forget = [this, &index](jet::Bookmark b) {
      index.Remove(b);
      guidOf_.erase(b);
    };
    long row = 0;
    while (Next(step, row + 1, src)) {
      ++row;
      Progress(step, row, total);
      std::string_view id[kIdentities];
      for (int i = 0; i < kIdentities; ++i) id[i] = TextOf(src.At(s[i]), &scratch[i]);
      const std::string_view mac = id[0], name = id[1], ip = id[2], host = id[3], user = id[4];
      std::int64_t b = -1;
      if (!mac.empty()) {
        b = index.Find(import::Search::kMac, mac);
        // An empty name or address is searched for as the empty text.
        if (b < 0) b = index.Find(import::Search::kNameIp, name, ip);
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
      // A found unit's record is changed in place; an added one's goes in once written.
      std::string own;
      if (b >= 0) {
        dst.Edit(b);
        if (auto it = guidOf_.find(b); it != guidOf_.end()) own = std::move(it->second);
      } else {
        dst.AddNew();
      }
      Copy(step, row, src, dst, fields);
      const std::string_view theirs = TextOf(src.At(sGuid), &scratch[kIdentities]);
      std::string guid = own;
      if (dGuid >= 0) {
        // A found unit keeps its identity, and the source's rows of the unit follow it.
        if (guid.empty()) guid = !theirs.empty() ? std::string(theirs) : db::NewGUID();
        // The source's identity refused: the unit takes a new one.
        if (guid != own && !SetText(step, row, dst, dGuid, guid)) {
          guid = db::NewGUID();
          SetText(step, row, dst, dGuid, guid);
        }
      }
      if (dDate >= 0) SetText(step, row, dst, dDate, now);
      // The row's identity once written: what was set (all of a new row's fields), else what
      // the index holds of it.
      import::UnitKeys keys;
      std::uint8_t given = 0;
      for (int i = 0; i < kIdentities; ++i) {
        const jet::Value* v = dst.Pending(d[i]);
        if (v == nullptr) continue;
        bool* has = nullptr;
        std::string* text = KeyText(keys, i, &has);
        *has = !v->IsNull();
        if (*has) text->assign(TextOf(*v, &pending));
        given |= kIdentityBits[i];
      }
      jet::Bookmark written = 0;
      if (Write(step, row, dst, &written)) {
        index.Change(written, keys, given);
        if (dGuid >= 0 && !theirs.empty() && !Equal(theirs, guid))
          *guids_.Emplace(import::UpperKey(theirs)).first = guid;
        guidOf_[written] = std::move(guid);
        if (b < 0) Added(written, row);
        ++result_.written[static_cast<size_t>(step)];
      } else if (b >= 0) {
        guidOf_[b] = std::move(own);  // the found unit is as it was
      }
      Lost(step, dst, forget);
    }
    if (result_.ok && Check(step, row, dst.Flush())) Lost(step, dst, forget);
  }

  jet::Database& src_;
  jet::Database& dst_;
  const std::array<bool, kMergeSteps>& steps_;
  const MergeHooks& hooks_;
  MergeResult result_;
  import::TextMap<std::string> guids_;                     // source uGUID -> the unit's uGUID
  std::unordered_map<jet::Bookmark, std::string> guidOf_;  // a target unit's uGUID
  std::unordered_map<jet::Bookmark, long> addedRow_;       // the step's added rows' source rows
  std::string upper_;
  jet::Value text_;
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

std::string MergeSkip::Text() const {
  std::string out = table + ", row " + std::to_string(row);
  if (!field.empty()) out += ", " + field;
  return out + ": " + std::to_string(number) + " " + description;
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
  if (db_) (void)db_->Close();  // closed for good: nothing is left to undo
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
