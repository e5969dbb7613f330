#include "common/import/UnitImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "base/text/VbStrings.h"
#include "common/crypto/CryptText.h"
#include "common/dat/DatFile.h"
#include "common/db/m_DB.h"
#include "common/import/FileRemoval.h"
#include "common/import/UnitIndex.h"
#include "platform/fs/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Workspace.h"

namespace import {

jet::Value ValueOfVariant(const dat::Variant& v) {
  using dat::VarType;
  switch (v.type()) {
    case VarType::kEmpty:
    case VarType::kNull:
      return jet::Value::Null();
    case VarType::kString:
      return jet::Value::Text(v.text());
    case VarType::kInteger:
    case VarType::kLong:
    case VarType::kByte:
      return jet::Value::Long(static_cast<std::int32_t>(v.integer()));
    case VarType::kBoolean:
      return jet::Value::Boolean(v.integer() != 0);
    case VarType::kCurrency:
      return jet::Value::Double(static_cast<double>(v.integer()) / 10000.0);
    case VarType::kDate:
      return jet::Value::FromDate(jet::Date{v.real()});
    case VarType::kSingle:
    case VarType::kDouble:
      return jet::Value::Double(v.real());
  }
  return jet::Value::Null();
}

namespace {

constexpr int kRequiredNull = 3314;
constexpr int kUnhandledType = 458;

// The columns written from the members of the same name, with their member numbers.
struct Column {
  const char* name;
  int member;
};
constexpr Column kMemberColumns[] = {
    {"IPHost", 2},
    {"CPU", 4},
    {"MEM", 5},
    {"Disk", 6},
    {"OS", 7},
    {"Pixel", 8},
    {"Datoversjon", 9},
    {"CDROM", 10},
    {"Lydkort", 11},
    {"Nettverkskort", 12},
    {"Display", 13},
    {"BiosVer", 14},
    {"BiosDato", 15},
    {"RollOutImage", 16},
    {"Tastatur", 18},
    {"Mus", 19},
    {"VGAChip", 20},
    {"VGAMem", 22},
    {"HDC", 23},
    {"HardDisk", 24},
    {"BackupEnhet", 25},
    {"MaskinType", 26},
    {"Serienummer", 27},
    {"Ports", 28},
    {"Monitor", 29},
    {"USB", 30},
    {"ISDN", 31},
    {"NTService", 32},
    {"Modem", 33},
    {"PCMCIA", 34},
    {"Infrared", 35},
    {"System", 36},
    {"Printer", 37},
    {"IPMask", 38},
    {"FulltNavn", 39},
    {"SNMPStat", 40},
    {"Shares", 44},
    {"MIBDescription", 45},
    {"MIBContact", 46},
    {"MIBLocation", 47},
    {"UserInfo", 48},
    {"UserValue1", 49},
    {"UserValue2", 50},
    {"UserValue3", 51},
    {"UserValue4", 52},
    {"UserValue5", 53},
    {"UserValue6", 54},
    {"UserValue7", 55},
    {"UserValue8", 56},
    {"UserValue9", 57},
    {"UserValue10", 58},
    {"CPUSpeed", 59},
    {"MemoryTotal", 60},
    {"WBEMStat", 61},
    {"AssetTag", 62},
    {"ChassisType", 63},
    {"SNMPCommunity", 64},
    {"DiskRaidController", 65},
    {"DiskRaidVolume", 66},
    {"DiskRaidDisk", 67},
    {"SMBios", 69},
    {"SmartCard", 70},
    {"ImageDevice", 71},
    {"MonitorEDID", 75},
};

// The columns the import sets besides those of the members above.
enum Fixed {
  kUnitType,
  kUpdateStat,
  kUser,
  kMac,
  kIpAdr,
  kName,
  kSystemStatus,
  kSoftware,
  kRegSoftware,
  kDiscoveryStat,
  kMacVendor,
  kUnitGuid,
  kActiveState,
  kGroupGuid,
  kFixedCount
};
constexpr const char* kFixedNames[kFixedCount] = {
    "UnitType",       "UpdateStat",   "User",        "MAC",         "IPAdr",
    "Datamaskinnavn", "SystemStatus", "Software",    "RegSoftware", "DiscoveryStat",
    "MacVendor",      "uGUID",        "ActiveState", "gGUID"};
enum MessageColumn { kDate, kLevel, kHeader, kMessage, kMessageGuid, kMessageCount };
constexpr const char* kMessageNames[kMessageCount] = {"Date", "Level", "Header", "Message",
                                                      "uGUID"};
constexpr std::size_t kMemberCount = sizeof kMemberColumns / sizeof kMemberColumns[0];

bool IsUpdatingType(const dat::Variant& v) {
  if (!v.IsText()) return false;
  const std::string& t = v.text();
  return t == "Server" || t == "PC" || t == "Printer" || t == "Network" || t == "Portable";
}

std::string TextOf(const dat::Variant& v) {
  std::string s;
  if (!v.ToText(&s)) return {};
  return s;
}

// Decrypts an identity member with the built-in key and cuts it at its first NUL.
void Normalise(dat::Variant& v) {
  if (!v.IsText()) return;
  std::string t = v.text();
  cipher::CryptText(t, "", "decrypt", false);
  const size_t nul = t.find('\0');
  if (nul != std::string::npos) t.resize(nul);
  v = dat::Variant(t);
}

// One file read whole, with its identity values normalised.
struct LoadedFile {
  std::filesystem::path dat, soi;
  dat::FileStamp datStamp, soiStamp;
  dat::UnitRecord rec;
  dat::SoftwareRecord software;
  std::string mac, name, ip, host, user;
  bool HasIdentity() const {
    return !(mac.empty() && name.empty() && ip.empty() && host.empty() && user.empty());
  }
};

// Where the columns lie in the two recordsets, found once for a run's files: a recordset's
// fields stay as they were at its opening. A column that is missing keeps its name, so that
// writing it fails as it would by name.
struct ColumnIndex {
  ColumnIndex(const jet::Recordset& units, const jet::Recordset& messages)
      : keys(UnitIndex::ColumnsOf(units)), hasActiveState(db::FieldExists(&units, "ActiveState")) {
    for (int i = 0; i < kFixedCount; ++i) fixed[i] = units.FieldIndex(kFixedNames[i]);
    for (std::size_t i = 0; i < kMemberCount; ++i) {
      members[i] = units.FieldIndex(kMemberColumns[i].name);
    }
    for (int i = 0; i < kMessageCount; ++i) message[i] = messages.FieldIndex(kMessageNames[i]);
  }
  int fixed[kFixedCount];
  int members[kMemberCount];
  int message[kMessageCount];
  KeyColumns keys;
  bool hasActiveState;
};

class Importer {
 public:
  Importer(jet::Recordset& units, jet::Recordset& messages, UnitIndex* index,
           const ImportHooks& hooks, const ColumnIndex& columns)
      : units_(units), messages_(messages), index_(index), hooks_(hooks), columns_(columns) {}

