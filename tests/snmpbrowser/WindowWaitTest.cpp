// The request wait as a window runs it: a QApplication on an X server of its own, whose event
// loop also carries the window's input and paint events. The waits are set to minutes, so a
// wait that does not wake on its socket runs into the guard (or the test's time-out) instead of
// passing slowly; nothing here measures a time.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "snmpbrowser/ReceiveWindow.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/RecordingTree.h"
#include "tests/snmpbrowser/TestResponder.h"
#include "tests/support/Xvfb.h"

namespace {

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("640x480x24", "lt-snmp-wait"));

constexpr auto kLongSlice = std::chrono::minutes(10);

class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// A datagram pair: what is written to one end can be read at the other.
struct DatagramPair {
  int ends[2] = {-1, -1};
  DatagramPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0, ends), 0); }
  ~DatagramPair() {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  void Send() const { EXPECT_EQ(write(ends[1], "x", 1), 1); }
};

// One slice of a long wait, with a guard that wakes it when nothing else does.
struct GuardedSlice {
  bool guardFired = false;
  void Run() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] { guardFired = true; });
    guard.start(std::chrono::seconds(30));
    snmpbrowser::LetMessagesRun(std::chrono::duration_cast<std::chrono::milliseconds>(kLongSlice));
  }
};

// A window's wait wakes on its socket: whether the datagram was there before the wait began or
// came while it waited, the handler runs within the same slice, and the window painted too.
TEST(WindowWait, TheSliceWakesOnItsSocketAndPaintsMeanwhile) {
  enum class When { kBeforeTheWait, kDuringTheWait };
  for (When when : {When::kBeforeTheWait, When::kDuringTheWait}) {
    SCOPED_TRACE(when == When::kBeforeTheWait ? "before the wait" : "during the wait");
    DatagramPair pair;
    int handled = 0;
    snmpbrowser::ReceiveWindow window([&] {
      char byte = 0;
      while (read(pair.ends[0], &byte, 1) == 1) ++handled;
    });
    window.Attach(pair.ends[0]);
    PaintCounter widget;
    widget.resize(120, 80);
    widget.show();
    QApplication::processEvents();
    widget.paints = 0;
    widget.update();

    std::atomic<bool> waiting{false};
    std::thread sender;
    if (when == When::kBeforeTheWait) {
      pair.Send();
    } else {
      // Sends once the main thread is about to wait; the datagram lands before or inside the
      // poll, and either way the slice must take it.
      sender = std::thread([&] {
        while (!waiting.load()) std::this_thread::yield();
        pair.Send();
      });
    }
    GuardedSlice slice;
    waiting = true;
    slice.Run();
    if (sender.joinable()) sender.join();
    // A datagram that came after the slice had already returned for the paint is taken by the
    // next slice, as the request wait runs them one after the other.
    if (handled == 0 && !slice.guardFired) slice.Run();
    window.Detach();

    EXPECT_FALSE(slice.guardFired) << "the wait woke only by its guard timer";
    EXPECT_EQ(handled, 1);
    EXPECT_GE(widget.paints, 1) << "the window was not painted while it waited";
  }
}

class WindowRequests : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = snmpbrowser::GetSnmpSettings();
    snmpbrowser::State() = snmpbrowser::SnmpState();
    snmpbrowser::ResetSnmpState();
  }
  void TearDown() override {
    snmpbrowser::CloseSnmpSocket();
    snmpbrowser::State() = snmpbrowser::SnmpState();
    snmpbrowser::SetSnmpSettings(saved_);
  }
  snmpbrowser::SnmpSettings saved_;
  snmptest::RecordingTree tree_;
};

// The system probe's seven requests, each answered at once, under a window's event loop with a
// wait of ten minutes each: every answer is taken as it comes, so the probe returns its value
// with all its requests sent; a wait that only ended by its time would hang here instead.
TEST_F(WindowRequests, EveryAnswerIsTakenAsItComesWithAWaitOfMinutes) {
  snmptest::TestResponder agent(snmptest::EchoScript("lt-window-host"));
  snmpbrowser::SnmpSettings s = saved_;
  s.agentPort = agent.port();
  s.defaultWait = std::chrono::duration_cast<std::chrono::milliseconds>(kLongSlice);
  snmpbrowser::SetSnmpSettings(s);
  PaintCounter widget;
  widget.show();
  std::string community = "public";
  EXPECT_EQ(snmpbrowser::ProbeSystemMib("127.0.0.1", community), "lt-window-host");
  EXPECT_EQ(agent.Requests().size(), 7u);
  EXPECT_EQ(snmpbrowser::State().LastAnswerId, snmpbrowser::State().LastSentId);
}

}  // namespace
