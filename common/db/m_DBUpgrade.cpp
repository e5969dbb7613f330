// UpgradeDatabase of m_DB: the step table and its runner.

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "common/db/m_DB.h"
#include "common/db/m_Manager.h"
#include "common/strings/StringTables.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace db {
namespace {

constexpr int kUpgradeQuestion = 102;
constexpr int kRepairQuestion = 108;
constexpr const char* kUpgradeFailedText =
    "Feil under oppdatering av databasen. Sjekk at ingen andre bruker Lumitax, og start Lumitax "
    "Manager på nytt for å oppdatere databasen.";

struct Col {
  const char* name;
  int type;
  int size = 0;
  const char* dflt = "";
};

Col Text(const char* n, int size = 255) {
  return Col{n, jet::kText, size};
}
Col Memo(const char* n) {
  return Col{n, jet::kMemo};
}
Col Long(const char* n, const char* dflt = "") {
  return Col{n, jet::kLong, 0, dflt};
}
Col Counter(const char* n) {
  return Col{n, -1};
}

jet::Field MakeField(const jet::TableDef& td, const Col& c) {
  if (c.type == -1) {
    jet::Field f = td.CreateField(c.name, jet::kLong);
    f.SetAttributes(jet::kFixedField | jet::kAutoIncrField);
    return f;
  }
  jet::Field f = td.CreateField(c.name, c.type, c.size);
  if (f.IsTextual()) f.SetAllowZeroLength(true);
  if (c.type == jet::kLong) f.SetAttributes(jet::kFixedField);
  f.SetDefaultValue(c.dflt);
  return f;
}

// The text as the runtime converts it to a 16-bit integer; false when it cannot.
bool ToInteger(const std::string& t, int* out) {
  size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  const size_t e = t.find_last_not_of(' ');
  const std::string s = t.substr(b, e - b + 1);
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (*end != '\0' || s.find_first_of("xXnNiI") != std::string::npos) return false;
  const double r = std::nearbyint(d);
  if (r < -32768 || r > 32767) return false;
  *out = static_cast<int>(r);
  return true;
}

enum class Next { kGoOn, kStop };

class Upgrader {
 public:
  Upgrader(std::string& path, DbShell& shell) : path_(path), shell_(shell) {}
  UpgradeResult Run();

 private:
  struct Step {
    int number;
    bool question;
    std::function<Next()> run;
  };
  std::vector<Step> Steps();

  // The failure handler: ignores "already exists", repairs on request, else ends the upgrade.
  Next Handle(const jet::Status& s);
  Next Check(const jet::Status& s) { return s.ok() ? Next::kGoOn : Handle(s); }
  void Fail(const jet::Status& s);
  bool Ask(bool fromSplash);

  Next OpenFile();
  void CloseFile();
  Next OpenVersionRow();
  Next AddColumns(const char* table, std::vector<Col> cols);
  Next CreateTable(const char* name, std::vector<Col> cols);
  jet::Status OneCommit(const std::function<jet::Status()>& loop);
  Next MergeSoftwareTable();
  Next GiveIdentities();
  Next SeedCustomNames();
  Next MakeUnitsActive();
  Next RetypeToMemo();
  Next CompactNow();
  void CompactAtEnd();

