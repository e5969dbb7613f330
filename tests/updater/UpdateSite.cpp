/*
 * Builds a throwaway installation, signing keys and a local web server for the updater tests, then
 * runs the copied updater against them as a separate process. The constructor must come first,
 * since it makes the folders and the keys that signing uses. A test then signs and publishes a
 * list, starts the server, writes the settings with the resulting host and runs the updater. The
 * two sides share only files under the site's root: the served folder, the registry root, the
 * service states and the logs. The waiting helpers at the end poll those logs and the process
 * list.
 */
#include "tests/updater/UpdateSite.h"

#include "common/registry/Registry.h"
#include "platform/crypto/Signature.h"
#include "platform/process/ProcessTable.h"
#include "platform/process/Spawn.h"
#include "platform/registry/Registry.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace updatertest {

// A missing file leaves the stream failed, so the loop never runs and the result is empty. A last
// line without a newline still counts.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

namespace {

// Single quotes keep spaces and $ literal in the shell, but a quote character inside the text
// would end the quoting, so no path or value passed here may contain one.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace

// Joins eight fields with seven "#" marks. With 1000 bytes and an empty size the third field is
// "1000"; a size or digest set in the row wins over the bytes, which lets a test state a wrong
// one.
std::string RowText(const Row& row, const std::string& bytes) {
  const std::string size = row.size.empty() ? std::to_string(bytes.size()) : row.size;
  const std::string digest = row.digest.empty()  ? crypto::Sha256Hex(bytes)
                             : row.digest == "-" ? ""
                                                 : row.digest;
  return row.folder + "#" + row.name + "#" + size + "#" + digest + "#" + row.version + "#" +
         row.serverFolder + "#" + row.registerMark + "#" + row.description;
}

void StampVersion(const fs::path& file, const fsys::FileVersion& version) {
  const fs::path note = file.string() + ".vnote";
  testsupport::WriteFile(note, fsys::VersionNoteBytes(version));
  int status = 0;
  // The section is removed before it is added, so stamping the same file twice replaces the
  // version instead of clashing with the first one.
  testsupport::RunCommand(
      "objcopy --remove-section=.note.zenvolta.version "
      "--add-section=.note.zenvolta.version=" +
          Quote(note) + " " + Quote(file) + " 2>&1",
      &status);
  fs::remove(note);
  ASSERT_EQ(status, 0);
}

UpdateSite::UpdateSite() {
  for (const fs::path& p : {AppPath(), Tree() / "server", Tree() / "common-files" / "Zenvolta",
                            Web() / "lists", ServicesDir(), RegistryDir()})
    fs::create_directories(p);
  int status = 0;
  // The && chain stops at the first failing command, so status covers all three. key.pem signs
  // good lists, pub.pem is its public half, and other.pem is an unrelated key for signatures that
  // must not verify.
  testsupport::RunCommand("cd " + Quote(Root()) +
                              " && openssl genpkey -algorithm ed25519 -out key.pem"
                              " && openssl pkey -in key.pem -pubout -out pub.pem"
                              " && openssl genpkey -algorithm ed25519 -out other.pem 2>&1",
                          &status);
  EXPECT_EQ(status, 0);
  publicKey_ = testsupport::ReadFile(Root() / "pub.pem");
}

UpdateSite::~UpdateSite() {
  KillServer();
}

std::string UpdateSite::ServeRow(const Row& row, const std::string& bytes) {
  // Leading slashes are stripped because joining an absolute path would discard Web(): "/files"
  // and "x.dll" give update/files/x.dll. The server folder needs at least one character that is
  // not a slash, or substr throws.
  const fs::path file = Web() / "update" /
                        row.serverFolder.substr(row.serverFolder.find_first_not_of('/')) / row.name;
  fs::create_directories(file.parent_path());
  testsupport::WriteFile(file, bytes);
  return RowText(row, bytes);
}

std::string UpdateSite::Sign(const std::string& list, bool otherKey) const {
  const fs::path body = Root() / "body.bin";
  testsupport::WriteFile(body, list);
  int status = 0;
  // Ed25519 signs the message itself rather than a digest made beforehand, hence -rawin. The -A
  // option keeps the base64 on one line. The signature covers exactly the list text, not the
  // "SIG#ED25519#" mark appended after it.
  const std::string b64 = testsupport::RunCommand(
      "cd " + Quote(Root()) + " && openssl pkeyutl -sign -rawin -inkey " +
          (otherKey ? "other.pem" : "key.pem") + " -in body.bin -out sig.bin" +
          " && openssl base64 -A -in sig.bin",
      &status);
  EXPECT_EQ(status, 0);
  return list + "SIG#ED25519#" + b64;
}

// The reply is written as given, so a test can publish an unsigned or damaged list here.
void UpdateSite::PublishList(const std::string& reply, const std::string& code) {
  testsupport::WriteFile(Web() / "lists" / code, reply);
}

void UpdateSite::PublishRows(const std::vector<std::string>& rows, const std::string& code) {
  std::string list;
  for (const std::string& r : rows) list += r + "<BR>";
  PublishList(Sign(list), code);
}

void UpdateSite::SetFaults(const std::string& json) {
  testsupport::WriteFile(Web() / "faults.json", json);
}

void UpdateSite::StartServer() {
  const fs::path portFile = Root() / "port";
  // The port file is the sign that the server is up, so one left by an earlier start must go first
  // or the wait below would end at once with the old port.
  fs::remove(portFile);
  const fs::path script = testsupport::SourceDir() / "tests/updater/update_server.py";
  const proc::SpawnResult r =
      proc::Spawn("/usr/bin/python3", {script.string(), Web().string(), portFile.string()});
  ASSERT_GT(r.pid, 0);
  // Stored before the checks that can return early, so that the destructor still ends a server
  // that never reported its port.
  server_ = r.pid;
  // 3000 rounds of 10 ms allow about 30 seconds.
  for (int i = 0; i < 3000 && !fs::exists(portFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(portFile)) << "the update server did not start";
  port_ = std::stoi(testsupport::ReadFile(portFile));
}

void UpdateSite::KillServer() {
  // The guard also matters for kill itself, where a pid of -1 would signal every process the user
  // may signal. Resetting server_ below makes a second call harmless; port_ stays, so Host() still
  // names the address of the ended server.
  if (server_ <= 0) return;
  ::kill(server_, SIGKILL);
  int status = 0;
  ::waitpid(server_, &status, 0);
  server_ = -1;
}

std::vector<std::string> UpdateSite::Requests() const {
  return ReadLines(Web() / "requests.log");
}

void UpdateSite::WriteSettings(const std::string& host) {
  // The variable must point at the site's registry root for the whole sequence, including the
  // closing call at the end, which runs before env leaves scope.
  testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", RegistryDir().c_str());
  reg::CloseRegistry();
  EXPECT_EQ(registry::CreateRegKey("Software\\Zenvolta\\Updalink", reg::kHkeyLocalMachine), 0);
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Zenvolta\\Updalink",
                                  "UpdateHost", host, 1),
            0);
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Zenvolta\\Updalink",
                                  "UpdatePublicKey", publicKey_, 1),
            0);
  reg::CloseRegistry();
}

