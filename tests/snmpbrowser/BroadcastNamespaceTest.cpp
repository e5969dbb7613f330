// Broadcasts inside network namespaces made for the test: a client namespace with a bridge
// and two agent namespaces, each running snmpd on port 161. Needs root; skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <sstream>

#include "snmpbrowser/ReceiveWindow.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/RecordingTree.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

using snmptest::SnmpdConfig;
using snmptest::SnmpdPeer;

// Appends the command and its output to the log only on failure; stderr is merged in, since that
// is where the reason usually stands.
bool RunLogged(const std::string& command, std::string* log) {
  int status = 0;
  std::string out = testsupport::RunCommand(command + " 2>&1", &status);
  if (status != 0) *log += command + ": " + out + "\n";
  return status == 0;
}

// The namespaces, bridge and agents; everything is removed again by the destructor.
class BroadcastLab {
 public:
  explicit BroadcastLab(const std::filesystem::path& dir) : dir_(dir) {
    // The process id keeps parallel runs apart and lets RemoveStaleNamespaces tell whether the
    // owner still lives: process 4711 makes lt-snmp-4711-c, -a and -b.
    const std::string tag = "lt-snmp-" + std::to_string(getpid());
    client_ = tag + "-c";
    agents_ = {tag + "-a", tag + "-b"};
  }
  ~BroadcastLab() {
    // The thread has to be back in its home namespace first, with its sockets closed, so that
    // nothing here still uses the client namespace when it is deleted.
    LeaveClient();
    peers_.clear();  // stops snmpd before its namespace goes
    std::string ignored;
    // Build may have stopped halfway, so a name may not exist; such failures go into the ignored
    // log.
    for (const auto& ns : agents_) RunLogged("ip netns del " + ns, &ignored);
    RunLogged("ip netns del " + client_, &ignored);
  }

  bool Build(std::string* log) {
    if (!RunLogged("ip netns add " + client_, log)) return false;
    for (const auto& ns : agents_) {
      if (!RunLogged("ip netns add " + ns, log)) return false;
    }
    const std::string c = "ip -n " + client_ + " ";
    if (!RunLogged(c + "link set lo up", log) || !RunLogged(c + "link add br0 type bridge", log) ||
        !RunLogged(c + "addr add 10.231.0.1/24 dev br0", log) ||
        !RunLogged(c + "link set br0 up", log) ||
        !RunLogged(c + "route add 255.255.255.255/32 dev br0", log)) {
      return false;
    }
    for (std::size_t i = 0; i < agents_.size(); ++i) {
      const std::string& ns = agents_[i];
      const std::string port = "v" + std::to_string(i);
      const std::string a = "ip -n " + ns + " ";
      // Each veth pair has one end on the bridge and the other, eth0, directly inside the agent's
      // namespace. One broadcast on br0 thus reaches both agents.
      if (!RunLogged(c + "link add " + port + " type veth peer name eth0 netns " + ns, log) ||
          !RunLogged(c + "link set " + port + " master br0 up", log) ||
          !RunLogged(a + "addr add " + AgentAddress(i) + "/24 dev eth0", log) ||
          !RunLogged(a + "link set eth0 up", log) || !RunLogged(a + "link set lo up", log)) {
        return false;
      }
    }
    // Agents start in a second loop, when all links and addresses are already up.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
      SnmpdConfig config;
      config.address = "0.0.0.0";
      // Both agents can use the same port because each has a network namespace of its own.
      config.port = 161;
      config.netns = agents_[i];
      config.sysName = "agent-" + std::to_string(i);
      auto sub = dir_ / agents_[i];
      std::filesystem::create_directories(sub);
      peers_.push_back(std::make_unique<SnmpdPeer>(sub, config));
      std::string error;
      if (!peers_.back()->Start(&error)) {
        *log += error;
        return false;
      }
    }
    return true;
  }

  static std::string AgentAddress(std::size_t i) { return "10.231.0." + std::to_string(2 + i); }

  // Moves this thread into the client namespace; sockets made afterwards live there.
  bool EnterClient() {
    // The open descriptor is the way back: LeaveClient passes it to setns. It is taken from
    // thread-self because setns moves only the calling thread, not the process.
    home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int fd = open(("/var/run/netns/" + client_).c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = home_ >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    // The thread's membership keeps the namespace in use, so the descriptor is not needed after
    // setns.
    if (fd >= 0) close(fd);
    return ok;
  }
  void LeaveClient() {
    // Nothing to undo when EnterClient never ran or could not open the home namespace; it also
    // makes a second call do nothing.
    if (home_ < 0) return;
    // A socket stays in the namespace where it was made, so both are closed before the thread
    // moves; later requests then open new ones at home.
    snmpbrowser::CloseSnmpSocket();
    snmpbrowser::CloseBroadcastSocket();
    setns(home_, CLONE_NEWNET);
    close(home_);
    home_ = -1;
  }

 private:
  std::filesystem::path dir_;
  std::string client_;
  std::vector<std::string> agents_;
  std::vector<std::unique_ptr<SnmpdPeer>> peers_;
  int home_ = -1;
};

