#pragma once
// The manager's import of one DAT file into its open database (the global recordsets of
// db::Db()), as the DAT import window runs it once per file. Failures go to manager.err; the
// 51st failure of one opening of the window shows string 804 and ends the manager.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "common/import/UnitImport.h"
#include "common/import/UnitIndex.h"

namespace db {
class DbShell;
}

namespace manager {

class DatImport {
 public:
  // The shell asks the many-errors question and ends the program; programFolder holds
  // manager.err and MacVendor.mdb.
  DatImport(db::DbShell& shell, std::filesystem::path programFolder);

  // The window's failure counter, set to 0 when the window loads.
  std::int16_t ImportErrorCount = 0;

  void TXTLagre(const std::string& path);

  // The import window's run over its folder: every DAT file listed, pass after pass, so that
  // files that arrive meanwhile are taken too; a pass is stored in batches. A file kept in this
  // opening (damaged, or its row not stored) is not tried again in it, and no file is handed
  // over twice in one run, so the passes end once no new file comes.
  void AutoImport(const std::filesystem::path& folder);

  // True once the many-errors message ended the program (the shell was told to end it).
  bool Ended() const { return ended_; }

 private:
  void Failure(int number, const std::string& description);
  bool Ready();
  import::ImportHooks Hooks();
  void Done(const import::ImportResult& r);

  db::DbShell& shell_;
  std::filesystem::path folder_;
  import::UnitIndex index_;
  std::set<std::filesystem::path> kept_;  // files left in the folder by this opening
  bool ended_ = false;
};

}  // namespace manager