  // Reads the DAT file and its companion; false with the result when one cannot be read.
  bool Read(const std::filesystem::path& path, LoadedFile* f, ImportResult* kept);
  // Writes the unit row and its messages inside the open transaction; kImported, or kKept
  // when a row could not be stored (the caller rolls back).
  ImportResult Write(LoadedFile& f, jet::Bookmark* bookmark, UnitKeys* keys);
  // Tells the failures of a removal done (here or on another thread) and yields once for
  // each file it looked at.
  void Removed(const Removal& r);

 private:
  void Step(const jet::Status& st) {
    if (st.ok() || st.Number() == kRequiredNull || st.Number() == kUnhandledType) return;
    if (hooks_.failure) hooks_.failure(st.Number(), st.Description());
  }
  void Yield() {
    if (hooks_.doEvents) hooks_.doEvents();
  }
  void Progress(const std::string& line) {
    if (hooks_.progress) hooks_.progress(line);
  }
  static jet::Status SetIn(jet::Recordset& rs, int index, const char* name, const jet::Value& v) {
    return index >= 0 ? rs.SetValue(index, v) : rs.SetValue(name, v);
  }
  void Set(Fixed c, const jet::Value& v) {
    Step(SetIn(units_, columns_.fixed[c], kFixedNames[c], v));
  }
  void SetMessage(MessageColumn c, const jet::Value& v) {
    Step(SetIn(messages_, columns_.message[c], kMessageNames[c], v));
  }
  jet::Value Stored(Fixed c) const {
    jet::Value v;
    if (columns_.fixed[c] < 0 || !units_.GetValue(columns_.fixed[c], &v).ok()) return {};
    return v;
  }
  bool FindUnit(const std::string& mac, const std::string& name, const std::string& ip,
                const std::string& host, const std::string& user, dat::Variant& serial);
  bool Search(Search s, const char* criteria1, const std::string& a,
              const char* criteria2 = nullptr, const std::string& b = {});