  std::string& path_;
  DbShell& shell_;
  std::unique_ptr<jet::Workspace> ws_;
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> versionRs_;
  int version_ = 0;
  std::string storedText_;
  bool compactAtEnd_ = false;
  bool refused_ = false;
  bool compactOnStop_ = false;
};

void Upgrader::Fail(const jet::Status& s) {
  shell_.SplashNotTopMost();
  shell_.Prompt().MsgBox(
      std::to_string(s.Number()) + ":" + s.Description() + "\r\n\r\n" + kUpgradeFailedText,
      ui::kVbCritical, shell_.ProgramTitle());
}

Next Upgrader::Handle(const jet::Status& s) {
  switch (s.Number()) {
    case jet::kTableExists:
    case jet::kDuplicateField:
    case jet::kObjectInCollection:
      return Next::kGoOn;
    case jet::kTableLockedByUser:
      shell_.SplashNotTopMost();
      shell_.Prompt().MsgBox(s.Description(), ui::kVbCritical, shell_.ProgramTitle());
      compactOnStop_ = false;
      return Next::kStop;
    case jet::kUnrecognizedFormat: {
      shell_.SplashNotTopMost();
      const int answer =
          shell_.Prompt().MsgBox(strings::LoadResString(strings::kManager, kRepairQuestion),
                                 ui::kVbYesNo | ui::kVbCritical, shell_.ProgramTitle());
      if (answer != ui::kVbYes) {
        refused_ = true;
        return Next::kStop;
      }
      const bool hadVersionRow = versionRs_ != nullptr;
      CloseFile();
      jet::Status r = CompactDatabaseFile(path_);
      ws_ = std::make_unique<jet::Workspace>();
      if (r.ok()) r = ws_->OpenDatabase(path_, &db_);
      if (r.ok() && hadVersionRow) {
        r = db_->OpenRecordset("SELECT * FROM Version", &versionRs_, jet::kOpenDynaset);
      }
      if (!r.ok()) {
        // The repair itself failed: said once, and nothing more is tried.
        Fail(r);
        compactOnStop_ = false;
        return Next::kStop;
      }
      return Next::kGoOn;
    }
    case jet::kOperationCanceled:
      // The program was asked to end: it stops here, without a box that nobody will answer.
      compactOnStop_ = false;
      return Next::kStop;
    case jet::kCantOpenFile:
    case jet::kInvalidOperation:
      Fail(s);
      compactOnStop_ = false;
      return Next::kStop;
    default:
      // A failure other than an object that exists already leaves the step undone.
      Fail(s);
      compactOnStop_ = compactAtEnd_;
      return Next::kStop;
  }
}

bool Upgrader::Ask(bool fromSplash) {
  if (fromSplash) shell_.SplashNotTopMost();
  return shell_.Prompt().MsgBox(strings::LoadResString(strings::kManager, kUpgradeQuestion),
                                ui::kVbYesNo | ui::kVbQuestion,
                                shell_.ProgramTitle()) == ui::kVbYes;
}

Next Upgrader::OpenFile() {
  db_.reset();
  jet::Status s = ws_->OpenDatabase(path_, &db_);
  return Check(s);
}

void Upgrader::CloseFile() {
  // The upgrade is over, or ended by its own error: a failed close adds nothing to tell.
  if (versionRs_) (void)versionRs_->Close();
  versionRs_.reset();
  if (db_) (void)db_->Close();
  db_.reset();
  if (ws_) ws_->Close();
  ws_.reset();
}

// Opens the version recordset on its first row, the row that holds the version.
Next Upgrader::OpenVersionRow() {
  versionRs_.reset();
  jet::Status s = db_->OpenRecordset("SELECT * FROM Version", &versionRs_, jet::kOpenDynaset);
  if (!s.ok()) {
    versionRs_.reset();
    return Check(s);
  }
  if (!versionRs_->Eof()) return Next::kGoOn;
  // No row: the row "200" is added, and it is the version row from now on.
  s = versionRs_->AddNew();
  if (s.ok()) s = versionRs_->SetValue("DBVersion", jet::Value::Text("200"));
  if (s.ok()) s = versionRs_->Update();
  if (s.ok()) s = versionRs_->SetBookmark(versionRs_->LastModified());
  if (s.ok()) storedText_ = "200";
  return Check(s);
}

Next Upgrader::AddColumns(const char* table, std::vector<Col> cols) {
  jet::TableDef td;
  jet::Status s = db_->GetTableDef(table, &td);
  if (!s.ok()) return Check(s);
  for (const Col& c : cols) {
    if (Check(td.AppendField(MakeField(td, c))) == Next::kStop) return Next::kStop;
  }
  return Next::kGoOn;
}

// The table with all its columns at once, so that a table is never left half made; a table of
// that name that exists is left as it is.
Next Upgrader::CreateTable(const char* name, std::vector<Col> cols) {
  jet::TableDef td = db_->CreateTableDef(name);
  for (const Col& c : cols) {
    if (Check(td.AppendField(MakeField(td, c))) == Next::kStop) return Next::kStop;
  }
  return Check(db_->AppendTableDef(td));
}

// Runs a loop of row writes in one transaction only so that they share one commit instead of
// waiting for the disk at each row: what the loop wrote before a failure is committed as if
// each write had committed on its own. Without a transaction the writes commit one by one.
jet::Status Upgrader::OneCommit(const std::function<jet::Status()>& loop) {
  const bool inTransaction = ws_->BeginTrans().ok();
  jet::Status s = loop();
  if (inTransaction) {
    const jet::Status c = ws_->CommitTrans();
    if (!c.ok()) {
      (void)ws_->Rollback();  // the commit's error is the one reported
      if (s.ok()) s = c;
    }
  }
  return s;
}

// Step 250: the software lists of the legacy table go to the unit with that MAC address.
Next Upgrader::MergeSoftwareTable() {
  std::unique_ptr<jet::Recordset> legacy;
  jet::Status s = db_->OpenRecordset("SELECT * FROM Tabell2", &legacy, jet::kOpenDynaset);
  // A call cut off after the table was merged and deleted finds it gone: nothing to merge.
  if (s.Number() == jet::kNoSuchTable) return Next::kGoOn;
  if (!s.ok()) return Check(s);
  std::unique_ptr<jet::Recordset> units;
  s = db_->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset);
  if (!s.ok()) return Check(s);
  s = OneCommit([&] {
    jet::Status st;
    while (!legacy->Eof()) {
      const std::string mac = legacy->ValueOrNull("Name").ToText();
      if (!units->Eof() || !units->Bof()) st = units->MoveFirst();
      if (st.ok()) st = units->FindFirst("[MAC] = " + jet::QuoteLiteral(mac));
      if (st.ok() && !units->NoMatch()) {
        st = units->Edit();
        if (st.ok()) st = units->SetValue("Software", legacy->ValueOrNull("Software"));
        if (st.ok()) st = units->SetValue("RegSoftware", legacy->ValueOrNull("RegSoftWare"));
        if (st.ok()) st = units->Update();
      }
      if (st.ok()) st = legacy->MoveNext();
      if (!st.ok()) return st;
    }
    return st;
  });
  if (!s.ok()) return Check(s);
  // Closed before the table goes; its deletion reports what stands in the way.
  (void)legacy->Close();
  (void)units->Close();
  return Check(db_->DeleteTableDef("Tabell2"));
}

