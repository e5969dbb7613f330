// Against the system's snmpd on a loopback port: the values and walk order the reference
// clients see, and the time-outs of a wrong community.
#include <gtest/gtest.h>

#include <sstream>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/RecordingTree.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

using snmpbrowser::State;

// Every test gets an snmpd of its own, request settings that point at it and a fresh recording
// tree. A test makes its requests through the library, which files the answers in tree_, and then
// asks the same agent through Client() for values to compare.
class SnmpdAgreement : public testing::Test {
 protected:
  void SetUp() override {
    if (!snmptest::HaveProgram("snmpd") || !snmptest::HaveProgram("snmpget")) {
      GTEST_SKIP() << "snmpd or snmpget not installed";
    }
    peer_ = std::make_unique<snmptest::SnmpdPeer>(dir_.path(), snmptest::SnmpdConfig{});
    std::string error;
    ASSERT_TRUE(peer_->Start(&error)) << error;
    saved_ = snmpbrowser::GetSnmpSettings();
    snmpbrowser::SnmpSettings s = saved_;
    s.agentPort = peer_->port();
    s.defaultWait = std::chrono::milliseconds(500);
    snmpbrowser::SetSnmpSettings(s);
    // State is shared by the whole process, so it is cleared for each test; the last one expects
    // LastAnswerOid to be empty still.
    snmpbrowser::ResetSnmpState();
    tree_ = std::make_unique<snmptest::RecordingTree>();
  }
  void TearDown() override {
    tree_.reset();
    if (peer_) snmpbrowser::SetSnmpSettings(saved_);
    snmpbrowser::CloseSnmpSocket();
    peer_.reset();
  }

  // snmpget/snmpwalk output with numeric names, raw time ticks and no type names.
  std::string Client(const std::string& tool, const std::string& oid) {
    int status = 0;
    // RunClient discards the error output, so a failed client shows only in its exit status.
    std::string out = snmptest::RunClient(dir_.path(),
                                          tool + " -v1 -c " + peer_->config().community +
                                              " -On -Oq -Ot -Oe " + peer_->Target() + " " + oid,
                                          &status);
    // EXPECT, because the fatal ASSERT macros work only in functions returning void; callers check
    // the number of parsed lines instead.
    EXPECT_EQ(status, 0) << tool << " " << oid;
    return out;
  }

  // Declared first, so destroyed last: the folder outlives the daemon that keeps its files there.
  testsupport::TempDir dir_;
  std::unique_ptr<snmptest::SnmpdPeer> peer_;
  snmpbrowser::SnmpSettings saved_;
  std::unique_ptr<snmptest::RecordingTree> tree_;
};

struct Line {
  std::string name, value;
};

// Turns a line such as .1.3.6.1.2.1.1.5.0 "lt-test-host" into the name 1.3.6.1.2.1.1.5.0 and the
// value lt-test-host, the form in which the library's answers are compared.
std::vector<Line> ParseClientLines(const std::string& out) {
  std::vector<Line> lines;
  std::istringstream in(out);
  std::string text;
  while (std::getline(in, text)) {
    // With -Oq a single space parts name and value; later spaces belong to the value. Without a
    // space the whole line is the name.
    std::size_t space = text.find(' ');
    Line l{text.substr(0, space), space == std::string::npos ? "" : text.substr(space + 1)};
    if (!l.name.empty() && l.name[0] == '.') l.name.erase(0, 1);
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (l.value.size() >= 2 && l.value.front() == '"' && l.value.back() == '"') {
      l.value = l.value.substr(1, l.value.size() - 2);
    }
    if (!l.value.empty() && l.value[0] == '.') l.value.erase(0, 1);  // OID values
    lines.push_back(l);
  }
  return lines;
}

TEST_F(SnmpdAgreement, GetGivesTheValuesSnmpgetGives) {
  // 1.3.6.1.2.1.1.3.0 is left out because the uptime would differ between the two reads.
  for (const char* oid : {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.2.0",
                          "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.7.0"}) {
    SCOPED_TRACE(oid);
    // The tree collects answers across calls, so the check for exactly one needs an empty list
    // each round.
    tree_->answers.clear();
    snmpbrowser::SnmpGet("127.0.0.1", "lt-test", oid, "System MIB", 2);
    ASSERT_EQ(tree_->answers.size(), 1u);
    auto reference = ParseClientLines(Client("snmpget", oid));
    ASSERT_EQ(reference.size(), 1u);
    EXPECT_EQ(tree_->answers[0].name, reference[0].name);
    EXPECT_EQ(tree_->answers[0].value, reference[0].value);
    EXPECT_EQ(tree_->answers[0].host, "127.0.0.1");
    EXPECT_EQ(tree_->answers[0].community, "lt-test");
  }
}