  jet::Recordset& units_;
  jet::Recordset& messages_;
  UnitIndex* index_;
  const ImportHooks& hooks_;
  const ColumnIndex& columns_;
};

ImportResult Kept(const std::filesystem::path& dat, const std::filesystem::path& file, int number,
                  std::string description) {
  ImportResult r;
  r.outcome = ImportOutcome::kKept;
  r.dat = dat;
  r.file = file;
  r.number = number;
  r.description = std::move(description);
  return r;
}

bool Importer::Search(import::Search s, const char* column1, const std::string& a,
                      const char* column2, const std::string& b) {
  if (index_ != nullptr && index_->Built()) {
    const std::int64_t bookmark = index_->Find(s, a, b);
    if (bookmark < 0) return false;
    const jet::Status st = units_.SetBookmark(bookmark);
    if (st.ok()) return true;
    // Gone since the index was made: forget it and search the table itself.
    index_->Remove(bookmark);
  }
  std::string criteria = std::string("[") + column1 + "] = " + jet::QuoteLiteral(a);
  if (column2 != nullptr)
    criteria += std::string(" AND [") + column2 + "] = " + jet::QuoteLiteral(b);
  const jet::Status st = units_.FindFirst(criteria);
  if (!st.ok()) {
    Step(st);
    return false;
  }
  return !units_.NoMatch();
}

bool Importer::FindUnit(const std::string& mac, const std::string& name, const std::string& ip,
                        const std::string& host, const std::string& user, dat::Variant& serial) {
  if (!mac.empty()) {
    if (Search(Search::kMac, "MAC", mac)) return true;
    // Each pair is searched with the record's values as they are, an empty one as the empty
    // text (which a stored Null does not equal).
    if (hooks_.decryptSerial) Normalise(serial);
    if (Search(Search::kNameSerial, "Datamaskinnavn", name, "Serienummer", TextOf(serial))) {
      return true;
    }
    return Search(Search::kNameIp, "Datamaskinnavn", name, "IPAdr", ip);
  }
  if (!name.empty()) return Search(Search::kName, "Datamaskinnavn", name);
  if (!ip.empty()) return Search(Search::kIp, "IPAdr", ip);
  if (!host.empty()) return Search(Search::kHost, "IPHost", host);
  return Search(Search::kUser, "User", user);
}

void Importer::Removed(const Removal& r) {
  for (int err : r.errors) {
    if (err == 0) continue;
    const int n = RemoveErrorNumber(err);
    if (hooks_.failure) hooks_.failure(n, RemoveErrorText(n));
  }
  for (int i = 0; i < r.removed; ++i) Yield();
}

bool Importer::Read(const std::filesystem::path& path, LoadedFile* f, ImportResult* kept) {
  f->dat = path;
  // Stamped as opened, before its bytes are read: a delivery that comes during the read leaves
  // another stamp, so the file is kept for the next run whichever of the two was read.
  dat::DatStatus ds = dat::ReadDatFile(path, &f->rec, &f->datStamp);
  if (!ds.ok()) {
    *kept = Kept(path, path, 0, ds.message.empty() ? "cannot be read" : ds.message);
    return false;
  }
  Yield();

  dat::UnitRecord& rec = f->rec;
  Normalise(rec.PCMAC);
  Normalise(rec.Datamaskinnavn);
  Normalise(rec.ipAdr);
  Normalise(rec.User);
  Yield();
  f->mac = TextOf(rec.PCMAC);
  f->name = TextOf(rec.Datamaskinnavn);
  f->ip = TextOf(rec.ipAdr);
  f->host = TextOf(rec.IPHost);
  f->user = TextOf(rec.User);
  f->soi = hooks_.companionOf ? hooks_.companionOf(path) : FindCompanion(path);
  if (f->soi.empty()) return true;
  if (!f->HasIdentity()) {
    f->soiStamp = dat::StampOfPath(f->soi);  // not read, but it goes with the DAT file
    return true;
  }

  // The companion is read before anything is written, so a damaged one changes nothing.
  Progress("SOIfile - " + f->soi.string());
  ds = dat::ReadSoftwareRecord(f->soi, hooks_.soiRecordLength, &f->software, &f->soiStamp);
  if (!ds.ok()) {
    *kept = Kept(path, f->soi, 0, ds.message.empty() ? "cannot be read" : ds.message);
    return false;
  }
  return true;
}

ImportResult Importer::Write(LoadedFile& f, jet::Bookmark* bookmark, UnitKeys* keys) {
  dat::UnitRecord& rec = f.rec;
  const bool found = FindUnit(f.mac, f.name, f.ip, f.host, f.user, rec.Serienummer);
  jet::Bookmark editing = -1;
  if (found) {
    Progress("EditRecord - " + Stored(kMac).ToText());
    Step(units_.GetBookmark(&editing));
    Step(units_.Edit());
    if (IsUpdatingType(rec.UnitType)) Set(kUnitType, ValueOfVariant(rec.UnitType));
    if (Stored(kUpdateStat).ToText().empty()) Set(kUpdateStat, jet::Value("UPDATED"));
  } else {
    Progress("NewRecord");
    Step(units_.AddNew());
    Set(kUnitType, ValueOfVariant(rec.UnitType));
    if (Stored(kUpdateStat).ToText().empty()) Set(kUpdateStat, jet::Value("NEW"));
  }

  Set(kUser, ValueOfVariant(rec.User));
  Set(kMac, ValueOfVariant(rec.PCMAC));
  Set(kIpAdr, ValueOfVariant(rec.ipAdr));
  Set(kName, ValueOfVariant(rec.Datamaskinnavn));
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    const Column& c = kMemberColumns[i];
    Step(SetIn(units_, columns_.members[i], c.name,
               ValueOfVariant(*dat::UnitVariantMember(rec, c.member))));
  }
  Set(kSystemStatus, jet::Value::Long(rec.SystemStatus));
  if (!f.soi.empty()) {
    Set(kSoftware, ValueOfVariant(f.software.Software));
    Set(kRegSoftware, ValueOfVariant(f.software.RegSoftware));
  } else {
    Set(kSoftware, ValueOfVariant(rec.SoftWare));
    Set(kRegSoftware, ValueOfVariant(rec.RegSoftWare));
  }
  Set(kDiscoveryStat, jet::Value("0"));
  Set(kMacVendor,
      jet::Value(f.mac.empty() || !hooks_.vendorOf ? std::string() : hooks_.vendorOf(f.mac)));
  Yield();

