/*
 * Builds a small network out of Linux network namespaces joined by veth pairs to a bridge, and
 * records what the scanner side sends over it. The constructor works step by step and returns
 * early with a reason in why_, so a caller has to look at ok() before using the lab. StartCapture
 * forks a tshark on the bridge; StopCapture ends it and runs tshark over the recorded file several
 * times to fill a Capture. The names in made_ and the pid in tshark_ tell the destructor what is
 * left to take down.
 */
#include "tests/discovery/NetLab.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waits.h"

namespace labtest {

NetLab::NetLab(const std::filesystem::path& dir, bool crowd, bool systemState)
    : dir_(dir), scanner_("lt-lab-" + std::to_string(getpid())) {
  if (geteuid() != 0) {
    why_ = "needs root";
    return;
  }
  std::filesystem::create_directories(dir_);
  Sh("ip netns del " + scanner_);
  if (!Sh("ip netns add " + scanner_)) {
    why_ = "no network namespaces";
    return;
  }
  // Recorded as soon as it exists, so the destructor removes it even when a later step fails.
  made_.push_back(scanner_);
  const std::string s = "ip -n " + scanner_ + " ";
  if (!Sh(s + "link set lo up") || !Sh(s + "link add br0 type bridge") ||
      !Sh(s + "addr add 10.77.0.1/24 dev br0") || !Sh(s + "link set br0 up")) {
    why_ = "no bridge";
    return;
  }
  // ip netns exec lays these over the scanner's /etc files: h6 has a name, and the resolver
  // is an unassigned lab address, so other names are never found.
  const std::filesystem::path etc = "/etc/netns/" + scanner_;
  std::filesystem::create_directories(etc);
  std::ofstream(etc / "hosts") << "127.0.0.1 localhost\n10.77.0.6 " << kH6Name << "\n";
  std::ofstream(etc / "resolv.conf") << "nameserver 10.77.0.5\noptions timeout:1 attempts:1\n";
  // The last four bytes of the 02: addresses spell the host's IP address: 0a:4d:00:03 is
  // 10.77.0.3.
  if (!AddHost(2, kH2Mac) || !AddHost(3, "02:00:0a:4d:00:03") || !AddHost(4, "02:00:0a:4d:00:04") ||
      !AddHost(6, "02:00:0a:4d:00:06")) {
    why_ = "hosts could not be made";
    return;
  }
  Sh("ip netns exec " + Namespace(3) + " sysctl -qw net.ipv4.icmp_echo_ignore_all=1");
  if (crowd) {
    if (!AddHost(254, "02:00:0a:4d:00:fe")) {
      why_ = "no crowd";
      return;
    }
    // The crowd namespace already has .254 from AddHost; with .7 to .253 added as /32, one
    // interface answers for 248 addresses.
    for (int n = 7; n < 254; ++n)
      Sh("ip -n " + Namespace(254) + " addr add 10.77.0." + std::to_string(n) + "/32 dev eth0");
  }
  snmptest::SnmpdConfig config;
  config.community = kCommunity;
  config.sysName = "labhost4";
  config.address = "10.77.0.4";
  config.port = 161;
  config.netns = Namespace(4);
  if (systemState) {
    config.extraConfig = std::string("override .") + kSystemStateOid + " integer 4\n";
  }
  snmpd_ = std::make_unique<snmptest::SnmpdPeer>(dir_ / "snmpd", config);
  if (!snmpd_->Start(&why_)) return;
  // Every host answers ARP before the tests look.
  for (int n : {2, 4, 6}) Sh(Exec() + "ping -c1 -W1 10.77.0." + std::to_string(n));
  ok_ = true;
}

// tshark and snmpd run inside the namespaces, so both go first, then the hosts, and the scanner,
// made first, goes last. The error_code overload keeps a failed removal from throwing out of the
// destructor.
NetLab::~NetLab() {
  if (tshark_ > 0) StopCapture();
  snmpd_.reset();
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) Sh("ip netns del " + *it);
  std::error_code ec;
  std::filesystem::remove_all("/etc/netns/" + scanner_, ec);
}

std::string NetLab::Namespace(int host) const {
  return scanner_ + "-h" + std::to_string(host);
}

// setns moves only the calling thread. The descriptor returned is the way back and belongs to the
// caller, who passes it to Leave on the same thread; Leave ignores the -1 of a failure.
int NetLab::EnterScanner() const {
  const int original = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  const int fd = open(("/run/netns/" + scanner_).c_str(), O_RDONLY | O_CLOEXEC);
  const bool entered = original >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
  if (fd >= 0) close(fd);
  if (!entered && original >= 0) {
    close(original);
    return -1;
  }
  return original;
}

