#pragma once
// A test agent: the system's snmpd started on a free loopback port (or inside a network
// namespace) with a configuration of our own, stopped again by the destructor.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace snmptest {

struct SnmpdConfig {
  std::string community = "lt-test";
  std::string sysName = "lt-test-host";
  std::string sysLocation = "Test rack 7";
  std::string sysContact = "ops@example.test";
  std::string sysObjectId = ".1.3.6.1.4.1.8072.3.2.10";
  std::string address = "127.0.0.1";   // listen address; the source of requests it accepts
  std::uint16_t port = 0;              // 0: a free port of the loopback
  std::string netns;                   // run inside this network namespace
  std::string extraConfig;             // further configuration lines (override lines, ...)
  std::vector<std::string> extraArgs;  // further arguments ("-I", "override", ...)
};

class SnmpdPeer {
 public:
  SnmpdPeer(const std::filesystem::path& dir, SnmpdConfig config);
  ~SnmpdPeer();
  SnmpdPeer(const SnmpdPeer&) = delete;
  SnmpdPeer& operator=(const SnmpdPeer&) = delete;

  // Starts it and waits (a few seconds at most) until it answers; false with a reason.
  bool Start(std::string* error);
  void Stop();
  std::uint16_t port() const { return config_.port; }
  const SnmpdConfig& config() const { return config_; }
  // "udp:address:port" for the reference clients.
  std::string Target() const;

 private:
  std::filesystem::path dir_;
  SnmpdConfig config_;
  pid_t pid_ = -1;
};

// For a test program whose control library reads the request settings from the environment:
// starts a peer and exports its port and the wait; null (nothing exported) when it cannot run.
SnmpdPeer* StartLibraryPeer(const std::filesystem::path& dir, SnmpdConfig config, int waitMs);

// One library peer for a whole test suite (Start in SetUpTestSuite, Stop in
// TearDownTestSuite), in a folder of its own. With ownRegistry the registry root moves into
// that folder too, so that a control library registered by the tests stays there.
class SuitePeer {
 public:
  void Start(const std::string& community, bool ownRegistry);
  void Stop();
  SnmpdPeer* operator->() const { return peer_.get(); }
  explicit operator bool() const { return peer_ != nullptr; }

 private:
  std::unique_ptr<testsupport::TempDir> dir_;
  std::unique_ptr<SnmpdPeer> peer_;
};

// A UDP port of 127.0.0.1 that was free a moment ago.
std::uint16_t FreeUdpPort();

// True when a program is on the PATH.
bool HaveProgram(const std::string& name);

// Runs a reference client (snmpget, snmpwalk) quietly: no MIB files, persistent files in dir.
std::string RunClient(const std::filesystem::path& dir, const std::string& args, int* status);

}  // namespace snmptest