// Namespaces left by an earlier run that was killed before it could clean up.
void RemoveStaleNamespaces() {
  std::string list = testsupport::RunCommand("ip netns list 2>/dev/null");
  std::istringstream lines(list);
  std::string name;
  // Reads word by word, so additions such as "(id: 0)" in the listing arrive as names too and fall
  // out at the prefix test.
  while (lines >> name) {
    if (name.rfind("lt-snmp-", 0) != 0) continue;
    // The prefix has 8 characters; lt-snmp-4711-a gives "4711". A probe name such as
    // lt-snmp-try-4711 gives "try" and is skipped by the digit test.
    std::string pid = name.substr(8, name.find('-', 8) - 8);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // Signal 0 delivers nothing and only asks whether the process exists.
    if (kill(std::stoi(pid), 0) == 0) continue;  // its test still runs
    std::string ignored;
    // Processes left inside, such as an agent, are ended first, since they would keep the
    // namespace alive after its name is deleted.
    RunLogged("ip netns pids " + name + " | xargs -r kill", &ignored);
    RunLogged("ip netns del " + name, &ignored);
  }
}

class BroadcastNamespace : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    if (!snmptest::HaveProgram("snmpd") || !snmptest::HaveProgram("ip")) {
      GTEST_SKIP() << "snmpd or ip not installed";
    }
    std::string log;
    // Being root is not enough in some containers, so one namespace is made and removed as a trial
    // before the real set.
    if (!RunLogged("ip netns add lt-snmp-try-" + std::to_string(getpid()), &log)) {
      GTEST_SKIP() << "network namespaces not permitted: " << log;
    }
    RunLogged("ip netns del lt-snmp-try-" + std::to_string(getpid()), &log);
    RemoveStaleNamespaces();
    lab_ = std::make_unique<BroadcastLab>(dir_.path());
    ASSERT_TRUE(lab_->Build(&log)) << log;
    // From here on the test thread works in the client namespace, so sockets made by the tests and
    // by the library belong there.
    ASSERT_TRUE(lab_->EnterClient());
    saved_ = snmpbrowser::GetSnmpSettings();
    snmpbrowser::SnmpSettings s;  // the protocol's own ports
    s.defaultWait = std::chrono::milliseconds(500);
    snmpbrowser::SetSnmpSettings(s);
    snmpbrowser::ResetSnmpState();
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when lab_ is still null.
    if (lab_) snmpbrowser::SetSnmpSettings(saved_);
    lab_.reset();
  }

  // Broadcasts sysObjectID (a few times at most, agents may still be starting) until both
  // agents are in the tree or the time is up; the hosts found.
  std::set<std::string> FindAgents(int attempts) {
    std::set<std::string> hosts;
    // The set counts hosts, not answers, so two answers from one agent do not end the search.
    for (int i = 0; i < attempts && hosts.size() < 2; ++i) {
      snmpbrowser::SnmpGet("255.255.255.255", "lt-test", "1.3.6.1.2.1.1.2.0", "System MIB", 1);
      // Later answers keep arriving while messages run.
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      while (std::chrono::steady_clock::now() < until) {
        snmpbrowser::LetMessagesRun(std::chrono::milliseconds(10));
      }
      for (const auto& a : tree_.answers) hosts.insert(a.host);
    }
    return hosts;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<BroadcastLab> lab_;
  snmpbrowser::SnmpSettings saved_;
  snmptest::RecordingTree tree_;
};

TEST_F(BroadcastNamespace, ProbeFindsBothAgents) {
  auto hosts = FindAgents(3);
  EXPECT_EQ(hosts,
            (std::set<std::string>{BroadcastLab::AgentAddress(0), BroadcastLab::AgentAddress(1)}));
  for (const auto& a : tree_.answers) {
    EXPECT_EQ(a.name, "1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(a.value, "1.3.6.1.4.1.8072.3.2.10");
    EXPECT_EQ(a.community, "lt-test");
  }
  // The broadcast socket stays open, bound to the broadcast port.
  net::SockAddrIn local;
  // GetSockName gives the port in network byte order, hence the conversion before comparing.
  ASSERT_EQ(net::GetSockName(snmpbrowser::State().BroadcastSocket, &local), 0);
  EXPECT_EQ(net::NetToHost16(local.port), 8887);
  // Broadcasting alone leaves the other socket unopened.
  EXPECT_EQ(snmpbrowser::State().RequestSocket, net::kInvalidSocket);
}

TEST_F(BroadcastNamespace, TakenPortSendsNothingThenTheUnboundSocketSends) {
  net::SocketHandle holder = net::Socket(net::SocketType::kDatagram);
  // The holder takes the port in the client namespace before the library asks for it; a bind in
  // another namespace would not clash.
  ASSERT_EQ(net::Bind(holder, net::kInaddrAny, 8887), 0);
  snmpbrowser::SnmpGet("255.255.255.255", "lt-test", "1.3.6.1.2.1.1.2.0", "System MIB", 1);
  EXPECT_TRUE(tree_.answers.empty());
  // The port is still held during these attempts, so both agents are found without it.
  auto hosts = FindAgents(3);
  EXPECT_EQ(hosts.size(), 2u);
  net::CloseSocket(holder);
}

}  // namespace