// Step 274: every unit without an identity gets one; one that has it keeps it.
Next Upgrader::GiveIdentities() {
  std::unique_ptr<jet::Recordset> units;
  jet::Status s = db_->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset);
  if (s.ok()) {
    s = OneCommit([&] {
      jet::Status st;
      while (st.ok() && !units->Eof()) {
        if (units->ValueOrNull("uGUID").ToText().empty()) {
          st = units->Edit();
          if (st.ok()) st = units->SetValue("uGUID", jet::Value::Text(NewGUID()));
          if (st.ok()) st = units->Update();
        }
        if (st.ok()) st = units->MoveNext();
      }
      return st;
    });
  }
  return Check(s);
}

// Step 277: the ten custom value names, each only when its row is missing.
Next Upgrader::SeedCustomNames() {
  std::unique_ptr<jet::Recordset> names;
  jet::Status s = db_->OpenRecordset("SELECT * FROM CustomDef", &names, jet::kOpenDynaset);
  for (int i = 0; s.ok() && i <= 9; ++i) {
    s = names->FindFirst("[ID] = " + std::to_string(i));
    if (!s.ok() || !names->NoMatch()) continue;
    s = names->AddNew();
    if (s.ok()) s = names->SetValue("ID", jet::Value::Long(i));
    if (s.ok()) s = names->SetValue("Value", jet::Value::Text("Custom Value " + std::to_string(i)));
    if (s.ok()) s = names->Update();
  }
  return Check(s);
}

// Step 303: units stored before the column existed are active; a unit made inactive since
// keeps its state.
Next Upgrader::MakeUnitsActive() {
  return Check(db_->Execute("UPDATE Tabell1 SET ActiveState = 1 WHERE ActiveState IS NULL"));
}

Next Upgrader::RetypeToMemo() {
  for (const char* column : {"Nettverkskort", "Printer", "MEM", "HDC"}) {
    if (!ChangeFieldType("Tabell1", column, jet::kMemo, *db_, shell_)) {
      // ChangeFieldType has said why; the version stays below 256.
      compactOnStop_ = compactAtEnd_;
      return Next::kStop;
    }
  }
  return Next::kGoOn;
}

