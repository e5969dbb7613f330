/*
 * Runs the agent's settings fetch and unit record upload over real UDP sockets on loopback,
 * against a server thread that records what it receives and can reply. The fixture gives each test
 * its own program, TEMP and runtime folders and cuts the waits to milliseconds. A fetch test calls
 * Serve, then Listen, then FetchServerConfig: the first request needs the server's port, and the
 * server cannot reply until Listen has told it the agent's. Results are read from the files
 * written, the log, the agent's state and the datagrams received.
 */
#include "agent/exchange/ServerExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "agent/log/AgentLog.h"
#include "common/dat/DatFile.h"
#include "common/net/wsockbas.h"
#include "tests/common/dat/LzssUnpack.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::uint32_t kLo = net::InetAddr("127.0.0.1");

// Reads back the port the system chose for a socket bound to port 0. The address holds it in
// network byte order, hence the conversion.
std::uint16_t BoundPort(net::SocketHandle s) {
  net::SockAddrIn a;
  EXPECT_EQ(net::GetSockName(s, &a), 0);
  return net::NetToHost16(a.port);
}

// The server service on loopback: records every datagram and answers the first `answers`
// settings requests with `reply`, sent from its own port to the agent port of the requester.
// The agents of the tests listen on a port of the system's choosing, told to the server once
// known, so that tests running side by side never meet.
class FakeServer {
 public:
  FakeServer(std::string reply, int answers) : reply_(std::move(reply)), answers_(answers) {
    s_ = net::Socket(net::SocketType::kDatagram);
    EXPECT_EQ(net::Bind(s_, kLo, 0), 0);
    net::SockAddrIn a;
    EXPECT_EQ(net::GetSockName(s_, &a), 0);
    port = net::NetToHost16(a.port);
    // Started in the body and not in the initialiser list: mutex_ and received_ are declared after
    // thread_, so they would not exist yet when Run uses them.
    thread_ = std::thread([this] { Run(); });
  }
  // The order matters: Run uses the socket until it is joined, so the close comes last. Run sees
  // the flag after its current wait, 20 ms for a datagram or up to a second for the agent port.
  ~FakeServer() {
    stop_ = true;
    thread_.join();
    net::CloseSocket(s_);
  }
  // Polls for up to 2 seconds (200 times 10 ms) until atLeast datagrams are in, then returns a
  // copy. Running out of time is no error, so callers check the size themselves. With 0 the
  // polling ends at once and only the 50 ms below are waited, which is how tests show that nothing
  // was sent.
  std::vector<std::string> Received(std::size_t atLeast = 0) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (received_.size() >= atLeast) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // anything late comes in too
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::uint16_t port = 0;
  // 0 means not known yet. Atomic because the test's thread sets it while Run reads it.
  std::atomic<std::uint16_t> agentPort{0};

 private:
  void Run() {
    // Ends the thread after 20 seconds even if no one stops it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Large enough for any UDP datagram. Being static it is shared by all servers of the process,
    // so only one may run at a time.
    static char buf[65536];
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      if (!net::WaitReadable(s_, 20)) continue;
      net::SockAddrIn from;
      int n = net::RecvFrom(s_, buf, sizeof buf, 0, &from);
      if (n < 0) continue;
      std::string d(buf, static_cast<std::size_t>(n));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(d);
      }
      // Only the exact request text uses up an answer; everything else is just recorded.
      if (d == "LTX@GETCFG" && answers_ > 0) {
        --answers_;
        // The first request leaves inside GetINIFiles, before Listen can read the agent's port, so
        // the reply is held back for up to a second until the port is set.
        for (int i = 0; i < 100 && agentPort == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(net::SendTo(s_, reply_.data(), reply_.size(), from.addr, agentPort), 0);
      }
    }
  }
  std::string reply_;
  int answers_;
  net::SocketHandle s_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> received_;
};