  std::string uGuid = Stored(kUnitGuid).ToText();
  if (uGuid.empty()) {
    uGuid = db::NewGUID();
    Set(kUnitGuid, jet::Value(uGuid));
  }
  if (columns_.hasActiveState) {
    const jet::Value active = Stored(kActiveState);
    double n = 0;
    if (active.IsNull() || (active.ToDouble(&n) && n == 0)) Set(kActiveState, jet::Value(1));
  }
  if (hooks_.applyRules) {
    const std::string group = hooks_.applyRules(units_, !found);
    if (!group.empty()) Set(kGroupGuid, jet::Value(group));
  }
  Yield();

  *keys = UnitIndex::KeysOf(units_, columns_.keys);
  const jet::Status saved = units_.Update();
  if (!saved.ok()) {
    (void)units_.CancelUpdate();  // the update's error is the one reported
    return Kept(f.dat, f.dat, saved.Number(), saved.Description());
  }
  *bookmark = found ? editing : units_.LastModified();
  Yield();

  const std::string errors = TextOf(rec.ErrorMessage);
  if (!errors.empty()) {
    std::vector<std::string> pieces = text::Split(errors, ";");
    long last = static_cast<long>(pieces.size()) - 1;
    if (last >= 0 && pieces[static_cast<size_t>(last)].empty()) --last;
    for (long i = 1; i <= last; ++i) {
      const std::vector<std::string> parts = text::Split(pieces[static_cast<size_t>(i)], "|");
      Step(messages_.AddNew());
      if (parts.size() > 0) SetMessage(kDate, jet::Value(parts[0]));
      if (parts.size() > 1) SetMessage(kLevel, jet::Value(parts[1]));
      if (parts.size() > 2) {
        const std::string header = parts[2] + " " + f.name + " (" + f.ip + ")";
        SetMessage(kHeader, jet::Value(header));
        SetMessage(kMessage, jet::Value(header));
      }
      SetMessage(kMessageGuid, jet::Value(uGuid));
      const jet::Status st = messages_.Update();
      if (!st.ok()) {
        (void)messages_.CancelUpdate();  // the update's error is the one reported
        return Kept(f.dat, f.dat, st.Number(), st.Description());
      }
    }
  }
  Yield();