void NetLab::Leave(int original) {
  if (original < 0) return;
  setns(original, CLONE_NEWNET);
  close(original);
}

bool NetLab::Sh(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool NetLab::AddHost(int n, const std::string& mac) {
  const std::string ns = Namespace(n);
  Sh("ip netns del " + ns);
  if (!Sh("ip netns add " + ns)) return false;
  made_.push_back(ns);
  const std::string link = "v" + std::to_string(n);
  return Sh("ip -n " + scanner_ + " link add " + link + " type veth peer name eth0 netns " + ns) &&
         Sh("ip -n " + scanner_ + " link set " + link + " master br0 up") &&
         Sh("ip -n " + ns + " link set eth0 address " + mac) &&
         Sh("ip -n " + ns + " addr add 10.77.0." + std::to_string(n) + "/24 dev eth0") &&
         Sh("ip -n " + ns + " link set eth0 up") && Sh("ip -n " + ns + " link set lo up");
}

bool NetLab::StartCapture() {
  const std::string file = (dir_ / "bridge.pcap").string();
  // The wait below takes a non-empty file as the sign of a running capture, so an old one must be
  // gone.
  std::filesystem::remove(file);
  const std::string log = (dir_ / "tshark.log").string();
  tshark_ = fork();
  if (tshark_ == 0) {
    // A process group of its own lets StopCapture signal ip, tshark and their children together
    // through the negative pid.
    setpgid(0, 0);
    execlp("ip", "ip", "netns", "exec", scanner_.c_str(), "tshark", "-q", "-i", "br0", "-w",
           file.c_str(), "-f", "src host 10.77.0.1", static_cast<char*>(nullptr));
    _exit(127);
  }
  // tshark writes the file's header once it captures; on a loaded machine its start takes
  // seconds.
  for (int i = 0; i < 300; ++i) {
    std::error_code ec;
    // On an error file_size returns the largest value, which is above 0, hence the check of ec.
    // After 300 waits of 50 ms, 15 seconds, the method gives up with tshark_ still set, so the
    // process can still be stopped.
    if (std::filesystem::file_size(file, ec) > 0 && !ec) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

NetLab::Capture NetLab::StopCapture() {
  Capture c;
  if (tshark_ <= 0) return c;
  // A last datagram from .1 to h2's discard port (its address resolved at the lab's start):
  // once it is in the file, so is every frame the program sent before it.
  const std::string file = (dir_ / "bridge.pcap").string();
  static constexpr char kEnd[] = "lt-capture-end";
  const bool sent = Sh(Exec() + "bash -c 'printf %s " + kEnd + " >/dev/udp/10.77.0.2/9'");
  EXPECT_TRUE(sent && testsupport::WaitForFileText(file, kEnd, 20000))
      << "the capture missed its last datagram";
  kill(-tshark_, SIGINT);
  EXPECT_TRUE(testsupport::EndedWithin(tshark_, 20)) << "tshark did not end";
  tshark_ = -1;
  std::istringstream echoes(testsupport::RunCommand(
      "tshark -r '" + file + "' -Y 'icmp.type == 8' -T fields -e ip.dst -e data.data 2>/dev/null"));
  for (std::string line; std::getline(echoes, line);) {
    for (char& ch : line)
      if (ch == '\t') ch = ' ';
    if (!line.empty()) c.echoes.push_back(line);
  }
  std::istringstream sequence(testsupport::RunCommand(
      "tshark -r '" + file +
      "' -Y '(icmp.type == 8) || (udp.dstport == 161)' -T fields -e ip.dst -e ip.ttl -e icmp.type"
      " 2>/dev/null"));
  for (std::string line; std::getline(sequence, line);) {
    std::istringstream fields(line);
    std::string dst, ttl, type;
    fields >> dst >> ttl >> type;
    if (dst.empty()) continue;
    c.sequence.push_back(type == "8" ? "echo " + dst + " ttl " + ttl : "snmp " + dst);
  }
  c.tcp135Data = std::atoi(
      testsupport::RunCommand("tshark -r '" + file +
                              "' -Y 'tcp.dstport == 135 && tcp.len > 0' 2>/dev/null | wc -l")
          .c_str());
  // The kernel's own multicast membership reports (the lab's interfaces join groups as they
  // come up, at random moments seconds later) are not the program's.
  c.otherFrames = testsupport::RunCommand(
      "tshark -r '" + file +
      "' -Y 'ip && !icmp && !igmp && !tcp.port == 135 && !udp.port == 161 && !dns &&"
      " !udp.port == 9' 2>/dev/null");
  std::istringstream others(c.otherFrames);
  for (std::string line; std::getline(others, line);) c.other += line.empty() ? 0 : 1;
  return c;
}

}  // namespace labtest