class ServerExchange : public ::testing::Test {
 protected:
  // Agent port 0 lets the system choose a free one. The short waits keep a fetch that gets no
  // answer well under a second instead of several.
  void SetUp() override {
    state.ProgramFolder = program.path();
    state.Exchange.agentPort = 0;
    state.Exchange.attemptWaitMs = 20;
    state.Exchange.uploadSettleWaitMs = 0;
    state.Exchange.sendWaitMs = 10;
  }
  // DebugOption is a global, so a test that turns it on would otherwise change the logs of the
  // tests after it.
  void TearDown() override { agent::DebugOption.clear(); }
  void Serve(FakeServer& server) { state.Exchange.serverPort = server.port; }
  // The first request, and the agent port made known to the server.
  void Listen(FakeServer& server) {
    // This opens the agent's socket and sends the first request, so Serve must have set the
    // server's port before.
    agent::GetINIFiles(state, "127.0.0.1");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(state.AgentSocket, -1);
    server.agentPort = BoundPort(state.AgentSocket);
  }
  // The agent's log lands in the folder TEMP points to, which is this test's own.
  std::string Log() { return ReadFile(temp / "lumitax.err"); }

  // Declared before the two environment settings, which take their paths from these folders, and
  // so also destroyed after them.
  TempDir program, temp, runtime;
  ScopedEnv tempEnv{"TEMP", temp.path().c_str()};
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  agent::AgentState state;
};

// The exchange's ports, and a send that would block waits as every send of the suite does.
TEST(ExchangeSettings, PortsAndTheSendRetryOfTheSuite) {
  const agent::ExchangeSettings exchange;
  EXPECT_EQ(exchange.serverPort, 18088);
  EXPECT_EQ(exchange.agentPort, 18089);
  EXPECT_EQ(exchange.attemptWaitMs, 1000);
  EXPECT_EQ(exchange.sendAttempts, wsock::SendRetry{}.attempts);
  EXPECT_EQ(exchange.sendWaitMs, wsock::SendRetry{}.waitMs);
}

// The text between the two markers becomes LUMITAX.INI and the text after the second one
// SOFTINFO.INI, each with a line end added. The ø shows that bytes outside ASCII come through
// unchanged.
TEST_F(ServerExchange, AnsweredRequestWritesBothSettingsFiles) {
  state.Exchange.attemptWaitMs = 200;  // the reply is surely in by the second attempt
  FakeServer server("@LUMITAX@[Options]\r\nDebug=0@SOFTINFO@[Programs]\r\nøre=1", 1);
  Serve(server);
  Listen(server);
  agent::FetchServerConfig(state, "127.0.0.1");
  // The first attempt looks before events run, so one more request goes out.
  EXPECT_EQ(server.Received(2), (std::vector<std::string>{"LTX@GETCFG", "LTX@GETCFG"}));
  EXPECT_EQ(ReadFile(program / "LUMITAX.INI"), "[Options]\r\nDebug=0\r\n");
  EXPECT_EQ(ReadFile(program / "SOFTINFO.INI"), "[Programs]\r\nøre=1\r\n");
  // The fetch closes the agent's socket itself; -1 stands for no socket.
  EXPECT_EQ(state.AgentSocket, -1);
}

// Eight requests in all: one from GetINIFiles in Listen and seven from the fetch. A settings file
// from an earlier run must survive a fetch without an answer.
TEST_F(ServerExchange, SilentServerGetsSevenMoreRequestsAndNothingIsWritten) {
  FakeServer server("", 0);
  Serve(server);
  WriteFile(program / "LUMITAX.INI", "old");
  Listen(server);
  agent::FetchServerConfig(state, "127.0.0.1");
  EXPECT_EQ(server.Received(8).size(), 8u);
  EXPECT_EQ(ReadFile(program / "LUMITAX.INI"), "old");
  EXPECT_FALSE(std::filesystem::exists(program / "SOFTINFO.INI"));
}

TEST_F(ServerExchange, ReplyFromAnotherPortIsIgnored) {
  state.Exchange.attemptWaitMs = 100;
  FakeServer server("@LUMITAX@real@SOFTINFO@real", 1);
  Serve(server);
  // Not bound here, so the system gives it a port of its own at the first send. Its datagram then
  // has the server's address and valid markers, and differs only in the source port.
  net::SocketHandle forger = net::Socket(net::SocketType::kDatagram);
  Listen(server);
  const std::string forged = "@LUMITAX@evil@SOFTINFO@evil";
  // Sent before the fetch begins, so the fetch meets this datagram as well as the real reply and
  // has to pick by sender.
  EXPECT_GT(net::SendTo(forger, forged.data(), forged.size(), kLo, server.agentPort.load()), 0);
  agent::FetchServerConfig(state, "127.0.0.1");
  net::CloseSocket(forger);
  EXPECT_EQ(ReadFile(program / "LUMITAX.INI"), "real\r\n");
  EXPECT_EQ(ReadFile(program / "SOFTINFO.INI"), "real\r\n");
}

