// Pop-up messages: the record's datagram, the status texts, and the NetBIOS datagram on the
// wire between two network namespaces of the test's own.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "manager/messenger/m_Messenger.h"
#include "platform/mailslot/Mailslot.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waits.h"

namespace {

using messenger::MessageRecord;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// The datagram is sender, 0, target, 0, message, 0, 0. The first expected text holds zeros, so its
// length must be given: 23 + 1 + 1 + 1 + 7 + 2 = 35 bytes.
TEST(mailslot, LettersBecomeTheirOemBytesInTheDatagram) {
  const struct {
    MessageRecord record;
    std::string datagram;
  } cases[] = {
      {{"Mailslot System Message", "*", messenger::ToOemLetters("hei æøå")},
       std::string("Mailslot System Message\0*\0hei \x91\x9B\x86\0\0", 35)},
      {{messenger::ToOemLetters("ÆØÅ"), "PC1", messenger::ToOemLetters("Å")},
       Bytes({0x92, 0x9D, 0x8F, 0, 'P', 'C', '1', 0, 0x8F, 0, 0})},
      // The target keeps its letters; other characters go by the 8-bit code page.
      {{"a", "pcø", "é€"}, Bytes({'a', 0, 'p', 'c', 0xF8, 0, 0xE9, 0x80, 0, 0})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(messenger::MessageDatagram(c.record), c.datagram) << c.record.message;
  // ToOemLetters gives Unicode text whose Windows-1252 bytes are the OEM codes, ready for the
  // 8-bit encoding of the datagram. The letter å is 0x86 in the OEM page, and Windows-1252 reads
  // 0x86 as U+2020.
  EXPECT_EQ(messenger::ToOemLetters("Blåbær på Øya"), "Bl\u2020b\u2018r p\u2020 \u009Dya");
}

TEST(mailslot, FailuresEndInTheirTextsAndSendNothing) {
  const int listener = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  socklen_t len = sizeof at;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
  mailslot::SetDatagramPortForTesting(ntohs(at.sin_port));
  // Counts datagrams until 100 ms pass in silence. That also drains the socket, so a stray second
  // datagram counts against its own case and not the next.
  auto received = [listener] {
    pollfd p{listener, POLLIN, 0};
    int count = 0;
    char buf[2048];
    while (::poll(&p, 1, 100) > 0) {
      ::recv(listener, buf, sizeof buf, 0);
      ++count;
    }
    return count;
  };
  // Name plus data at most 443 bytes: the 17-byte name "\MAILSLOT\MESSNGR" leaves 426 for
  // the datagram: "a", 0, "127.0.0.1", 0, the message, 0, 0.
  const std::string fits(426 - 14, 'x');
  // The limit is tried from both sides: 412 letters plus the 14 other bytes make 426 and are sent,
  // while 413 make 427 and end in the write error with nothing on the wire.
  const struct {
    MessageRecord record;
    const char* status;
    int sent;
  } cases[] = {
      {{"a", "127.0.0.1", ""}, messenger::kNothingToDo, 0},
      {{"a", "127.0.0.1", "hei"}, messenger::kSent, 1},
      {{"a", "127.0.0.1", fits}, messenger::kSent, 1},
      {{"a", "127.0.0.1", fits + "x"}, messenger::kWriteError, 0},
      {{"a", "no-such-host.invalid", "hei"}, messenger::kWriteError, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messenger::SendMailslotMessage(c.record), c.status) << c.record.message.size();
    EXPECT_EQ(received(), c.sent) << c.record.message.size();
  }
  // The Lab tests listen on port 138, so the port must be put back before they run in the same
  // process.
  mailslot::SetDatagramPortForTesting(mailslot::kDatagramPort);
  ::close(listener);
}

bool Shell(const std::string& command) {
  int status = 0;
  testsupport::RunCommand(command + " >/dev/null 2>&1", &status);
  return status == 0;
}

// Namespace A (the manager, 10.234.0.1) and B (a unit, 10.234.0.2) on one veth pair.
class Lab : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for namespaces";
    const std::string tag = std::to_string(getpid());
    a_ = "lt-msg-a-" + tag;
    b_ = "lt-msg-b-" + tag;
    made_ = Shell("ip netns add " + a_) && Shell("ip netns add " + b_) &&
            Shell("ip -n " + a_ + " link add va type veth peer name vb netns " + b_) &&
            Shell("ip -n " + a_ + " addr add 10.234.0.1/24 brd + dev va") &&
            Shell("ip -n " + b_ + " addr add 10.234.0.2/24 brd + dev vb") &&
            Shell("ip -n " + a_ + " link set va up") && Shell("ip -n " + b_ + " link set vb up") &&
            Shell("ip -n " + a_ + " link set lo up");
    if (!made_) GTEST_SKIP() << "network namespaces cannot be made here";
  }
  // Runs after a skip in SetUp too, when the names may be empty or the namespaces half made; Shell
  // only reports failure, so deleting what is not there does no harm. The veth pair goes with its
  // namespaces.
  void TearDown() override {
    Shell("ip netns del " + a_);
    Shell("ip netns del " + b_);
  }
  // Runs the body with the calling thread in the namespace.
  template <class F>
  auto In(const std::string& ns, F body) {
    // setns moves the calling thread alone, and a socket stays in the namespace it was created in.
    // A descriptor opened by body can therefore be read after the thread is back. The body must
    // return a value.
    const int original = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int fd = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::setns(fd, CLONE_NEWNET), 0);
    ::close(fd);
    auto result = body();
    ::setns(original, CLONE_NEWNET);
    ::close(original);
    return result;
  }
  std::string a_, b_;
  bool made_ = false;
};