// Compaction needs the file closed by everybody, this upgrade included.
Next Upgrader::CompactNow() {
  CloseFile();
  jet::Status s = CompactDatabaseFile(path_);
  ws_ = std::make_unique<jet::Workspace>();
  if (!s.ok()) {
    Fail(s);
    compactOnStop_ = false;
    return Next::kStop;
  }
  if (OpenFile() == Next::kStop) return Next::kStop;
  return OpenVersionRow();
}

void Upgrader::CompactAtEnd() {
  const jet::Status s = CompactDatabaseFile(path_);
  if (!s.ok()) Fail(s);
}

std::vector<Upgrader::Step> Upgrader::Steps() {
  return {
      {250, true,
       [this] {
         if (AddColumns("tabell1", {Text("UserValue1"), Text("UserValue2"), Text("UserValue3"),
                                    Text("UserValue4"), Text("UserValue5"), Text("UserValue6"),
                                    Text("UserValue7"), Text("UserValue8"), Text("UserValue9"),
                                    Text("UserValue10"), Text("SNMPStat"), Text("UpdateStat"),
                                    Memo("Software"), Memo("RegSoftware"), Counter("ID")}) ==
             Next::kStop) {
           return Next::kStop;
         }
         return MergeSoftwareTable();
       }},
      {251, false,
       [this] {
         return AddColumns("tabell1", {Text("UnitType"), Text("Shares")});
       }},
      {253, false,
       [this] {
         return AddColumns("tabell1", {Text("DiscoveryStat"), Text("MIBDescription"),
                                       Text("MIBContact"), Text("MIBLocation")});
       }},
      {254, false, [this] { return AddColumns("tabell1", {Memo("UserInfo")}); }},
      {256, true, [this] { return RetypeToMemo() == Next::kStop ? Next::kStop : CompactNow(); }},
      {257, false,
       [this] {
         return AddColumns("tabell1", {Long("CPUSpeed"), Long("MemoryTotal")});
       }},
      {258, false, [this] { return AddColumns("tabell1", {Text("WBEMStat")}); }},
      {259, false,
       [this] {
         return AddColumns("tabell1", {Text("AssetTag"), Text("ChassisType")});
       }},
      {260, false, [this] { return AddColumns("tabell1", {Memo("SNMPData")}); }},
      {261, false, [this] { return AddColumns("tabell1", {Text("SNMPCommunity")}); }},
      {262, false,
       [this] {
         return AddColumns(
             "tabell1", {Memo("DiskRaidController"), Memo("DiskRaidVolume"), Memo("DiskRaidDisk")});
       }},
      {263, false, [this] { return AddColumns("tabell1", {Text("MacVendor")}); }},
      {270, false,
       [this] {
         if (AddColumns("tabell1", {Memo("SMBios")}) == Next::kStop) return Next::kStop;
         compactAtEnd_ = true;
         return Next::kGoOn;
       }},
      {272, false,
       [this] {
         return AddColumns("tabell1", {Text("SmartCard"), Text("ImageDevice")});
       }},
      {273, false,
       [this] {
         return CreateTable("Messages", {Counter("ID"), Text("Date"), Text("Level"), Text("Header"),
                                         Memo("Message")});
       }},
      {274, false,
       [this] {
         if (CreateTable("Groups", {Text("Name", 50), Text("gGUID", 50), Text("Description"),
                                    Memo("Info")}) == Next::kStop ||
             AddColumns("tabell1", {Text("uGUID", 50), Text("gGUID", 50)}) == Next::kStop) {
           return Next::kStop;
         }
         return GiveIdentities();
       }},
      {276, false,
       [this] {
         if (AddColumns("tabell1", {Long("SystemStatus", "0")}) == Next::kStop) {
           return Next::kStop;
         }
         return AddColumns("Messages", {Text("uGUID", 50)});
       }},
      {277, false,
       [this] {
         if (CreateTable("CustomDef", {Long("ID"), Text("Value")}) == Next::kStop ||
             SeedCustomNames() == Next::kStop) {
           return Next::kStop;
         }
         return CreateTable("CustomVal",
                            {Text("uGUID", 50), Text("CustomValue0"), Text("CustomValue1"),
                             Text("CustomValue2"), Text("CustomValue3"), Text("CustomValue4"),
                             Text("CustomValue5"), Text("CustomValue6"), Text("CustomValue7"),
                             Text("CustomValue8"), Text("CustomValue9"), Memo("CustomInfo")});
       }},
      {278, false, [this] { return AddColumns("tabell1", {Long("SNMPClient")}); }},
      {279, false, [this] { return AddColumns("tabell1", {Memo("MonitorEDID")}); }},
      {280, false,
       [this] {
         return CreateTable("Reports",
                            {Text("rGUID", 50), Text("DisplayName"), Memo("Parameters")});
       }},
      {300, false, [this] { return AddColumns("Reports", {Text("ReportType")}); }},
      {302, false,
       [this] {
         return CreateTable("License", {Text("lGUID", 50), Text("DisplayName"), Text("Vendor"),
                                        Text("Number"), Text("VendorWeb"), Text("ExpirationDate"),
                                        Memo("LicenseKeys"), Memo("MoreInfo")});
       }},
      {303, false,
       [this] {
         if (AddColumns("tabell1", {Long("ActiveState", "1")}) == Next::kStop) {
           return Next::kStop;
         }
         return MakeUnitsActive();
       }},
      {305, false,
       [this] {
         return CreateTable("ImportRules",
                            {Text("rGUID", 50), Text("gGUID", 50), Text("Name"), Memo("Rule"),
                             Long("OnlyNewUnits", "0"), Long("Order", "0")});
       }},
  };
}