TEST_F(ServerExchange, OnlyForgedRepliesWriteNothing) {
  agent::DebugOption = "1";
  FakeServer server("", 0);
  Serve(server);
  net::SocketHandle forger = net::Socket(net::SocketType::kDatagram);
  Listen(server);
  const std::string forged = "@LUMITAX@evil@SOFTINFO@evil";
  EXPECT_GT(net::SendTo(forger, forged.data(), forged.size(), kLo, server.agentPort.load()), 0);
  agent::FetchServerConfig(state, "127.0.0.1");
  net::CloseSocket(forger);
  EXPECT_TRUE(state.ReplyText.empty());
  EXPECT_FALSE(std::filesystem::exists(program / "LUMITAX.INI"));
  // Matched only up to the colon, as the sender's port changes from run to run.
  EXPECT_NE(Log().find("Settings reply ignored from 127.0.0.1:"), std::string::npos);
}

TEST_F(ServerExchange, ReplyOutsideAFetchIsNotTaken) {
  FakeServer server("@LUMITAX@a@SOFTINFO@b", 1);
  Serve(server);
  Listen(server);
  ASSERT_EQ(server.Received(1).size(), 1u);
  // The server has its request and the agent's port by now. Letting events run gives the agent the
  // chance to take the reply, so the empty text below means it was passed over and not merely
  // unread.
  wsock::WaitLettingEventsRun(50);
  EXPECT_TRUE(state.ReplyText.empty());
  // No fetch follows to close the socket.
  state.CloseAgentSocket();
}

// The first @SOFTINFO@ is the cut and later ones are plain text: "a@SOFTINFO@b" is kept whole.
// Empty settings still give a file holding just the line end, while a reply without the second
// marker writes no LUMITAX.INI.
TEST_F(ServerExchange, ReplyTextsAreCutAtTheMarkers) {
  struct Case {
    const char* reply;
    const char* settings;  // nullptr: no files
    const char* definitions;
  } cases[] = {
      {"@LUMITAX@@SOFTINFO@a@SOFTINFO@b", "\r\n", "a@SOFTINFO@b\r\n"},
      {"@LUMITAX@only settings", nullptr, nullptr},
  };
  // Each case gets its own folder, state and server, so that the files of the first cannot be
  // taken for the result of the second.
  for (const Case& c : cases) {
    TempDir folder;
    agent::AgentState s;
    s.ProgramFolder = folder.path();
    // Carries over the short waits and agent port 0 from SetUp; the server port is replaced below.
    s.Exchange = state.Exchange;
    FakeServer server(c.reply, 1);
    s.Exchange.serverPort = server.port;
    agent::GetINIFiles(s, "127.0.0.1");
    server.agentPort = BoundPort(s.AgentSocket);
    agent::FetchServerConfig(s, "127.0.0.1");
    if (c.settings) {
      EXPECT_EQ(ReadFile(folder / "LUMITAX.INI"), c.settings) << c.reply;
      EXPECT_EQ(ReadFile(folder / "SOFTINFO.INI"), c.definitions) << c.reply;
    } else {
      EXPECT_FALSE(std::filesystem::exists(folder / "LUMITAX.INI")) << c.reply;
    }
  }
}

TEST_F(ServerExchange, HeldAgentPortSendsNoRequest) {
  agent::DebugOption = "1";
  FakeServer server("", 0);
  Serve(server);
  net::SocketHandle holder = net::Socket(net::SocketType::kDatagram);
  // Bound on every local address, so the agent's own bind to this port fails.
  ASSERT_EQ(net::Bind(holder, net::kInaddrAny, 0), 0);
  state.Exchange.agentPort = BoundPort(holder);
  agent::GetINIFiles(state, "127.0.0.1");
  EXPECT_EQ(state.AgentSocket, -1);
  EXPECT_TRUE(server.Received().empty());
  EXPECT_EQ(Log(), "GetINIFiles - Bind error.\r\n");
  net::CloseSocket(holder);
}