// A UDP 138 listener in B: the payloads that reach it within the time.
std::vector<std::string> Listen(int fd, int ms) {
  std::vector<std::string> got;
  pollfd p{fd, POLLIN, 0};
  // The 50 ms polls let the deadline be checked in between. The loop ends at the first datagram
  // with content, so a result of one shows arrival, not that nothing followed.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end && ::poll(&p, 1, 50) >= 0) {
    if (!(p.revents & POLLIN)) continue;
    char buf[2048];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) got.emplace_back(buf, static_cast<std::size_t>(n));
    if (!got.empty()) break;
  }
  return got;
}

// The address stays zero, meaning any, so both a datagram to this unit and a broadcast arrive.
// Port 138 is privileged, which the root check in Lab covers; a failed bind gives -1.
int Listener138() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(138);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 ? fd : -1;
}

TEST_F(Lab, mailslot_ADatagramReachesTheUnitAndTsharkSeesTheMailslot) {
  testsupport::TempDir dir;
  const std::string pcap = (dir / "b.pcap").string();
  const std::string err = (dir / "tshark.err").string();
  // In the background, its output away from the pipe that RunCommand reads.
  std::system(("ip netns exec " + b_ + " timeout 20 tshark -n -i vb -f 'udp port 138' -c 1 -w " +
               pcap + " >/dev/null 2>" + err + " &")
                  .c_str());
  // The capture writes its file's header once it runs, after its filter is set on the socket.
  bool capturing = false;
  for (int i = 0; i < 400 && !capturing; ++i) {
    std::error_code ec;
    // For a missing file file_size sets ec and returns the largest value, so the size alone would
    // pass too early.
    capturing = std::filesystem::file_size(pcap, ec) > 0 && !ec;
    if (!capturing) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(capturing) << testsupport::ReadFile(err);
  // Bound before the send, so the datagram waits in the socket's queue until Listen reads it.
  const int fd = In(b_, [] { return Listener138(); });
  ASSERT_GE(fd, 0);
  const std::string status = In(a_, [] {
    return messenger::SendMailslotMessage(
        {"admin", "10.234.0.2", messenger::ToOemLetters("hei æøå")});
  });
  EXPECT_EQ(status, messenger::kSent);
  const auto got = Listen(fd, 3000);
  ASSERT_EQ(got.size(), 1u);
  // The literal is split after the first zero because \0 followed by 10 would be read as the one
  // octal escape \010. The length is 6 + 11 + 7 + 2 = 26.
  const std::string payload = std::string(
      "admin\0"
      "10.234.0.2\0hei \x91\x9B\x86\0\0",
      26);
  EXPECT_EQ(got[0].substr(got[0].size() - payload.size()), payload);
  EXPECT_EQ(got[0][0], '\x10');
  ::close(fd);
  testsupport::WaitForFileText(err, "captured", 20000);  // tshark ends after its one frame
  // The backslashes pass two readers: C++ halves the four to two, the single quotes keep them from
  // the shell, and the display filter reads two as one. tshark prints a line for each matching
  // frame, hence the count of newlines.
  const std::string seen = testsupport::RunCommand(
      "tshark -n -r " + pcap + " -Y 'mailslot.name == \"\\\\MAILSLOT\\\\MESSNGR\"' 2>/dev/null");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 1)
      << testsupport::ReadFile(err) << testsupport::RunCommand("tshark -n -V -r " + pcap + " 2>&1");
}

// An empty sender and target are filled in as "Mailslot System Message" and "*", and the datagram
// goes to the whole subnet. Its first byte is then 0x12, the NetBIOS broadcast type, where the
// test above has 0x10 for a single unit.
TEST_F(Lab, mailslot_EveryUnitGetsItAsABroadcast) {
  const int fd = In(b_, [] { return Listener138(); });
  ASSERT_GE(fd, 0);
  const std::string status = In(a_, [] {
    return messenger::SendMailslotMessage({"", "", "til alle"});
  });
  EXPECT_EQ(status, messenger::kSent);
  const auto got = Listen(fd, 3000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], '\x12');
  const std::string payload = std::string("Mailslot System Message\0*\0til alle\0\0", 36);
  EXPECT_EQ(got[0].substr(got[0].size() - payload.size()), payload);
  ::close(fd);
}

}  // namespace
