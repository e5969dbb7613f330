/*
 * Runs the system's snmpd as a child process for tests, and the reference clients as shell
 * commands. Start settles the port, writes the configuration, forks and then polls until the agent
 * is up; Stop, also called by the destructor, ends and reaps the child. pid_ links the two: it is
 * positive while there is a child to reap and -1 otherwise. The library and suite helpers at the
 * end wrap such a peer and pass its port on through the environment, so they must run before the
 * settings are read from there.
 */
#include "tests/snmpbrowser/SnmpdPeer.h"

#include "snmpbrowser/SnmpSettings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "common/net/wsockbas.h"
#include "common/snmp/SnmpMessage.h"
#include "tests/support/TestSupport.h"

namespace snmptest {

// Binding to port 0 makes the system choose a port, which is read back from the socket. The socket
// is closed again so that snmpd can bind the same number.
std::uint16_t FreeUdpPort() {
  net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
  EXPECT_EQ(net::Bind(s, net::InetAddr("127.0.0.1"), 0), 0);
  net::SockAddrIn local;
  EXPECT_EQ(net::GetSockName(s, &local), 0);
  net::CloseSocket(s);
  return net::NetToHost16(local.port);
}

bool HaveProgram(const std::string& name) {
  int status = 0;
  testsupport::RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

// args is the whole command, program first. The empty MIBS and the missing directory keep MIB
// modules from being loaded, so names stay numeric.
std::string RunClient(const std::filesystem::path& dir, const std::string& args, int* status) {
  return testsupport::RunCommand("SNMP_PERSISTENT_DIR='" + dir.string() +
                                     "' MIBS= MIBDIRS=/nonexistent " + args + " 2>/dev/null",
                                 status);
}

SnmpdPeer::SnmpdPeer(const std::filesystem::path& dir, SnmpdConfig config)
    : dir_(dir), config_(std::move(config)) {}

SnmpdPeer::~SnmpdPeer() {
  Stop();
}

// With a configured port of 0 this is meaningful only after Start, which stores the chosen port in
// config_.
std::string SnmpdPeer::Target() const {
  return "udp:" + config_.address + ":" + std::to_string(config_.port);
}

bool SnmpdPeer::Start(std::string* error) {
  if (config_.port == 0) config_.port = FreeUdpPort();
  std::filesystem::create_directories(dir_ / "persist");
  const auto conf = dir_ / "snmpd.conf";
  {
    // The inner block closes the stream, so the file is complete on disk before snmpd reads it.
    std::ofstream out(conf);
    out << "[snmp] persistentDir " << (dir_ / "persist").string() << "\n"
        << "rocommunity " << config_.community << " default\n"
        << "sysName " << config_.sysName << "\n"
        << "sysLocation " << config_.sysLocation << "\n"
        << "sysContact " << config_.sysContact << "\n"
        << "sysObjectID " << config_.sysObjectId << "\n"
        << "sysServices 72\n"
        << config_.extraConfig;
  }
  const std::string pidFile = (dir_ / "snmpd.pid").string();
  const std::string listen = "udp:" + config_.address + ":" + std::to_string(config_.port);
  std::vector<std::string> args;
  if (!config_.netns.empty()) args = {"ip", "netns", "exec", config_.netns};
  // -f keeps snmpd in the foreground, so it does not detach from the process that Stop signals.
  // -Lo logs to standard output, which the child redirects to the log file, and -C leaves out the
  // system's own configuration files.
  for (const char* a : {"snmpd", "-f", "-Lo", "-C", "-c"}) args.push_back(a);
  args.push_back(conf.string());
  for (const auto& a : config_.extraArgs) args.push_back(a);
  args.push_back("-p");
  args.push_back(pidFile);
  args.push_back(listen);

  const std::string log = (dir_ / "snmpd.log").string();
  pid_ = fork();
  if (pid_ < 0) {
    *error = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", "/nonexistent", 1);
    setenv("SNMP_PERSISTENT_DIR", (dir_ / "persist").c_str(), 1);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until execvp; the null
    // entry marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied
    // from the test program.
    _exit(127);
  }

  if (!config_.netns.empty()) {
    // Inside a namespace the test cannot reach it from here; the pid file says it runs.
    for (int i = 0; i < 100; ++i) {
      if (std::filesystem::exists(pidFile)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "snmpd did not start: " + testsupport::ReadFile(log);
    return false;
  }

  // Ready when it answers a GetRequest for sysName.
  const std::uint32_t addr = net::InetAddr(config_.address);
  for (int i = 0; i < 50; ++i) {
    int status = 0;
    // Returns 0 while the child runs. Once it has been reaped, pid_ must be cleared, because the
    // system may give the number to another process that Stop would then signal.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *error = "snmpd exited: " + testsupport::ReadFile(log);
      return false;
    }
    // A new socket each round carries over no pending error or late reply from the round before.
    net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
    EXPECT_EQ(net::Connect(s, addr, config_.port), 0);
    int id = 1;
    std::string msg;
    snmp::EncodeSnmpMessage(config_.community, "GetRequest", "1.3.6.1.2.1.1.5.0",
                            snmp::OidMode::kNumeric, id, &msg);
    EXPECT_GT(net::Send(s, msg.data(), msg.size()), 0);
    // A refused port can also make the socket readable, so only received data counts as an answer.
    bool answered = net::WaitReadable(s, 100) && !wsock::ReceiveData(s, false, nullptr).empty();
    net::CloseSocket(s);
    if (answered) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // not listening yet
  }
  *error = "snmpd does not answer: " + testsupport::ReadFile(log);
  // The child may still be running here; pid_ stays set so that Stop or the destructor ends it.
  return false;
}

void SnmpdPeer::Stop() {
  // Makes repeated calls harmless and keeps kill from getting 0 or -1, which address whole groups
  // of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Allows about two seconds (100 times 20 ms) for an orderly exit before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The caller owns the returned peer. The port is exported after Start because it may be chosen
// only there.
SnmpdPeer* StartLibraryPeer(const std::filesystem::path& dir, SnmpdConfig config, int waitMs) {
  if (!HaveProgram("snmpd")) return nullptr;
  auto* peer = new SnmpdPeer(dir, std::move(config));
  std::string error;
  if (!peer->Start(&error)) {
    delete peer;
    return nullptr;
  }
  setenv(snmpbrowser::kAgentPortVariable, std::to_string(peer->port()).c_str(), 1);
  setenv(snmpbrowser::kDefaultWaitVariable, std::to_string(waitMs).c_str(), 1);
  return peer;
}

void SuitePeer::Start(const std::string& community, bool ownRegistry) {
  dir_ = std::make_unique<testsupport::TempDir>();
  SnmpdConfig config;
  config.community = community;
  peer_.reset(StartLibraryPeer(dir_->path(), config, 600));
  if (peer_ && ownRegistry) setenv("ZENVOLTA_REGISTRY_DIR", dir_->path().c_str(), 1);
}

// The peer goes first, since its daemon still uses files in the folder.
void SuitePeer::Stop() {
  peer_.reset();
  dir_.reset();
}

}  // namespace snmptest
