// Other hosts over a real network: a namespace of the test's own holds a host that listens on
// port 135 but serves no WMI, a black-holed net and a net whose packets vanish.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>

#include "common/net/wsockbas.h"
#include "common/ui/Prompt.h"
#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/WMIBrowser.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace {

using wmibrowser::Module;

// A listening socket on addr:135, made inside the namespace it is called in.
int Listen135(const char* addr) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(135);
  inet_pton(AF_INET, addr, &a.sin_addr);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0) {
    close(s);
    return -1;
  }
  return s;
}

class ConnectNamespaceTest : public wmitest::WmiTest {
 protected:
  void SetUp() override {
    WmiTest::SetUp();
    if (!client.ok() || !server.ok()) GTEST_SKIP() << "network namespaces cannot be made here";
    ASSERT_TRUE(client.Ip("link add v0 type veth peer name v1 netns " + server.name()));
    ASSERT_TRUE(client.Ip("addr add 10.77.0.1/24 dev v0") && client.Ip("link set v0 up"));
    ASSERT_TRUE(server.Ip("addr add 10.77.0.2/24 dev v1") && server.Ip("link set v1 up"));
    ASSERT_TRUE(client.Ip("route add blackhole 10.78.0.0/24"));
    // The server forwards nothing: what is sent to this net through it vanishes.
    ASSERT_TRUE(client.Ip("route add 10.79.0.0/24 via 10.77.0.2"));
    ASSERT_TRUE(server.Enter());
    listener = Listen135("10.77.0.2");
    server.Leave();
    ASSERT_GE(listener, 0);
    ASSERT_TRUE(client.Enter());
    Module().prompt = &prompt;
    wmibrowser::Settings().probeWaitMs = 500;
    wmibrowser::StartControlWinsock();  // as the control that runs these does
  }
  void TearDown() override {
    wmibrowser::ShutdownWinsock();
    wmibrowser::Settings() = wmibrowser::WmiSettings();
    client.Leave();
    if (listener >= 0) close(listener);
    WmiTest::TearDown();
  }
  bool Connect(const std::string& address, bool quiet) {
    std::string host = address, user, password;
    return wmibrowser::ConnectWMI(host, user, password, quiet);
  }
  testsupport::ScopedNetNamespace client{"wmic"};
  testsupport::ScopedNetNamespace server{"wmis"};
  int listener = -1;
  ui::ScriptedPrompt prompt;
};

TEST_F(ConnectNamespaceTest, PortOpenWithoutWmiShowsTheRpcError) {
  EXPECT_TRUE(wmibrowser::ProbeWMIPort("10.77.0.2"));
  EXPECT_FALSE(Connect("10.77.0.2", true));
  EXPECT_TRUE(prompt.asked().empty());
  EXPECT_FALSE(Connect("10.77.0.2", false));
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text,
            "WMI Connect error -2147023174\r\nThe RPC server is unavailable. ");
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbCritical);
  EXPECT_FALSE(Module().CimService || Module().WmiService || Module().RegProvider);

  // The host operations stay quiet and leave the record unset.
  wmibrowser::WMIBrowserCore core;
  std::string password;
  bool res = true;
  const com::WMIInfo h = core.GetHostWMIInfo("10.77.0.2", "", password, res);
  EXPECT_FALSE(res);
  EXPECT_TRUE(h.SystemName.IsEmpty() && h.OS.IsEmpty());
  EXPECT_EQ(core.GetInstalledSoftware("10.77.0.2", "", password, res), "");
  EXPECT_FALSE(res);
  EXPECT_EQ(prompt.asked().size(), 1u);
}

TEST_F(ConnectNamespaceTest, UnreachableHostsFailWithoutABox) {
  EXPECT_FALSE(wmibrowser::ProbeWMIPort("10.78.0.5"));
  EXPECT_FALSE(Connect("10.78.0.5", false));
  // Nobody answers: the probe gives up after its setting, not the platform's long wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Connect("10.79.0.5", false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(prompt.asked().empty());
}

// Each control holds its own Winsock start: ending one leaves the other's probes working, and
// the socket layer ends with the last.
TEST_F(ConnectNamespaceTest, WinsockEndsWithTheThreadsLastControl) {
  wmibrowser::ShutdownWinsock();  // the fixture's own start
  ASSERT_FALSE(wsock::WinsockStarted());
  EXPECT_FALSE(wmibrowser::ProbeWMIPort("10.77.0.2"));
  {
    auto first = std::make_unique<wmibrowser::WMIBrowser>();
    wmibrowser::WMIBrowser second;
    EXPECT_TRUE(wmibrowser::ProbeWMIPort("10.77.0.2"));
    EXPECT_EQ(Module().ProbeSocket, -1);
    first.reset();
    EXPECT_TRUE(wsock::WinsockStarted());
    EXPECT_TRUE(wmibrowser::ProbeWMIPort("10.77.0.2"));
    EXPECT_EQ(Module().ProbeSocket, -1);
  }
  EXPECT_FALSE(wsock::WinsockStarted());
  EXPECT_EQ(Module().ProbeSocket, -1);
  EXPECT_FALSE(wmibrowser::ProbeWMIPort("10.77.0.2"));
  // A control that never probed ends Winsock and leaves no socket.
  { wmibrowser::WMIBrowser alone; }
  EXPECT_FALSE(wsock::WinsockStarted());
  EXPECT_EQ(Module().ProbeSocket, -1);
  wmibrowser::StartControlWinsock();  // for the fixture's end
}

}  // namespace
