/*
 * Tests the request layer over real loopback datagrams. A scripted TestResponder plays the agent:
 * its script receives each request and returns the replies to send, forged or delayed where a test
 * needs it. The fixture points the settings at the responder's port, the test calls a request
 * function, and the outcome is read from three places: the answers kept by the RecordingTree, the
 * global State(), and the requests the responder saw. State() is shared by all tests, so the
 * fixture replaces it before and after each one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/RecordingTree.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/snmpbrowser/TestResponder.h"

namespace {

using snmpbrowser::State;
using snmptest::BuildResponse;
using snmptest::NameOctets;
using snmptest::Received;
using snmptest::Reply;
using snmptest::ResponseSpec;
using snmptest::TestResponder;

const std::string kSysName = "1.3.6.1.2.1.1.5.0";

class SnmpRequests : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = snmpbrowser::GetSnmpSettings();
    // ResetSnmpState keeps the community and the single value, so a fresh state is assigned first
    // to remove those as well.
    State() = snmpbrowser::SnmpState();
    snmpbrowser::ResetSnmpState();
  }
  void TearDown() override {
    // The sockets are closed before the state is replaced, because the state holds their handles
    // and they could not be closed afterwards.
    snmpbrowser::CloseSnmpSocket();
    snmpbrowser::CloseBroadcastSocket();
    State() = snmpbrowser::SnmpState();
    snmpbrowser::SetSnmpSettings(saved_);
  }
  // Sends the requests that follow to this responder. Call it again for each new responder, as
  // each has a port of its own. The short default wait keeps tests with a silent agent quick.
  void UseAgent(const TestResponder& agent) {
    snmpbrowser::SnmpSettings s = saved_;
    s.agentPort = agent.port();
    s.defaultWait = std::chrono::milliseconds(300);
    snmpbrowser::SetSnmpSettings(s);
  }

  snmpbrowser::SnmpSettings saved_;
  // Installs itself on construction, before SetUp runs, and receives the answers without further
  // wiring.
  snmptest::RecordingTree tree_;
};

// Builds a correct answer by copying the id, community and name from the request. Tests then
// change one field, so that a rejection can be traced to that field.
ResponseSpec AnswerTo(const Received& r, const std::string& value) {
  ResponseSpec spec;
  spec.id = r.id;
  spec.community = r.message.community;
  spec.nameOctets = r.nameOctets;
  spec.value = value;
  return spec;
}

TEST_F(SnmpRequests, GetFilesTheAnswerUnderItsCaption) {
  TestResponder agent(snmptest::EchoScript("lt-host"));
  UseAgent(agent);
  snmpbrowser::SnmpGet("127.0.0.1", "lt-com", kSysName, "System MIB", 1);
  ASSERT_EQ(tree_.answers.size(), 1u);
  const auto& a = tree_.answers[0];
  EXPECT_EQ(a.host, "127.0.0.1");
  EXPECT_EQ(a.errorStatus, "0");
  EXPECT_EQ(a.name, kSysName);
  EXPECT_EQ(a.value, "lt-host");
  EXPECT_EQ(a.community, "lt-com");
  EXPECT_EQ(a.caption, "System MIB");
  // The same answer is visible in the state as well as in the tree; later code such as the walk
  // goes on from the state.
  EXPECT_EQ(State().LastAnswerOid, kSysName);
  EXPECT_EQ(State().AcceptedOid, kSysName);
  EXPECT_EQ(State().LastAnswerValue, "lt-host");
  EXPECT_EQ(State().AnswerCommunity, "lt-com");
  EXPECT_EQ(State().RequestKind, "GetRequest");
  EXPECT_EQ(State().LastAnswerId, State().LastSentId);
  // The socket must be closed once the wait ends, or a late datagram could be read by a later
  // request.
  EXPECT_EQ(State().RequestSocket, net::kInvalidSocket);

  auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].message.pduKind, "GetRequest");
  EXPECT_EQ(requests[0].message.community, "lt-com");
}

// Each forged datagram comes first; the true answer follows, and only it may be filed.
TEST_F(SnmpRequests, ForgedAndMalformedAnswersAreDropped) {
  struct Case {
    const char* what;
    std::function<Reply(const Received&)> forge;
  } cases[] = {
      {"wrong id",
       [](const Received& r) {
         auto s = AnswerTo(r, "forged");
         // Staying within 0 to 255 makes this an id the browser could have used itself; just its
         // not being the current one is wrong.
         s.id = (r.id + 1) % 256;
         return Reply{BuildResponse(s)};
       }},
      {"GetRequest PDU",
       [](const Received& r) {
         auto s = AnswerTo(r, "forged");
         s.pduTag = 0xA0;
         return Reply{BuildResponse(s)};
       }},
      {"trap PDU tag",
       [](const Received& r) {
         auto s = AnswerTo(r, "forged");
         s.pduTag = 0xA4;
         return Reply{BuildResponse(s)};
       }},
      {"version 2c",
       [](const Received& r) {
         auto s = AnswerTo(r, "forged");
         // On the wire 0 stands for version 1 and 1 for version 2c; the requests are version 1.
         s.version = 1;
         return Reply{BuildResponse(s)};
       }},
      {"other peer",
       [](const Received& r) {
         // The content is correct in every field; the reply merely comes from another socket, so
         // the sender has to be checked too.
         return Reply{BuildResponse(AnswerTo(r, "forged")), 0, true};
       }},
      {"cut short",
       [](const Received& r) {
         std::string m = BuildResponse(AnswerTo(r, "forged"));
         // Dropping three octets leaves the length fields claiming more than the datagram holds.
         return Reply{m.substr(0, m.size() - 3)};
       }},
      {"longer than 2048",
       [](const Received& r) { return Reply{BuildResponse(AnswerTo(r, std::string(2100, 'x')))}; }},
      {"empty datagram", [](const Received&) { return Reply{""}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.answers.clear();
    TestResponder agent([&](const Received& r) -> std::vector<Reply> {
      Reply forged = c.forge(r);
      // The delay makes sure that the forged reply is read first. The wait has to go on after
      // rejecting it; a wait that ended there would file nothing.
      return {forged, Reply{BuildResponse(AnswerTo(r, "true")), 150}};
    });
    UseAgent(agent);
    snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "System MIB", 2);
    ASSERT_EQ(tree_.answers.size(), 1u);
    EXPECT_EQ(tree_.answers[0].value, "true");
    EXPECT_EQ(State().LastAnswerValue, "true");
  }
}

// With no true answer behind it, a rejected datagram must count as silence: the call returns false
// and the state still looks as if nothing had arrived.
TEST_F(SnmpRequests, ForgedAnswerAloneLetsTheWaitTimeOut) {
  TestResponder agent([](const Received& r) -> std::vector<Reply> {
    auto s = AnswerTo(r, "forged");
    s.id = (r.id + 7) % 256;
    return {{BuildResponse(s)}};
  });
  UseAgent(agent);
  EXPECT_FALSE(snmpbrowser::SnmpGetNext("127.0.0.1", "public", "1.3.6.1.2.1.1", "System MIB", 1));
  EXPECT_TRUE(tree_.answers.empty());
  EXPECT_EQ(State().LastAnswerOid, "");
  EXPECT_EQ(State().LastAnswerId, 0);
}

// The answer to an unanswered request reaches the next request's socket during its wait:
// it must not be taken for the answer.
TEST_F(SnmpRequests, LateAnswerDoesNotEndALaterWait) {
  int firstId = -1;
  TestResponder agent([&](const Received& r) -> std::vector<Reply> {
    // -1 cannot be an id, so it marks the first request. Its id is kept to label the late reply.
    if (firstId < 0) {
      firstId = r.id;
      return {};  // silent: the first request times out
    }
    auto late = AnswerTo(r, "late");
    late.id = firstId;
    late.nameOctets = NameOctets("1.3.6.1.2.1.1.1.0");
    // The late reply goes out at once and the true one 300 ms later, so the stale one is sure to
    // meet the second wait.
    return {{BuildResponse(late)}, {BuildResponse(AnswerTo(r, "on time")), 300}};
  });
  UseAgent(agent);
  snmpbrowser::SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.1.1.0", "System MIB", 1);
  EXPECT_TRUE(tree_.answers.empty());
  snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "System MIB", 2);
  ASSERT_EQ(tree_.answers.size(), 1u);
  EXPECT_EQ(tree_.answers[0].value, "on time");
  EXPECT_EQ(State().LastAnswerValue, "on time");
  auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].id, requests[1].id);
}

// An id has 256 possible values, so 258 requests are bound to pass from 255 to 0. The count of
// answers shows that id 0 is accepted like any other and not taken for "no request".
TEST_F(SnmpRequests, IdsCountOnAndWrapAfter255) {
  TestResponder agent(snmptest::EchoScript());
  UseAgent(agent);
  for (int i = 0; i < 258; ++i) snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "S", 1);
  auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 258u);
  int wraps = 0;
  for (std::size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].id, (requests[i - 1].id + 1) % 256) << i;
    if (requests[i - 1].id == 255) {
      EXPECT_EQ(requests[i].id, 0);
      ++wraps;
    }
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(tree_.answers.size(), 258u);
}

// A table of names the scripted agent walks in order, as an agent's GetNext does.
TestResponder::Script TableScript(std::vector<std::pair<std::string, std::string>> rows) {
  // The rows are copied into the script, which outlives the argument. They must be listed in
  // ascending order, because the first match is returned.
  return [rows](const Received& r) -> std::vector<Reply> {
    for (const auto& [name, value] : rows) {
      std::string octets = NameOctets(name);
      // A get-next takes the first name greater than the one asked for, a get the equal one.
      // Encoded octets are compared, so a name sorts before those that extend it: after
      // "...2.2.1.2" comes "...2.2.1.2.1".
      if (r.message.pduKind == "GetNextRequest" ? octets > r.nameOctets : octets == r.nameOctets) {
        auto s = AnswerTo(r, value);
        s.nameOctets = octets;
        return {{BuildResponse(s)}};
      }
    }
    auto s = AnswerTo(r, "");
    s.valueTag = 0x05;
    s.errorStatus = 2;  // noSuchName, the name echoed
    return {{BuildResponse(s)}};
  };
}

// Three requests are expected: the start gives "...2.1", that gives "...2.2", and that gives
// "...3.1", which lies outside and ends the walk. The fourth row is never asked for.
TEST_F(SnmpRequests, WalkStopsAtTheFirstNameOutsideItsRoot) {
  TestResponder agent(TableScript({{"1.3.6.1.2.1.2.2.1.2.1", "lo"},
                                   {"1.3.6.1.2.1.2.2.1.2.2", "eth0"},
                                   {"1.3.6.1.2.1.2.2.1.3.1", "24"},
                                   {"1.3.6.1.2.1.2.2.1.3.2", "6"}}));
  UseAgent(agent);
  // The root is a named string because the walk takes it by reference and may rewrite it. The
  // final dot keeps a neighbour such as "...1.20" from counting as inside.
  std::string root = "1.3.6.1.2.1.2.2.1.2.";
  snmpbrowser::SnmpWalk("127.0.0.1", "public", "1.3.6.1.2.1.2.2.1.2.0", root, "Network");
  ASSERT_EQ(tree_.answers.size(), 3u);
  EXPECT_EQ(tree_.answers[0].value, "lo");
  EXPECT_EQ(tree_.answers[1].value, "eth0");
  EXPECT_EQ(tree_.answers[2].name, "1.3.6.1.2.1.2.2.1.3.1");  // outside, yet filed
  EXPECT_EQ(tree_.answers[2].caption, "Network");
  EXPECT_EQ(State().WalkRoot, "1.3.6.1.2.1.2.2.1.2.");
  EXPECT_EQ(agent.Requests().size(), 3u);
  EXPECT_EQ(State().RequestSocket, net::kInvalidSocket);
}

// Numbers above 127 take two octets: 232 = 1 * 128 + 104 is named 129.104, 200 = 1 * 128 + 72 is
// 129.72, and 8072 = 63 * 128 + 8 is 191.8.
TEST_F(SnmpRequests, WalkSendsAnswerNamesBackOctetForOctet) {
  // Sub-identifiers above 127 (232, 8072, 200): answers name them octet by octet.
  TestResponder agent(TableScript({{"1.3.6.1.4.1.129.104.1.1", "a"},
                                   {"1.3.6.1.4.1.129.104.1.129.72", "b"},
                                   {"1.3.6.1.4.1.191.8.1", "outside"}}));
  UseAgent(agent);
  std::string root = "1.3.6.1.4.1.232.";
  snmpbrowser::SnmpWalk("127.0.0.1", "public", "1.3.6.1.4.1.232", root, "Vendor");
  // The walk turns its root into the same form as the answer names. Compared as "232.", the first
  // answer would already seem to lie outside.
  EXPECT_EQ(root, "1.3.6.1.4.1.129.104.");
  ASSERT_EQ(tree_.answers.size(), 3u);
  EXPECT_EQ(tree_.answers[1].name, "1.3.6.1.4.1.129.104.1.129.72");
  auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].nameOctets, NameOctets("1.3.6.1.4.1.129.104"));
  EXPECT_EQ(requests[1].nameOctets, NameOctets("1.3.6.1.4.1.129.104.1.1"));
  // A received name goes back exactly as it came. Encoding 129 and 72 as numbers of their own
  // would ask for a different object, and the agent would go on from the wrong place.
  EXPECT_EQ(requests[2].nameOctets, NameOctets("1.3.6.1.4.1.129.104.1.129.72"));
}

TEST_F(SnmpRequests, WalkEndsWhenTheAgentRepeatsAName) {
  int count = 0;
  TestResponder agent([&](const Received& r) -> std::vector<Reply> {
    // A limit for a walk that fails to stop; the expected one ends after two requests.
    if (++count > 10) return {};
    auto s = AnswerTo(r, "same");
    s.nameOctets = NameOctets("1.3.6.1.2.1.1.1.0");
    return {{BuildResponse(s)}};
  });
  UseAgent(agent);
  std::string root = "1.3.6.1.2.1.1.";
  snmpbrowser::SnmpWalk("127.0.0.1", "public", "1.3.6.1.2.1.1", root, "System");
  // The first answer is new; the second brings the same name again and ends the walk. Both are
  // filed, as an answer reaches the tree before the walk judges it.
  EXPECT_EQ(agent.Requests().size(), 2u);
  EXPECT_EQ(tree_.answers.size(), 2u);
}

// An agent whose next names come round again (they do not increase) must not keep the walk
// going for ever: it ends once a name comes back. The script stops answering after 60
// requests, so a walk that ignored the cycle would ask 61 times.
TEST_F(SnmpRequests, WalkEndsWhenTheAgentsNamesComeRoundAgain) {
  struct Case {
    const char* label;
    std::vector<std::string> names;  // answered in turn, round and round
  };
  const Case cases[] = {
      {"two names", {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0"}},
      {"three names", {"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.4.0", "1.3.6.1.2.1.1.5.0"}},
  };
  for (const Case& c : cases) {
    int count = 0;
    TestResponder agent([&](const Received& r) -> std::vector<Reply> {
      if (++count > 60) return {};
      auto s = AnswerTo(r, "v");
      // count has already been raised for this request, hence the minus one: with two names,
      // requests 1, 2 and 3 get names 0, 1 and 0.
      s.nameOctets = NameOctets(c.names[(count - 1) % c.names.size()]);
      return {{BuildResponse(s)}};
    });
    UseAgent(agent);
    tree_.answers.clear();
    std::string root = "1.3.6.1.2.1.1.";
    snmpbrowser::SnmpWalk("127.0.0.1", "public", "1.3.6.1.2.1.1", root, "System");
    const std::size_t asked = agent.Requests().size();
    // A repeat can show at the earliest one request after a full round, so at least 3 requests for
    // two names and 4 for three. The upper bound of four rounds (8 and 12) leaves open how the
    // walk notices the cycle.
    EXPECT_GT(asked, c.names.size()) << c.label;
    EXPECT_LE(asked, 4 * c.names.size()) << c.label;
    EXPECT_EQ(tree_.answers.size(), asked) << c.label;
    EXPECT_EQ(State().RequestSocket, net::kInvalidSocket) << c.label;
  }
}

// Each request gets an answer; the result tells where it lies. After "1.3.6.1.2.1.1" comes a name
// beneath it, while after "1.3.6.1.2.1.1.1.0" comes one in another group. That second answer still
// lands in the state although the call returns false.
TEST_F(SnmpRequests, GetNextTellsWhetherTheAnswerIsInsideTheSubtree) {
  TestResponder agent(TableScript({{"1.3.6.1.2.1.1.1.0", "descr"}, {"1.3.6.1.2.1.2.1.0", "2"}}));
  UseAgent(agent);
  EXPECT_TRUE(snmpbrowser::SnmpGetNext("127.0.0.1", "public", "1.3.6.1.2.1.1", "S", 1));
  EXPECT_FALSE(snmpbrowser::SnmpGetNext("127.0.0.1", "public", "1.3.6.1.2.1.1.1.0", "S", 1));
  EXPECT_EQ(State().LastAnswerOid, "1.3.6.1.2.1.2.1.0");
}

TEST_F(SnmpRequests, ProbeAsksEveryCommunityAtOnceAndKeepsTheOneThatAnswered) {
  TestResponder agent([](const Received& r) -> std::vector<Reply> {
    // An agent does not reply to a community it does not know, so silence stands for the wrong
    // one.
    if (r.message.community != "right") return {};
    // The empty value marks the sysObjectID request, whose answer must be an object identifier
    // (tag 0x06) and not a string.
    std::string value = r.nameOctets == NameOctets("1.3.6.1.2.1.1.2.0") ? "" : "text";
    auto s = AnswerTo(r, value);
    if (value.empty()) {
      s.valueTag = 0x06;
      // 0x8F 0x65 is 15 * 128 + 101 = 2021 and is shown as one number. 0x81 0x7A, which encodes
      // 250, is left as its two octets, 129.122.
      s.value = snmptest::Octets({0x2B, 6, 1, 4, 1, 0x8F, 0x65, 0x81, 0x7A, 0x0A});
    }
    return {{BuildResponse(s)}};
  });
  UseAgent(agent);
  // The comma at the end must not produce a third request with an empty community.
  std::string community = "wrong,right,";
  EXPECT_EQ(snmpbrowser::ProbeSystemMib("127.0.0.1", community), "1.3.6.1.4.1.2021.129.122.10");
  EXPECT_EQ(community, "right");
  auto requests = agent.Requests();
  // Two first requests, one for each community, and six follow-ups with the community that
  // answered.
  ASSERT_EQ(requests.size(), 8u);
  EXPECT_EQ(requests[0].message.community, "wrong");
  EXPECT_EQ(requests[1].message.community, "right");
  // The first requests share an id, so an answer is matched whichever community it belongs to, and
  // the community in the answer tells which one was right.
  EXPECT_EQ(requests[0].id, requests[1].id);
  const char* followUps[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.4.0",
                             "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.4.1.0"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(requests[2 + i].message.name, followUps[i]);
    EXPECT_EQ(requests[2 + i].message.community, "right");
  }
  // One answer to the first question and six to the follow-ups; the wrong community leaves no
  // trace in the tree.
  ASSERT_EQ(tree_.answers.size(), 7u);
  EXPECT_EQ(tree_.answers[0].caption, "System MIB");
}

// An empty community still sends one request, as "public". Without an answer the six follow-ups
// are left out, so a silent host costs a single request.
TEST_F(SnmpRequests, ProbeOfASilentHostGivesNothingAndAnEmptyCommunityMeansPublic) {
  TestResponder agent([](const Received&) { return std::vector<Reply>{}; });
  UseAgent(agent);
  std::string community;
  EXPECT_EQ(snmpbrowser::ProbeSystemMib("127.0.0.1", community), "");
  auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].message.community, "public");
}

// A closed port of the loopback: the kernel refuses each request at once. The waits are ten
// minutes long, so a wait that ignored the refusal would outlast the test's time-out.
TEST_F(SnmpRequests, ARefusedRequestEndsItsWaitAsOneWithoutAnswer) {
  snmpbrowser::SnmpSettings s = saved_;
  s.agentPort = snmptest::FreeUdpPort();
  s.defaultWait = std::chrono::minutes(10);
  snmpbrowser::SetSnmpSettings(s);
  std::string community = "one,two";
  EXPECT_EQ(snmpbrowser::ProbeSystemMib("127.0.0.1", community), "");
  // Different ids are how the state shows a request without answer; a refusal must not be recorded
  // as one.
  EXPECT_NE(State().LastAnswerId, State().LastSentId);
  snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "System MIB", 600);
  EXPECT_TRUE(State().LastAnswerValue.empty());
  std::string root = "1.3.6.1.2.1.2.2.1.2.";
  snmpbrowser::SnmpWalk("127.0.0.1", "public", "1.3.6.1.2.1.2.2.1.2", root, "Network");
  EXPECT_TRUE(tree_.answers.empty());
  EXPECT_EQ(State().RequestSocket, net::kInvalidSocket);

  // The next request on a port that answers is taken as before.
  TestResponder agent(snmptest::EchoScript("lt-host"));
  UseAgent(agent);
  snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "System MIB", 1);
  EXPECT_EQ(State().LastAnswerValue, "lt-host");
}

// The get leaves the name of the probe's own first question in AcceptedOid. A probe that waited
// for that name to change, or took it as already answered, would go wrong here. One get and seven
// probe requests make the eight.
TEST_F(SnmpRequests, ProbeAfterAGetOfTheSameNameStillSeesItsAnswer) {
  TestResponder agent(snmptest::EchoScript("value"));
  UseAgent(agent);
  snmpbrowser::SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.1.2.0", "S", 1);
  ASSERT_EQ(State().AcceptedOid, "1.3.6.1.2.1.1.2.0");
  std::string community = "public";
  EXPECT_EQ(snmpbrowser::ProbeSystemMib("127.0.0.1", community), "value");
  EXPECT_EQ(agent.Requests().size(), 8u);
}

class RewritingKnowledge : public snmpbrowser::DeviceKnowledge {
 public:
  std::string DecodeDeviceInfo(std::string& name, std::string& value, std::string&, std::string&,
                               std::string&, std::string&, bool&, bool&) override {
    seen.push_back(name + "=" + value);
    if (value == "raw") value = "shown";
    return "Caption";
  }
  void ResetDeviceState() override { ++resets; }
  void ClearHostTables() override { ++clears; }
  std::vector<std::string> seen;
  int resets = 0;
  int clears = 0;
};

// In this mode an answer is decoded and kept in SingleValue, and neither the tree nor
// LastAnswerOid is touched.
TEST_F(SnmpRequests, SingleValueModeKeepsTheValueAndNotTheTree) {
  RewritingKnowledge knowledge;
  snmpbrowser::SetDeviceKnowledge(&knowledge);
  struct Case {
    std::string value;
    std::string expected;
  } cases[] = {{"raw", "shown"}, {"plain", "plain"}, {"", ""}};
  for (const auto& c : cases) {
    TestResponder agent(snmptest::EchoScript(c.value));
    UseAgent(agent);
    State().SingleValueMode = true;
    // Emptied for each case, so that a value from the case before cannot pass for this one's.
    State().SingleValue.clear();
    snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "", 1);
    EXPECT_EQ(State().SingleValue, c.expected) << c.value;
  }
  State().SingleValueMode = false;
  // The knowledge is a local object and has to be uninstalled before it goes out of scope.
  snmpbrowser::SetDeviceKnowledge(nullptr);
  EXPECT_TRUE(tree_.answers.empty());
  // Three cases, three calls: an empty value goes through the decoder too.
  EXPECT_EQ(knowledge.seen.size(), 3u);
  EXPECT_EQ(knowledge.seen[0], kSysName + "=raw");
  EXPECT_EQ(State().LastAnswerOid, "");
}

TEST_F(SnmpRequests, ZeroTimeoutBecomesTheDefaultWait) {
  TestResponder agent([](const Received&) { return std::vector<Reply>{}; });
  UseAgent(agent);
  int timeout = 0;
  EXPECT_FALSE(snmpbrowser::WaitForAnswer(timeout));
  // The timeout is taken by reference, and the zero is replaced in the caller's variable.
  EXPECT_EQ(timeout, 3);
  snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "S", 0);  // the default wait
  EXPECT_EQ(agent.Requests().size(), 1u);
}

TEST_F(SnmpRequests, AnOidThatCannotBeEncodedSendsNothing) {
  TestResponder agent(snmptest::EchoScript());
  UseAgent(agent);
  snmpbrowser::SnmpGet("127.0.0.1", "public", "1.3.6.not.a.number", "S", 0);
  // A valid request follows so that the responder has something to show: the one entry it lists
  // proves that the first call sent nothing, and that a failed encoding does not block the next
  // request.
  snmpbrowser::SnmpGet("127.0.0.1", "public", kSysName, "S", 1);
  auto requests = agent.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].message.name, kSysName);
}

// The request fills the fields first, so that the empty ones below were really cleared. The
// knowledge is installed after SetUp has done its own reset, which is why exactly one call is
// counted.
TEST_F(SnmpRequests, ResetEmptiesTheRequestStateButKeepsCommunityAndSingleValue) {
  RewritingKnowledge knowledge;
  snmpbrowser::SetDeviceKnowledge(&knowledge);
  TestResponder agent(snmptest::EchoScript());
  UseAgent(agent);
  snmpbrowser::SnmpGet("127.0.0.1", "kept", kSysName, "Caption", 1);
  State().SingleValue = "single";
  snmpbrowser::ResetSnmpState();
  snmpbrowser::SetDeviceKnowledge(nullptr);
  EXPECT_EQ(State().LastSentId, 0);
  EXPECT_EQ(State().LastAnswerId, 0);
  EXPECT_EQ(State().LastAnswerOid, "");
  EXPECT_EQ(State().AcceptedOid, "");
  EXPECT_EQ(State().LastAnswerValue, "");
  EXPECT_EQ(State().RequestCaption, "");
  EXPECT_EQ(State().RequestKind, "");
  EXPECT_EQ(State().AnswerCommunity, "kept");
  EXPECT_EQ(State().SingleValue, "single");
  EXPECT_EQ(knowledge.resets, 1);
  EXPECT_EQ(knowledge.clears, 1);
}

TEST_F(SnmpRequests, BroadcastPortTakenSendsNothing) {
  snmpbrowser::SnmpSettings s = snmpbrowser::GetSnmpSettings();
  net::SocketHandle holder = net::Socket(net::SocketType::kDatagram);
  // Port 0 lets the system choose a free port. The holder stays open until the end, so that the
  // browser's own bind to that port has to fail.
  ASSERT_EQ(net::Bind(holder, net::kInaddrAny, 0), 0);
  net::SockAddrIn local;
  EXPECT_EQ(net::GetSockName(holder, &local), 0);
  s.broadcastPort = net::NetToHost16(local.port);
  // The responder is a temporary that is gone after this statement; what remains is a port number
  // on which it no longer listens.
  s.agentPort =
      snmptest::TestResponder([](const Received&) { return std::vector<Reply>{}; }).port();
  snmpbrowser::SetSnmpSettings(s);
  snmpbrowser::SendBroadcast("never sent");
  // The socket is created and kept in the state even though its bind failed; TearDown closes it.
  EXPECT_NE(State().BroadcastSocket, net::kInvalidSocket);
  net::SockAddrIn bound;
  ASSERT_EQ(net::GetSockName(State().BroadcastSocket, &bound), 0);
  EXPECT_EQ(bound.port, 0);  // not bound: nothing went out, so no port was taken either
  net::CloseSocket(holder);
}

}  // namespace