TEST_F(SnmpdAgreement, WalkOfTheSystemGroupMatchesSnmpwalkInOrder) {
  std::string root = "1.3.6.1.2.1.1.";
  snmpbrowser::SnmpWalk("127.0.0.1", "lt-test", "1.3.6.1.2.1.1", root, "System");
  auto reference = ParseClientLines(Client("snmpwalk", "1.3.6.1.2.1.1"));
  // A reference list that is nearly empty would let the comparison below pass without proving
  // much.
  ASSERT_GT(reference.size(), 8u);
  // The walk files one answer past the subtree as well.
  ASSERT_EQ(tree_->answers.size(), reference.size() + 1);
  for (std::size_t i = 0; i < reference.size(); ++i) {
    SCOPED_TRACE(reference[i].name);
    EXPECT_EQ(tree_->answers[i].name, reference[i].name);
    if (reference[i].name == "1.3.6.1.2.1.1.3.0") {
      // sysUpTime moves on between the two walks.
      long ours = std::stol(tree_->answers[i].value);
      // Both are raw ticks of a hundredth of a second. The library walked first, so its value
      // cannot be the larger, and 1000 ticks allow ten seconds between the walks.
      long theirs = std::stol(reference[i].value);
      EXPECT_LE(ours, theirs);
      EXPECT_LT(theirs - ours, 1000);
    } else {
      EXPECT_EQ(tree_->answers[i].value, reference[i].value);
    }
  }
  // The closing dot matters: 1.3.6.1.2.1.10 is outside the subtree but would match the prefix
  // without it.
  EXPECT_EQ(tree_->answers.back().name.rfind("1.3.6.1.2.1.1.", 0), std::string::npos);
}

TEST_F(SnmpdAgreement, ProbeReadsTheSystemGroupWithTheCommunityThatAnswered) {
  // A list of communities goes in, and the probe replaces it with the one that got an answer.
  std::string community = "wrong,lt-test";
  EXPECT_EQ(snmpbrowser::ProbeSystemMib("127.0.0.1", community), "1.3.6.1.4.1.8072.3.2.10");
  EXPECT_EQ(community, "lt-test");
  ASSERT_EQ(tree_->answers.size(), 7u);
  // The probe's order is its own, not that of the OIDs: the name comes before the contact and the
  // location.
  EXPECT_EQ(tree_->answers[1].value, "lt-test-host");
  EXPECT_EQ(tree_->answers[3].value, "ops@example.test");
  EXPECT_EQ(tree_->answers[4].value, "Test rack 7");
  EXPECT_EQ(tree_->answers[6].name, "1.3.6.1.2.1.4.1.0");
}

// The agent drops a v1 request with an unknown community silently, so the caller sees no error
// reply and can only wait.
TEST_F(SnmpdAgreement, WrongCommunityEndsByTheTimeout) {
  auto start = std::chrono::steady_clock::now();
  snmpbrowser::SnmpGet("127.0.0.1", "wrong", "1.3.6.1.2.1.1.5.0", "System MIB", 1);
  // 900 ms lies above the fixture's default wait of 500 ms, so a call that gave up after that wait
  // alone would fail here.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_FALSE(snmpbrowser::SnmpGetNext("127.0.0.1", "wrong", "1.3.6.1.2.1.1", "System MIB", 1));
  std::string community = "wrong";
  EXPECT_EQ(snmpbrowser::ProbeSystemMib("127.0.0.1", community), "");
  EXPECT_EQ(community, "wrong");
  std::string root = "1.3.6.1.2.1.1.";
  snmpbrowser::SnmpWalk("127.0.0.1", "wrong", "1.3.6.1.2.1.1", root, "System");
  EXPECT_TRUE(tree_->answers.empty());
  EXPECT_EQ(State().LastAnswerOid, "");
}

}  // namespace