void UpdateSite::WriteUserValue(const std::string& name, const std::string& value,
                                std::uint32_t type) {
  testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", RegistryDir().c_str());
  reg::CloseRegistry();
  EXPECT_EQ(registry::CreateRegKey("Software\\Zenvolta\\Updalink", reg::kHkeyCurrentUser), 0);
  registry::RegVariant v = value;
  // Type 4 is stored as a number, so the text "1500" becomes the integer 1500; with any other type
  // the text itself is stored.
  if (type == 4) v = static_cast<std::int32_t>(std::stol(value));
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", name, v, type),
      0);
  reg::CloseRegistry();
}

void UpdateSite::SetService(const std::string& unit, int state) {
  const fs::path file = ServicesDir() / (unit + ".state");
  if (state == 0)
    fs::remove(file);
  else
    testsupport::WriteFile(file, std::to_string(state) + "\n");
}

std::vector<std::string> UpdateSite::ServiceLog() const {
  return ReadLines(ServicesDir() / "services.log");
}

void UpdateSite::Install(const fs::path& program, const fs::path& as) const {
  const fs::path to = as.is_absolute() ? as : AppPath() / as;
  fs::copy_file(program, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms(0755));
}

int UpdateSite::RunUpdater(const std::vector<std::string>& args, std::vector<std::string>* view,
                           const std::map<std::string, std::string>& env, long* peakKb) {
  const fs::path log = Root() / "view.log";
  // Old output is removed so that a run that writes none reads back as empty, not as the previous
  // run's lines.
  fs::remove(log);
  const fs::path peak = Root() / "peak.txt";
  fs::remove(peak);
  // GNU time gives the peak memory of the updater alone (not of the test's forked image), run
  // in a PID namespace of its own so that no program of the product's names elsewhere on the
  // machine stops the run.
  std::string command = "cd / && ";
  if (peakKb) {
    // A new PID namespace applies only to children, hence --fork, and --mount-proc makes /proc
    // show that namespace.
    command += "unshare --pid --fork --mount-proc /usr/bin/time -f %M -o " + Quote(peak) + " ";
  }
  command += "env -u CommonProgramFiles -u http_proxy -u HTTP_PROXY";
  std::map<std::string, std::string> all = {
      {"ZENVOLTA_REGISTRY_DIR", RegistryDir().string()},
      {"ZENVOLTA_SERVICES_DIR", ServicesDir().string()},
      {"ZENVOLTA_VIEW_LOG", log.string()},
      {"ZENVOLTA_UPDATER_START_PAUSE_MS", "0"},
      {"ZENVOLTA_UPDATER_CONNECT_TIMEOUT_MS", "3000"},
      {"ZENVOLTA_UPDATER_IDLE_TIMEOUT_MS", "1500"},
      {"ZENVOLTA_UPDATER_END_GRACE_MS", "1000"},
  };
  // The caller's entries overwrite the defaults of the same name, so a test can change a single
  // timeout.
  for (const auto& [k, v] : env) all[k] = v;
  for (const auto& [k, v] : all) command += " " + k + "=" + Quote(v);
  // Sends TERM after 60 seconds, and KILL 5 seconds later if the program is still there.
  command += " timeout -k 5 60 " + Quote(AppPath() / "Updalink");
  for (const std::string& a : args) command += " " + Quote(a);
  int status = 0;
  testsupport::RunCommand(command + " > /dev/null 2>&1", &status);
  if (view) *view = ReadLines(log);
  if (peakKb) {
    // GNU time writes a message line before the figure when the program exits with a failure, so
    // the figure is the last line.
    const std::vector<std::string> lines = ReadLines(peak);
    *peakKb = lines.empty() ? -1 : std::stol(lines.back());
  }
  return status;
}

