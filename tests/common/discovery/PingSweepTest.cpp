/*
 * Checks how an address range is built and how a ping sweep sends, orders, stops and limits its
 * echo requests. The sweep tests run inside a network namespace and compare readings of
 * EchoRequestsSent taken around the sweep. Loopback addresses supply the answers, while the
 * 10.77.0 network supplies the silence that forces time-outs.
 */
#include "common/discovery/PingSweep.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "platform/net/Sockets.h"
#include "tests/platform/sysinfo/IcmpCounters.h"
#include "tests/platform/sysinfo/NetNamespace.h"

namespace {

using testsupport::EchoRequestsSent;

TEST(discovery_sweep, RangeAddresses) {
  // Both ends belong to the range, so 1 to 3 gives three addresses.
  const auto r = discovery::RangeAddresses("10.77.0", 1, 3);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(net::InetNtoa(r[0]), "10.77.0.1");
  EXPECT_EQ(net::InetNtoa(r[2]), "10.77.0.3");
  EXPECT_TRUE(discovery::RangeAddresses("10.77.0", 6, 2).empty()) << "a backwards range";
  EXPECT_TRUE(discovery::RangeAddresses("10.77", 1, 2).empty());
}

// A namespace of its own: its loopback answers 127/8, 10.77.0.0/24 on a dummy link is silent.
class discovery_sweepns : public ::testing::Test {
 public:
  void SetUp() override {
    // A skip returns from SetUp with ns_ still null and the test body does not run; TearDown's
    // reset accepts the null pointer.
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ns_ = std::make_unique<testsupport::ScopedNetNamespace>("sweep");
    if (!ns_->ok()) GTEST_SKIP() << "network namespaces not permitted";
    ASSERT_TRUE(ns_->AddDummy("silent0", "02:00:00:00:00:01", "10.77.0.1/24"));
    ASSERT_TRUE(ns_->Enter());
  }
  void TearDown() override { ns_.reset(); }
  std::unique_ptr<testsupport::ScopedNetNamespace> ns_;
};

TEST_F(discovery_sweepns, OneEchoEachAnswersInAscendingOrder) {
  std::vector<std::uint32_t> addresses;
  // Seven addresses out of order: two are never sent, which leaves five requests, and the two on
  // 10.77.0 stay silent, which leaves three answers.
  for (const char* a : {"127.0.0.5", "10.77.0.9", "127.0.0.2", "0.0.0.0", "255.255.255.255",
                        "127.0.0.1", "10.77.0.8"})
    addresses.push_back(net::InetAddr(a));
  const long before = EchoRequestsSent();
  discovery::SweepOptions o;
  o.timeoutMs = 300;
  const auto answers = discovery::PingSweep(addresses, o);
  EXPECT_EQ(EchoRequestsSent() - before, 5) << "0.0.0.0 and all-ones are not sent";
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(net::InetNtoa(answers[0].address), "127.0.0.1");
  EXPECT_EQ(net::InetNtoa(answers[1].address), "127.0.0.2");
  EXPECT_EQ(net::InetNtoa(answers[2].address), "127.0.0.5");
  EXPECT_EQ(answers[0].reply.DataSize, 5);
}

TEST_F(discovery_sweepns, StopEndsTheSweepAtOnce) {
  const auto addresses = discovery::RangeAddresses("10.77.0", 2, 254);
  // Negative until the sweep is told to stop, then the request counter as it stood at that moment.
  long atStop = -1;
  discovery::SweepHooks hooks;
  const long before = EchoRequestsSent();
  hooks.running = [&] {
    // Once stopped, the hook keeps saying so and leaves atStop alone, so a later call cannot hide
    // an extra echo.
    if (atStop >= 0) return false;
    if (EchoRequestsSent() - before >= 20) {
      atStop = EchoRequestsSent();
      return false;
    }
    return true;
  };
  EXPECT_TRUE(discovery::PingSweep(addresses, {}, hooks).empty());
  EXPECT_EQ(EchoRequestsSent(), atStop) << "no echo after the stop";
}

TEST_F(discovery_sweepns, InFlightBound) {
  const auto addresses = discovery::RangeAddresses("10.77.0", 2, 41);
  discovery::SweepOptions o;
  o.timeoutMs = 150;
  o.maxInFlight = 8;
  // With no gap, the elapsed time checked below has to come from waiting on time-outs.
  o.gapMs = 0;
  const long before = EchoRequestsSent();
  // Silent addresses complete only by their time-out, so the bound shows in the rounds.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(discovery::PingSweep(addresses, o).empty());
  EXPECT_EQ(EchoRequestsSent() - before, 40);
  // 40 requests, 8 at a time, each waiting 150 ms: at least five rounds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5 * 150));
}

}  // namespace
