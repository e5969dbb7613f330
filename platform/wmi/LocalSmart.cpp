// Failure prediction of the local disks from smartctl's health verdict. smartctl runs without
// a shell, with a fixed argument list and a bounded wait, and only as root (the disks' devices
// are root's); other runs list no instances.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/sysinfo/SysRoot.h"
#include "platform/wmi/LocalClasses.h"
#include "platform/wmi/LocalSmart.h"

extern char** environ;

namespace wmi::local {
namespace {

constexpr int kSmartWaitMs = 10000;

// smartctl's output for one device; false when it could not be run or did not end in time.
bool RunSmartctl(const std::string& device, std::string* out) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "/usr/sbin/smartctl";
  std::string arg1 = "-H";
  std::string dev = device;
  char* argv[] = {program.data(), arg1.data(), dev.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSmartWaitMs);
  char buf[4096];
  bool done = false;
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) {
      done = true;
    } else if (out->size() < (1 << 20)) {
      out->append(buf, static_cast<std::size_t>(n));
    }
  }
  close(pipeFds[0]);
  if (!done) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return done;
}

}  // namespace

bool ParseSmartHealth(const std::string& output, bool* predictFailure) {
  for (const char* marker : {"self-assessment test result:", "SMART Health Status:"}) {
    std::size_t p = output.find(marker);
    if (p == std::string::npos) continue;
    const std::string verdict = sysinfo::FirstLineText(output.substr(p + std::strlen(marker)));
    *predictFailure = !(verdict == "PASSED" || verdict == "OK");
    return !verdict.empty();
  }
  return false;
}

void FailurePredictStatus(std::vector<Object>* out) {
  if (!sysinfo::AtRealRoot() || geteuid() != 0) return;
  for (const std::string& name : sysinfo::ListSysDir("sys/block")) {
    if (name.rfind("sd", 0) != 0 && name.rfind("nvme", 0) != 0 && name.rfind("hd", 0) != 0) {
      continue;
    }
    std::string text;
    bool failing = false;
    if (!RunSmartctl("/dev/" + name, &text) || !ParseSmartHealth(text, &failing)) continue;
    Object o("MSStorageDriver_FailurePredictStatus");
    o.Set("Active", Value::Boolean(true), CimType::kBoolean);
    o.Set("InstanceName", "SCSI\\Disk\\" + name + "_0", CimType::kString, true);
    o.Set("PredictFailure", Value::Boolean(failing), CimType::kBoolean);
    o.Set("Reason", Value::Integer(0), CimType::kUint32);
    out->push_back(std::move(o));
  }
}

}  // namespace wmi::local