TEST_F(ServerExchange, UnknownServerGetsNoRequest) {
  // The empty name fails to resolve without asking a resolver.
  agent::GetINIFiles(state, "");
  EXPECT_NE(Log().find("server not found: \r\n"), std::string::npos);
  state.CloseAgentSocket();
}

// Answers in a text form of its own: "oid=value".
class FakeSnmp : public agent::SnmpClient {
 public:
  bool DecodeSnmpResponse(const std::string& message, std::string&, std::string&, std::string&,
                          std::string& requestId, std::string& errorStatus, std::string& oid,
                          std::string& value, int* errorNumber,
                          std::string* errorDescription) override {
    // Splits at the first '='. A text without one fails with 13 and a description, which the test
    // expects to find in the log.
    auto eq = message.find('=');
    if (eq == std::string::npos) {
      *errorNumber = 13;
      *errorDescription = "Type mismatch";
      return false;
    }
    oid = message.substr(0, eq);
    value = message.substr(eq + 1);
    // Fixed texts. The agent turns them into the 16-bit numbers StoreLastAnswer takes, seen again
    // as "/7/2/" in last.
    requestId = "7";
    errorStatus = "2";
    return true;
  }
  void SnmpVendorOf(std::string& value, std::string&) override { vendor.push_back(value); }
  void SnmpSystemReport(std::string& oid, std::string&, std::string&, std::string&,
                        std::string&) override {
    reports.push_back(oid);
  }
  void StoreLastAnswer(const std::string& oid, std::int16_t requestId, std::int16_t errorStatus,
                       const std::string& value) override {
    last = oid + "/" + std::to_string(requestId) + "/" + std::to_string(errorStatus) + "/" + value;
  }
  std::vector<std::string> vendor, reports;
  std::string last;
};

// Datagrams that do not come from the server's port are handed to the SNMP client. Both readable
// ones are reported, but only the system object id (1.3.6.1.2.1.1.2.0) also goes to the vendor
// lookup. The unreadable one leaves just a log line.
TEST_F(ServerExchange, OtherDatagramsGoToTheSnmpClient) {
  agent::DebugOption = "1";
  FakeSnmp snmp;
  state.Snmp = &snmp;
  FakeServer server("", 0);
  Serve(server);
  Listen(server);
  net::SocketHandle peer = net::Socket(net::SocketType::kDatagram);
  for (std::string d : {"1.3.6.1.2.1.1.2.0=1.3.6.1.4.1.9", "1.3.6.1.2.1.1.5.0=router", "garbage"}) {
    EXPECT_GT(net::SendTo(peer, d.data(), d.size(), kLo, server.agentPort.load()), 0);
  }
  for (int i = 0; i < 100 && snmp.reports.size() < 2; ++i) wsock::WaitLettingEventsRun(5);
  // The garbage adds no report, so the loop above cannot wait for it; this gives it time to
  // arrive.
  wsock::WaitLettingEventsRun(20);
  net::CloseSocket(peer);
  // Closed while snmp still exists: the state holds a plain pointer to it, and snmp is destroyed
  // before the fixture's state.
  state.CloseAgentSocket();
  EXPECT_EQ(snmp.vendor, (std::vector<std::string>{"1.3.6.1.4.1.9"}));
  EXPECT_EQ(snmp.reports, (std::vector<std::string>{"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0"}));
  EXPECT_EQ(snmp.last, "1.3.6.1.2.1.1.5.0/7/2/router");
  const std::string log = Log();
  EXPECT_EQ(log.rfind("201-", 0), 0u) << log;
  EXPECT_NE(log.find(": 13:Type mismatch\r\n"), std::string::npos) << log;
}

