/*
 * Answers registry lookups with the facts gathered in SystemFacts, through one provider each for
 * the computer name, the processors and the print queues. SubKeys lists names for the empty path,
 * the mount point itself, and Values resolves a path to one of those names; other paths give empty
 * lists. The providers hold no state, so a key listed by SubKeys can be gone by the time Values is
 * asked for it. MountSystemRegistry attaches them at their fixed keys and then has the device
 * views mounted.
 */
#include "platform/sysinfo/SystemRegistry.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/text/Cp1252.h"
#include "platform/sysinfo/DeviceRegistry.h"
#include "platform/sysinfo/SystemFacts.h"

namespace sysinfo {

namespace {

using Value = reg::RegistryProvider::Value;

// A text value as the registry stores it: the 8-bit text and its terminating NUL.
Value Text(std::string name, const std::string& utf8) {
  // The NUL is added as a string of length one, since appending the literal "\0" would add
  // nothing.
  return {std::move(name), reg::kRegSz, text::Utf8ToCp1252(utf8) + std::string(1, '\0')};
}

// The bytes are stored lowest first whatever the host's own order: 2400 is 0x960 and becomes 60 09
// 00 00.
Value Dword(std::string name, std::uint32_t v) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i)
    data[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return {std::move(name), reg::kRegDword, data};
}

// Whether a provider path names a subkey (compared without regard to case, as the layer does).
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      // Only A to Z are folded, so the bytes of an accented UTF-8 letter have to match exactly.
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class ComputerName : public reg::RegistryProvider {
 public:
  std::vector<std::string> SubKeys(std::string_view path) const override {
    if (path.empty()) return {"ActiveComputerName", "ComputerName"};
    return {};
  }
  std::vector<Value> Values(std::string_view path) const override {
    if (SameName(path, "ComputerName") || SameName(path, "ActiveComputerName")) {
      const std::string name = HostName();
      // Without a host name the key has no value at all, not an empty text.
      if (!name.empty()) return {Text("ComputerName", name)};
    }
    return {};
  }
};

class CentralProcessor : public reg::RegistryProvider {
 public:
  std::vector<std::string> SubKeys(std::string_view path) const override {
    std::vector<std::string> keys;
    if (!path.empty()) return keys;
    const std::size_t n = Processors().size();
    for (std::size_t i = 0; i < n; ++i) keys.push_back(std::to_string(i));
    return keys;
  }
  std::vector<Value> Values(std::string_view path) const override {
    const auto cpus = Processors();
    for (std::size_t i = 0; i < cpus.size(); ++i) {
      // The index is compared as decimal text, so "1" finds the second processor and "01" finds
      // none.
      if (path != std::to_string(i)) continue;
      std::vector<Value> values;
      // An unknown speed or name is left out, so a reader sees a missing value and not a 0 or an
      // empty text.
      if (cpus[i].mhz != 0) values.push_back(Dword("~MHz", cpus[i].mhz));
      if (!cpus[i].name.empty()) values.push_back(Text("ProcessorNameString", cpus[i].name));
      return values;
    }
    return {};
  }
};

class PrintQueues : public reg::RegistryProvider {
 public:
  std::vector<std::string> SubKeys(std::string_view path) const override {
    std::vector<std::string> keys;
    std::vector<PrinterInfo> printers;
    // A file that cannot be read looks the same as a system without queues.
    if (!path.empty() || !Printers(&printers)) return keys;
    for (const auto& p : printers) {
      // A name the registry cannot hold as one key part is left out.
      if (!p.name.empty() && p.name.find('\\') == std::string::npos) keys.push_back(p.name);
    }
    return keys;
  }
  std::vector<Value> Values(std::string_view path) const override {
    std::vector<PrinterInfo> printers;
    if (path.empty() || !Printers(&printers)) return {};
    for (const auto& p : printers) {
      // A queue without a driver is still listed by SubKeys but has no values here.
      if (SameName(p.name, path) && !p.driver.empty()) return {Text("Printer Driver", p.driver)};
    }
    return {};
  }
};

}  // namespace

std::shared_ptr<reg::RegistryProvider> ComputerNameProvider() {
  return std::make_shared<ComputerName>();
}
std::shared_ptr<reg::RegistryProvider> CentralProcessorProvider() {
  return std::make_shared<CentralProcessor>();
}
std::shared_ptr<reg::RegistryProvider> PrintersProvider() {
  return std::make_shared<PrintQueues>();
}

// The first failure ends the sequence with its status; views mounted before it stay mounted.
long MountSystemRegistry() {
  long st = reg::MountProvider(kComputerNameKey, ComputerNameProvider());
  if (st != reg::kErrorSuccess) return st;
  st = reg::MountProvider(kCentralProcessorKey, CentralProcessorProvider());
  if (st != reg::kErrorSuccess) return st;
  st = reg::MountProvider(kPrintersKey, PrintersProvider());
  if (st != reg::kErrorSuccess) return st;
  return MountDeviceRegistry();
}

}  // namespace sysinfo
