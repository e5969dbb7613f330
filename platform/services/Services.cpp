#include "platform/services/Services.h"

#include "platform/fs/Files.h"
#include "platform/process/Spawn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace svc {

namespace {

namespace fs = std::filesystem;

// A unit name goes to systemctl as one argument; these are the only characters unit names use.
bool ValidUnit(const std::string& unit) {
  if (unit.empty() || unit.size() > 255 || unit[0] == '-' || unit[0] == '.') return false;
  for (char c : unit)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
          c == '@' || c == ':' || c == '\\'))
      return false;
  return true;
}

fs::path FakeDir() {
  const char* dir = std::getenv("ZENVOLTA_SERVICES_DIR");
  return dir && *dir ? fs::path(dir) : fs::path();
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A state of 3 may carry the time (ms since 1970) at which the unit has stopped.
int FakeState(const fs::path& dir, const std::string& unit) {
  std::ifstream in(dir / (unit + ".state"));
  int state = 0;
  if (!(in >> state) || state < 1 || state > 7) return kUnknown;
  std::int64_t stoppedAt = 0;
  if (state == kStopPending && (in >> stoppedAt) && NowMs() >= stoppedAt) return kStopped;
  return state;
}

// False when the new state could not be stored: the request is then refused, as a service
// manager that cannot act refuses it.
bool FakeSet(const fs::path& dir, const std::string& unit, int state, const char* verb,
             const std::string& more = {}) {
  if (fsys::WriteFileAtomic(dir / (unit + ".state"), std::to_string(state) + more + "\n") != 0)
    return false;
  const int fd = fsys::OpenForWrite(dir / "services.log", fsys::WriteMode::kAppend);
  if (fd < 0) return true;  // the request was carried out; only its log line is missing
  const std::string line = std::string(verb) + " " + unit + "\n";
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
  return true;
}

// Runs systemctl with the arguments; its exit code (-1 when it could not run) and output.
int Systemctl(const std::vector<std::string>& args, std::string* output) {
  const int rc = proc::RunCapture("/usr/bin/systemctl", args, output);
  return rc == -1 ? proc::RunCapture("/bin/systemctl", args, output) : rc;
}

int SystemdState(const std::string& unit) {
  std::string out;
  if (Systemctl({"show", "--property=LoadState,ActiveState", "--", unit}, &out) != 0)
    return kUnknown;
  if (out.find("LoadState=loaded") == std::string::npos) return kUnknown;
  auto has = [&out](const char* s) { return out.find(s) != std::string::npos; };
  if (has("ActiveState=active\n") || has("ActiveState=reloading\n")) return kRunning;
  if (has("ActiveState=activating\n")) return kStartPending;
  if (has("ActiveState=deactivating\n")) return kStopPending;
  if (has("ActiveState=inactive\n") || has("ActiveState=failed\n")) return kStopped;
  return kUnknown;
}

}  // namespace

int QueryState(const std::string& unit) {
  if (!ValidUnit(unit)) return kUnknown;
  const fs::path fake = FakeDir();
  return fake.empty() ? SystemdState(unit) : FakeState(fake, unit);
}

bool Start(const std::string& unit) {
  const int state = QueryState(unit);
  // As the service manager: no start while the service still runs or stops.
  if (state == kUnknown || state == kRunning || state == kStartPending || state == kStopPending)
    return false;
  const fs::path fake = FakeDir();
  if (!fake.empty()) {
    std::ifstream in(fake / (unit + ".starts"));
    int next = kRunning;
    if (!(in >> next) || next < 1 || next > 7) next = kRunning;
    return FakeSet(fake, unit, next, "start");
  }
  return Systemctl({"start", "--no-block", "--", unit}, nullptr) == 0;
}

int Stop(const std::string& unit) {
  const int state = QueryState(unit);
  if (state == kUnknown || state == kStopped) return kUnknown;
  const fs::path fake = FakeDir();
  if (!fake.empty()) {
    // The fake answers as the service manager does: stop pending.
    std::ifstream in(fake / (unit + ".stops"));
    std::int64_t delayMs = 0;
    const bool stored =
        in >> delayMs && delayMs > 0
            ? FakeSet(fake, unit, kStopPending, "stop", " " + std::to_string(NowMs() + delayMs))
            : FakeSet(fake, unit, kStopped, "stop");
    return stored ? kStopPending : kUnknown;
  }
  return Systemctl({"stop", "--no-block", "--", unit}, nullptr) == 0 ? kStopPending : kUnknown;
}

}  // namespace svc
