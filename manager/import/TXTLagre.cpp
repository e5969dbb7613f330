#include "manager/import/TXTLagre.h"

#include "common/dat/DatFile.h"
#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/import/UnitImport.h"
#include "common/macvendor/GetMac.h"
#include "common/rules/ImportRules.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/ui/Prompt.h"
#include "manager/errorlog/ErrorLog.h"
#include "platform/fs/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace manager {
namespace {

constexpr int kMaxLoggedFailures = 50;

std::string NowText() {
  return text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                          strings::CurrentLocale(strings::kManager));
}

}  // namespace

DatImport::DatImport(db::DbShell& shell, std::filesystem::path programFolder)
    : shell_(shell), folder_(std::move(programFolder)) {}

void DatImport::Failure(int number, const std::string& description) {
  if (ended_) return;
  ++ImportErrorCount;
  if (ImportErrorCount > kMaxLoggedFailures) {
    const std::string text =
        strings::LoadResString(strings::kManager, 804) + (folder_ / kErrorLogFile).string();
    shell_.Prompt().MsgBox(text, ui::kVbCritical, shell_.ProgramTitle());
    ended_ = true;
    shell_.EndProgram();
    return;
  }
  WriteErrorLogIn(folder_, NowText() + " Import-error: ", static_cast<std::int16_t>(number),
                  description);
}

import::ImportHooks DatImport::Hooks() {
  db::DbState& s = db::Db();
  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthManager;
  hooks.failure = [this](int number, const std::string& description) {
    Failure(number, description);
  };
  hooks.vendorOf = [this](const std::string& mac) {
    return macvendor::LookupMacVendorIn(folder_, mac);
  };
  hooks.applyRules = [&s](const jet::Recordset& units, bool newUnit) {
    return rules::ApplyImportRules(*s.DB, s.rsImportRules, units, newUnit);
  };
  hooks.doEvents = [this] { shell_.DoEvents(); };
  hooks.database = s.DB.get();
  return hooks;
}

bool DatImport::Ready() {
  db::DbState& s = db::Db();
  if (ended_ || !s.DB || !s.rsUnits || !s.rsMessages) return false;
  // The window's recordsets are searched through an index made once per opening. It is
  // made from a fresh read and says which state of the file it stands for, so that the first
  // batch need not read the units again. An index that cannot be built stays unbuilt: the
  // finds then search the recordset.
  if (!index_.Built()) {
    const std::int64_t version = s.DB->ChangeCounter();
    if (s.rsUnits->Requery().ok() && index_.Build(*s.rsUnits).ok()) index_.SetVersion(version);
  }
  return true;
}

void DatImport::Done(const import::ImportResult& r) {
  if (r.outcome != import::ImportOutcome::kKept) return;
  kept_.insert(r.dat);
  Failure(r.number, "File kept: " + r.file.string() + ": " + r.description);
}

void DatImport::TXTLagre(const std::string& path) {
  if (!Ready()) return;
  db::DbState& s = db::Db();
  const import::ImportHooks hooks = Hooks();
  Done(import::ImportUnitFile(path, *s.rsUnits, *s.rsMessages, &index_, hooks));
}

void DatImport::AutoImport(const std::filesystem::path& folder) {
  // A file stays in the folder when its deletion fails too; each is handed over once a run, so
  // such a file cannot keep the passes going.
  std::set<std::filesystem::path> handed;
  for (;;) {
    std::vector<std::filesystem::path> pass;
    for (const std::filesystem::path& p : fsys::FindAllNoCase(folder, "*.DAT")) {
      if (!kept_.contains(p) && handed.insert(p).second) pass.push_back(p);
    }
    if (pass.empty() || !Ready()) return;
    db::DbState& s = db::Db();
    const import::ImportHooks hooks = Hooks();
    import::ImportBatch batch(*s.rsUnits, *s.rsMessages, &index_, hooks,
                              [this](const import::ImportResult& r) { Done(r); });
    for (const std::filesystem::path& p : pass) {
      if (ended_) break;
      batch.Add(p);
    }
  }
}

}  // namespace manager