// Gives the same record at each call, as the upload test encodes it a second time to get the bytes
// it expects.
dat::UnitRecord UploadRecord() {
  dat::UnitRecord r;
  r.User = "Bjørn";
  r.PCMAC = "00:0C:29:3A:4B:5C";
  r.Datoversjon = dat::Variant::Date(46372.75);
  std::string sw;
  // Program 8 becomes ";Program 8|1.1", since 8 % 7 is 1. The 400 entries make about 6 KB of text.
  for (int i = 0; i < 400; ++i)
    sw += ";Program " + std::to_string(i) + "|1." + std::to_string(i % 7);
  r.RegSoftWare = sw;
  r.SystemStatus = 2;
  return r;
}

// Undoes the upload step by step: the name and '@' in front, the '|' characters, the base64, the
// end marker, then the LZSS packing. What remains must equal the encoded record byte for byte.
TEST_F(ServerExchange, UploadDatagramDecodesBackToTheDatFile) {
  agent::DebugOption = "1";
  FakeServer server("", 0);
  Serve(server);
  ASSERT_TRUE(agent::UploadUnitRecord(state, "127.0.0.1", "293A4B5C.DAT", UploadRecord()));
  const auto got = server.Received(1);
  ASSERT_EQ(got.size(), 1u);
  const std::string& d = got[0];
  ASSERT_EQ(d.rfind("293A4B5C.WNC@|", 0), 0u);
  EXPECT_LT(d.size(), 50000u);

  std::string b64;
  // "293A4B5C.WNC@" is 13 characters long, so the rest starts at the first '|'. These must go, as
  // base64 -d fails on characters outside its alphabet.
  for (char c : d.substr(13))
    if (c != '|') b64 += c;
  WriteFile(temp / "b64", b64);
  int status = -1;
  const std::string wnc =
      testsupport::RunCommand("base64 -d '" + (temp / "b64").string() + "'", &status);
  ASSERT_EQ(status, 0);
  ASSERT_GE(wnc.size(), 7u);
  EXPECT_EQ(wnc.substr(wnc.size() - 7), "##wnc##");
  std::string expected, back, why;
  ASSERT_TRUE(dat::EncodeUnitRecord(UploadRecord(), &expected).ok());
  ASSERT_TRUE(lzsstest::Unpack(wnc.substr(0, wnc.size() - 7), expected.size(), &back, &why)) << why;
  EXPECT_TRUE(back == expected);

  // The temporary files went with the send; the socket is closed.
  EXPECT_TRUE(std::filesystem::is_empty(runtime / "zenvolta"));
  EXPECT_EQ(state.AgentSocket, -1);

  const char* order[] = {"Save info to Server\r\n",
                         "Save info to tmpfile: ",
                         "Save info to tmpfile - Finished\r\n",
                         "Encoding tmpfile.\r\n",
                         "Encoding tmpfile - Finished\r\n",
                         "StartWinsock: True\r\n",
                         "intSocket: ",
                         "Sending file to: 127.0.0.1\r\n",
                         "SendData: "};
  const std::string log = Log();
  std::size_t at = 0;
  // Each search starts where the last line was found, so the lines must come in this order; others
  // may stand between them.
  for (const char* line : order) {
    std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  EXPECT_NE(log.find("SendData: " + std::to_string(d.size()) + "\r\n"), std::string::npos);
}

TEST_F(ServerExchange, UploadToAnUnknownServerSendsNothing) {
  EXPECT_FALSE(agent::UploadUnitRecord(state, "", "293A4B5C.DAT", UploadRecord()));
  EXPECT_NE(Log().find("server not found, nothing sent"), std::string::npos);
  // is_empty throws if the folder is missing, so this also shows that the upload had made it
  // before giving up.
  EXPECT_TRUE(std::filesystem::is_empty(runtime / "zenvolta"));
  EXPECT_EQ(state.AgentSocket, -1);
}

// Here the server can be reached but the record cannot be encoded, so the upload has to stop
// before anything goes out.
TEST_F(ServerExchange, UploadThatCannotWriteItsRecordSendsNothing) {
  FakeServer server("", 0);
  Serve(server);
  dat::UnitRecord huge = UploadRecord();
  huge.HDC = std::string(40000, 'h');  // cannot fit the record in any way
  EXPECT_FALSE(agent::UploadUnitRecord(state, "127.0.0.1", "293A4B5C.DAT", huge));
  EXPECT_TRUE(server.Received().empty());
  EXPECT_NE(Log().find("Upload - the unit record was not written"), std::string::npos);
}

}  // namespace
