// The HTTP layer against the update server script on a loopback port: blocks, status, the
// whole-body rule, proxies that cannot be used.

#include "platform/http/Http.h"
#include "tests/updater/UpdateSite.h"

#include <gtest/gtest.h>

namespace {

using updatertest::UpdateSite;

// Googletest builds a new fixture for every test, so the server, its files and any change to
// options_ stay within one test.
class HttpTest : public testing::Test {
 protected:
  void SetUp() override {
    site_.StartServer();
    options_.accessType = http::kAccessDirect;
    options_.idleTimeout = std::chrono::milliseconds(1000);
  }
  std::string Url(const std::string& path) const { return "http://" + site_.Host() + path; }
  // Fetches the path and notes the size of each block in order of arrival. Returning true from the
  // callback lets the transfer go on, and the outcome goes to out.
  std::vector<std::size_t> Blocks(const std::string& path, http::Outcome* out) {
    std::vector<std::size_t> sizes;
    *out = http::Get(Url(path), options_, [&](std::string_view b) {
      sizes.push_back(b.size());
      return true;
    });
    return sizes;
  }
  UpdateSite site_;
  http::Options options_;
};

TEST_F(HttpTest, BodiesComeInBlocksOf2048AndAnEmptyLastOne) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> blocks;
  };
  // The zero-length block marks the end, so even an empty body delivers one. 3000 bytes split into
  // 2048 and 952, while 6144 is exactly three full blocks.
  const Case cases[] = {{0, {0}}, {6144, {2048, 2048, 2048, 0}}, {3000, {2048, 952, 0}}};
  for (const Case& c : cases) {
    testsupport::WriteFile(site_.Web() / "f", std::string(c.size, 'z'));
    http::Outcome out;
    EXPECT_EQ(Blocks("/f", &out), c.blocks) << c.size;
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.bytes, c.size);
  }
}

TEST_F(HttpTest, OnlyAWholeAnswerOf200Succeeds) {
  testsupport::WriteFile(site_.Web() / "f", std::string(50000, 'z'));
  // One path answers 404, and the other breaks off after 10000 of its 50000 bytes. The second must
  // fail although data had already arrived.
  site_.SetFaults(R"({"/gone": {"status": 404}, "/f": {"cut": 10000}})");
  http::Outcome out;
  Blocks("/gone", &out);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.status, 404);
  Blocks("/f", &out);
  EXPECT_FALSE(out.ok);
  // Opening counts any answer; no server is no answer.
  EXPECT_TRUE(http::Opens(Url("/gone"), options_));
  EXPECT_FALSE(http::Opens("http://127.0.0.1:1/", options_));
  EXPECT_FALSE(http::Opens("file:///etc/passwd", options_));
}

TEST_F(HttpTest, AProxyThatCannotBeUsedFetchesNothing) {
  testsupport::WriteFile(site_.Web() / "f", "x");
  for (const char* proxy :
       {"127.0.0.1:", "", ":80", "127.0.0.1:0", "127.0.0.1:65536", "a b:80", "user@host:80"}) {
    options_.accessType = http::kAccessProxy;
    options_.proxy = proxy;
    http::Outcome out;
    Blocks("/f", &out);
    EXPECT_FALSE(out.ok) << proxy;
    EXPECT_FALSE(http::Opens(Url("/f"), options_)) << proxy;
  }
  // A bad proxy must not lead to a direct fetch instead: the server has seen no request at all.
  EXPECT_TRUE(site_.Requests().empty());
  std::string host;
  int port = 0;
  EXPECT_TRUE(http::ParseProxyAddress("proxy.example:3128", &host, &port));
  EXPECT_EQ(host, "proxy.example");
  EXPECT_EQ(port, 3128);
}

TEST(EncodeSegment, KeepsOnlyUnreservedBytes) {
  // The slash is encoded, so the text stays one path segment, while dots are unreserved and
  // remain.
  EXPECT_EQ(http::EncodeSegment("a b/../c?d#e%"), "a%20b%2F..%2Fc%3Fd%23e%25");
  EXPECT_EQ(http::EncodeSegment("x-1.2_~"), "x-1.2_~");
  // Encoding goes byte by byte, so this two-byte UTF-8 character becomes two escapes.
  EXPECT_EQ(http::EncodeSegment("\xc3\xb8"), "%C3%B8");
}

}  // namespace
