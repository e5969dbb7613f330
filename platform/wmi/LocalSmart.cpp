// Failure prediction of the local disks from smartctl's health verdict. smartctl runs without
// a shell, with a fixed argument list and a bounded wait, and only as root (the disks' devices
// are root's); other runs list no instances.

#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/process/Spawn.h"
#include "platform/sysinfo/SysRoot.h"
#include "platform/wmi/LocalClasses.h"
#include "platform/wmi/LocalSmart.h"

namespace wmi::local {
namespace {

constexpr int kSmartWaitMs = 10000;

// smartctl's output for one device; false when it could not be run or did not end in time.
bool RunSmartctl(const std::string& device, std::string* out) {
  proc::CaptureOptions options;
  options.wait = std::chrono::milliseconds(kSmartWaitMs);
  options.stderrToNull = true;
  return proc::RunCapture("/usr/sbin/smartctl", {"-H", device}, out, options) != -1;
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