  ImportResult r;
  r.outcome = ImportOutcome::kImported;
  r.dat = f.dat;
  r.newUnit = !found;
  return r;
}

}  // namespace

std::filesystem::path FindCompanion(const std::filesystem::path& datPath) {
  const std::filesystem::path want = dat::SoftwareCompanionPath(datPath);
  const std::filesystem::path found = fsys::FindNoCase(
      want.parent_path().empty() ? "." : want.parent_path(), want.filename().string());
  if (found.empty()) return {};
  std::error_code ec;
  // A folder of that name is no companion.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(found, ec))) return {};
  return want.parent_path().empty() ? found.filename() : found;
}

CompanionIndex::CompanionIndex(const std::filesystem::path& folder) : folder_(folder) {
  for (const std::filesystem::path& p : fsys::FindAllNoCase(folder, "*.SOI")) {
    names_.emplace(jet::UpperText(p.filename().string()), p.filename().string());
  }
}

std::filesystem::path CompanionIndex::Find(const std::filesystem::path& datPath) const {
  const std::filesystem::path want = dat::SoftwareCompanionPath(datPath);
  std::error_code ec;
  auto usable = [&](const std::filesystem::path& p) {
    const auto st = std::filesystem::symlink_status(p, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
  };
  if (usable(want)) return want;
  auto it = names_.find(jet::UpperText(want.filename().string()));
  if (it == names_.end()) return {};
  const std::filesystem::path found = want.parent_path() / it->second;
  return usable(found) ? found : std::filesystem::path();
}

int RemoveErrorNumber(int err) {
  switch (err) {
    case ENOENT:
      return 53;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    default:
      return 75;
  }
}

std::string RemoveErrorText(int number) {
  switch (number) {
    case 53:
      return "File not found";
    case 70:
      return "Permission denied";
    default:
      return "Path/File access error";
  }
}

// A file stored in the open batch, deleted once the batch is committed.
struct ImportBatch::Pending {
  ImportResult result;
  std::filesystem::path soi;
  dat::FileStamp datStamp, soiStamp;
};

struct ImportBatch::Columns : ColumnIndex {
  using ColumnIndex::ColumnIndex;
};

ImportBatch::ImportBatch(jet::Recordset& units, jet::Recordset& messages, UnitIndex* index,
                         const ImportHooks& hooks, Done done, BatchBounds bounds)
    : units_(units),
      messages_(messages),
      index_(index),
      hooks_(hooks),
      done_(std::move(done)),
      bounds_(bounds),
      columns_(std::make_unique<Columns>(units, messages)),
      removals_(std::make_unique<Removals>()) {}

ImportBatch::~ImportBatch() {
  Finish();
}

void ImportBatch::Tell(const ImportResult& r) {
  Settle();  // the files of the batch before come first
  done_(r);
}

void ImportBatch::Settle() {
  if (removing_.empty()) return;
  const std::vector<Removal> removed = removals_->Wait();
  const std::vector<ImportResult> told = std::move(removing_);
  removing_.clear();
  Importer importer(units_, messages_, index_, hooks_, *columns_);
  bool named = false;
  for (std::size_t i = 0; i < told.size(); ++i) {
    const Removal& r = removed[i];
    if ((r.errors[0] != 0 || r.errors[1] != 0) && hooks_.forFile) {
      hooks_.forFile(r.dat);
      named = true;
    }
    importer.Removed(r);
    done_(told[i]);
  }
  // The steps that follow are the current file's again.
  if (named && !current_.empty()) hooks_.forFile(current_);
}

bool ImportBatch::Open(ImportResult* refused) {
  if (transaction_) return true;
  if (hooks_.database == nullptr) {
    *refused = Kept({}, {}, 0, "no database");
    return false;
  }
  if (hasCommitted_) {
    const auto since = std::chrono::steady_clock::now() - committed_;
    if (since < bounds_.handover) std::this_thread::sleep_for(bounds_.handover - since);
  }
  count_ = 0;
  auto t = std::make_unique<jet::Transaction>(*hooks_.database);
  // The bounds count from the lock's taking, or from the end of the wait for it in vain: the
  // files refused in that batch go without another wait.
  began_ = std::chrono::steady_clock::now();
  if (!t->Started().ok()) {
    *refused = Kept({}, {}, t->Started().Number(), t->Started().Description());
    refused_ = *refused;
    refusing_ = true;
    return false;
  }
  transaction_ = std::move(t);
  // Units that other programs stored since the recordset or the index was read take part in
  // the finds: the write lock is held from here, so no more can come in during the batch. The
  // index says which state of the file it stands for, as it outlives batches; the recordset
  // alone is read again at the batch's first begin.
  std::int64_t version = hooks_.database->ChangeCounter();
  const bool indexed = index_ != nullptr && index_->Built();
  if (version != (indexed ? index_->Version() : seenVersion_) &&
      !(units_.Requery().ok() && (!indexed || index_->Build(units_).ok()))) {
    version = -1;  // read again at the next begin
  }
  if (indexed && index_->Built()) index_->SetVersion(version);
  seenVersion_ = version;
  return true;
}

void ImportBatch::Add(const std::filesystem::path& path) {
  current_ = path;
  if (hooks_.forFile) hooks_.forFile(path);
  Importer importer(units_, messages_, index_, hooks_, *columns_);
  ImportResult kept;
  if (refusing_) {
    // The batch that could not begin: its files stay without another wait for the lock.
    kept = refused_;
    kept.dat = kept.file = path;
    if (++count_ >= bounds_.files || std::chrono::steady_clock::now() - began_ >= bounds_.time) {
      refusing_ = false;
    }
    Tell(kept);
    return;
  }
  LoadedFile f;
  if (!importer.Read(path, &f, &kept)) {
    Tell(kept);
    return;
  }
  if (!f.HasIdentity()) {
    Settle();  // a file of the batch before may lie under the same name
    Removal removal{f.dat, f.soi, f.datStamp, f.soiStamp};
    RemoveFiles(removal);
    importer.Removed(removal);
    ImportResult r;
    r.outcome = ImportOutcome::kNoIdentity;
    r.dat = path;
    done_(r);
    return;
  }
  if (!Open(&kept)) {
    kept.dat = kept.file = path;
    if (++count_ >= bounds_.files) refusing_ = false;
    Tell(kept);
    return;
  }
  jet::Transaction savepoint(*hooks_.database);
  ImportResult r;
  jet::Bookmark bookmark = -1;
  UnitKeys keys;
  if (!savepoint.Started().ok()) {
    r = Kept(path, path, savepoint.Started().Number(), savepoint.Started().Description());
  } else {
    r = importer.Write(f, &bookmark, &keys);
    if (r.outcome == ImportOutcome::kImported) {
      const jet::Status st = savepoint.Commit();
      if (!st.ok()) r = Kept(path, path, st.Number(), st.Description());
    }
  }
  ++count_;
  if (r.outcome == ImportOutcome::kImported) {
    // The next files of the batch find the unit; a failed commit rebuilds the index.
    if (index_ != nullptr && index_->Built() && bookmark >= 0) index_->Put(bookmark, keys);
    pending_.push_back({r, f.soi, f.datStamp, f.soiStamp});
  } else {
    (void)savepoint.Rollback();  // the file's own error is its result
    Tell(r);
  }
  if (count_ >= bounds_.files || std::chrono::steady_clock::now() - began_ >= bounds_.time) {
    Commit();
  }
}

void ImportBatch::Commit() {
  if (!transaction_) return;
  const jet::Status st = transaction_->Commit();
  if (!st.ok()) (void)transaction_->Rollback();  // the commit's error is each file's result
  transaction_.reset();
  committed_ = std::chrono::steady_clock::now();
  hasCommitted_ = true;
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  // The removals of the batch before ran during this one and its commit.
  Settle();
  if (!st.ok()) {
    // Nothing of the batch is stored: every file stays, and the index forgets its rows.
    // One that fails to build is left unbuilt: the finds go to the recordset.
    if (index_ != nullptr && index_->Built()) (void)index_->Build(units_);
    for (Pending& p : pending) {
      done_(Kept(p.result.dat, p.result.dat, st.Number(), st.Description()));
    }
    return;
  }
  // Stored: the files go while the next files are read, and are told when they are gone. The
  // batch before is told first, so that no set's results are left behind.
  Settle();
  std::vector<Removal> set;
  set.reserve(pending.size());
  for (Pending& p : pending) {
    if (hooks_.forFile) hooks_.forFile(p.result.dat);
    set.push_back({p.result.dat, p.soi, p.datStamp, p.soiStamp});
    removing_.push_back(std::move(p.result));
  }
  removals_->Start(std::move(set));
}

void ImportBatch::Finish() {
  Commit();
  Settle();
  refusing_ = false;
}

ImportResult ImportUnitFile(const std::filesystem::path& path, jet::Recordset& units,
                            jet::Recordset& messages, UnitIndex* index, const ImportHooks& hooks) {
  ImportResult result;
  BatchBounds one;
  one.files = 1;
  ImportBatch batch(
      units, messages, index, hooks, [&result](const ImportResult& r) { result = r; }, one);
  batch.Add(path);
  batch.Finish();
  return result;
}

}  // namespace import
