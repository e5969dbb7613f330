#pragma once
// The updater's test world: an installed tree (tree/manager is APPPATH, tree/server,
// tree/common-files), a registry root and a services fake of its own, an Ed25519 key, and the
// served folder of tests/updater/update_server.py on a free loopback port.

#include "platform/fs/FileVersion.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waits.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace updatertest {

namespace fs = std::filesystem;

// One row of an update list.
struct Row {
  std::string folder = "APPPATH";
  std::string name;
  std::string size;     // empty: the served bytes' size
  std::string digest;   // empty: the served bytes' SHA-256; "-" for none
  std::string version;  // field 4
  std::string serverFolder = "/files";
  std::string registerMark;
  std::string description = "fil";
};

std::string RowText(const Row& row, const std::string& bytes);

// Adds the version note to an ELF file, as the build's stamp does.
void StampVersion(const fs::path& file, const fsys::FileVersion& version);

class UpdateSite {
 public:
  UpdateSite();
  ~UpdateSite();

  const fs::path& Root() const { return dir_.path(); }
  fs::path Tree() const { return Root() / "tree"; }
  fs::path AppPath() const { return Tree() / "manager"; }
  fs::path Web() const { return Root() / "web"; }
  fs::path ServicesDir() const { return Root() / "services"; }
  fs::path RegistryDir() const { return Root() / "registry"; }
  const std::string& PublicKeyPem() const { return publicKey_; }

  // Serves bytes at /update<serverFolder>/<name> and gives the list row for them.
  std::string ServeRow(const Row& row, const std::string& bytes);

  // Signs the list text with the site's key (or `otherKey`), ending it with the signature.
  std::string Sign(const std::string& list, bool otherKey = false) const;
  // Publishes the reply of a product's list.
  void PublishList(const std::string& reply, const std::string& code = "ltx30");
  void PublishRows(const std::vector<std::string>& rows, const std::string& code = "ltx30");

  // {"path": {"status": 404}} style faults, as JSON text.
  void SetFaults(const std::string& json);

  void StartServer();
  void KillServer();
  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Requests() const;

  // Machine settings (UpdateHost, UpdatePublicKey) in the site's registry root.
  void WriteSettings(const std::string& host);
  void WriteUserValue(const std::string& name, const std::string& value, std::uint32_t type);

  // The state of one of the suite's services in the fake (0 removes it).
  void SetService(const std::string& unit, int state);
  std::vector<std::string> ServiceLog() const;

  // Copies a built program (the updater, the stub) into the tree under a name.
  void Install(const fs::path& program, const fs::path& as) const;

  // Runs the copied updater with the arguments and the site's environment; its exit code, the
  // view's lines and its peak resident memory in KiB. A run that outlives a minute is killed and
  // answers 124.
  int RunUpdater(const std::vector<std::string>& args, std::vector<std::string>* view = nullptr,
                 const std::map<std::string, std::string>& env = {}, long* peakKb = nullptr);

 private:
  testsupport::TempDir dir_;
  std::string publicKey_;
  pid_t server_ = -1;
  int port_ = 0;
};

// The lines of a stub's log beside its program.
std::vector<std::string> StubLog(const fs::path& program);

// Starts a stub (or any program) and waits (up to 10 s) for its "ready" line when it writes one.
pid_t StartAndWait(const fs::path& program, const std::vector<std::string>& args);

// Waits (up to `seconds`) for a stub's log to hold the line: programs are started without
// waiting for them.
bool StubLogged(const fs::path& program, const std::string& line, int seconds = 10);

using testsupport::EndedWithin;

// Waits (up to `seconds`) until no process except `keep` runs a program of the folder: what the
// updater started from there has then written all it will. The test's own process namespace
// holds only what the test started.
bool FolderProgramsEnded(const fs::path& folder, int seconds, const std::vector<pid_t>& keep = {});

bool Contains(const std::vector<std::string>& lines, const std::string& line);

// The lines of a text file; none when it is missing.
std::vector<std::string> ReadLines(const fs::path& file);

}  // namespace updatertest