std::vector<std::string> StubLog(const fs::path& program) {
  return ReadLines(program.string() + ".log");
}

pid_t StartAndWait(const fs::path& program, const std::vector<std::string>& args) {
  const proc::SpawnResult r = proc::Spawn(program, args);
  if (r.pid <= 0) return -1;
  // The result is ignored on purpose of the contract: a program that logs no "ready" line costs
  // the full wait, and its pid is still returned.
  StubLogged(program, "ready");
  return r.pid;
}

bool StubLogged(const fs::path& program, const std::string& line, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The log is checked before the deadline, so even a wait of 0 seconds looks once. Each round
  // rereads the whole log, including lines from earlier starts.
  for (;;) {
    if (Contains(StubLog(program), line)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool FolderProgramsEnded(const fs::path& folder, int seconds, const std::vector<pid_t>& keep) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    bool running = false;
    // The list is taken anew each round, so programs started during the wait count too. Only
    // programs directly in the folder match, not those in its subfolders.
    for (const proc::ProcessEntry& e : proc::ListProcesses()) {
      if (std::find(keep.begin(), keep.end(), e.pid) != keep.end()) continue;
      // An ended process not yet reaped has no program any more.
      if (e.program.parent_path() == folder && proc::ProcessAlive(e.pid)) running = true;
    }
    if (!running) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Compares whole lines: "ready" does not match "ready 1".
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace updatertest