UpgradeResult Upgrader::Run() {
  ws_ = std::make_unique<jet::Workspace>();
  bool stopped = OpenFile() == Next::kStop;

  jet::TableDef existing;
  if (!stopped && !db_->GetTableDef("Version", &existing).ok()) {
    jet::TableDef td = db_->CreateTableDef("Version");
    jet::Field f = td.CreateField("DBVersion", jet::kText, 255);
    f.SetAllowZeroLength(true);
    stopped =
        Check(td.AppendField(f)) == Next::kStop || Check(db_->AppendTableDef(td)) == Next::kStop;
  }
  if (!stopped) stopped = OpenVersionRow() == Next::kStop;
  if (!stopped) {
    const jet::Value v = versionRs_->ValueOrNull("DBVersion");
    // A Null version matches no text, so the version reached is always written over it.
    storedText_ = v.IsNull() ? std::string("\x01") : v.ToText();
    if (!v.IsNull() && storedText_.empty()) {
      // An empty first row counts as 200: a row "200" is added behind it, and the first row,
      // the one read, stays the version row and takes the version reached.
      jet::Bookmark first = -1;
      jet::Status s = versionRs_->GetBookmark(&first);
      if (s.ok()) s = versionRs_->AddNew();
      if (s.ok()) s = versionRs_->SetValue("DBVersion", jet::Value::Text("200"));
      if (s.ok()) s = versionRs_->Update();
      if (s.ok()) s = versionRs_->SetBookmark(first);
      stopped = Check(s) == Next::kStop;
      version_ = 200;
    } else if (!ToInteger(storedText_, &version_)) {
      version_ = 0;
    }
  }

  for (const Step& step : stopped ? std::vector<Step>{} : Steps()) {
    if (version_ >= step.number) continue;
    if (step.question && !Ask(step.number == 250)) {
      CloseFile();
      shell_.EndProgram();
      return UpgradeResult::kRefused;
    }
    if (step.run() == Next::kStop) {
      stopped = true;
      break;
    }
    version_ = step.number;
  }

  if (refused_) {
    CloseFile();
    shell_.EndProgram();
    return UpgradeResult::kRefused;
  }
  if (stopped) {
    // The version stays as stored: the steps of this call run again at the next one.
    CloseFile();
    if (compactOnStop_) CompactAtEnd();
    return UpgradeResult::kStopped;
  }

  const std::string reached = std::to_string(version_);
  if (reached != storedText_) {
    jet::Status s = versionRs_->Edit();
    if (s.ok()) s = versionRs_->SetValue("DBVersion", jet::Value::Text(reached));
    if (s.ok()) s = versionRs_->Update();
    if (!s.ok()) {
      Fail(s);
      CloseFile();
      return UpgradeResult::kStopped;
    }
  }
  CloseFile();
  if (compactAtEnd_) CompactAtEnd();
  return UpgradeResult::kCompleted;
}

}  // namespace

UpgradeResult UpgradeDatabase(std::string& path, DbShell& shell) {
  Upgrader u(path, shell);
  return u.Run();
}

}  // namespace db
