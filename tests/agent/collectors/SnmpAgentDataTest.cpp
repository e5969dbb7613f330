// The agent's SNMP step: the answer rows, the own client against a scripted agent and a
// recorded Windows XP walk, and the step through the control library and without it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "agent/collectors/AgentSnmp.h"
#include "agent/collectors/SnmpAgentData.h"
#include "agent/collectors/SnmpAnswers.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/snmpbrowser/DeviceFixture.h"
#include "tests/snmpbrowser/TestResponder.h"
#include "tests/snmpbrowser/TsharkRows.h"

namespace {

using collectortest::Put;

std::string Text(const dat::Variant& v) {
  std::string s;
  v.ToText(&s);
  return s;
}

// Cuts a log into lines that can be compared with a fixed list. std::getline stops at the line
// feed and leaves the carriage return, which is removed here; the date is dropped because it
// differs from run to run.
std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The log writer puts the date in front: keep the text after it.
    const std::size_t tab = line.find('\t');
    // A line without a tab is kept whole, so nothing is lost if it has no date.
    out.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
  }
  return out;
}

// Feeds raw answer names and values to SnmpSystemReport and compares one member of the record with
// the text expected. No client or socket takes part, so a failure here points to the rows
// themselves.
TEST(SnmpAnswerRows, RawNamesIntoTheRecord) {
  struct Row {
    std::string name, value;
  };
  struct Case {
    const char* what;
    std::vector<Row> answers;
    const char* member;
    std::string expected;
  };
  const std::string cq = "1.3.6.1.4.1.129.104.";
  const std::string dl = "1.3.6.1.4.1.133.34.213.12.1.";
  // Memory is given in KB and cut to whole MB: 523760 / 1024 gives 511. A text that is no finite
  // number is shown as it came, and a minus sign is dropped. Dell's total is used only when no
  // module has been listed before it. The processor count is the last index plus one, so index 9
  // alone reads "10 x". Of the cache rows, the one ending in .2 is shown, and the 16 ending in .1
  // is not.
  const std::vector<Case> cases = {
      {"loopback left out",
       {{"1.3.6.1.2.1.2.2.1.2.1", "MS TCP Loopback interface"},
        {"1.3.6.1.2.1.2.2.1.2.2", "Intel PRO/100"}},
       "Nettverkskort",
       ";Intel PRO/100"},
      {"memory size", {{"1.3.6.1.2.1.25.2.2.0", "523760"}}, "MEM", ";Total Memory: 511 MB"},
      {"memory not a number", {{"1.3.6.1.2.1.25.2.2.0", "lots"}}, "MEM", ";Total Memory: lots"},
      {"memory empty", {{"1.3.6.1.2.1.25.2.2.0", ""}}, "MEM", ""},
      {"memory infinite", {{"1.3.6.1.2.1.25.2.2.0", "inf"}}, "MEM", ";Total Memory: inf"},
      {"memory nan", {{"1.3.6.1.2.1.25.2.2.0", "nan"}}, "MEM", ";Total Memory: nan"},
      {"memory negative", {{"1.3.6.1.2.1.25.2.2.0", "-2048"}}, "MEM", ";Total Memory: 2 MB"},
      {"sysContact", {{"1.3.6.1.2.1.1.4.0", "Ops"}}, "MIBContact", "Ops"},
      {"sysLocation", {{"1.3.6.1.2.1.1.6.0", "Rack 2"}}, "MIBLocation", "Rack 2"},
      {"Compaq serial", {{cq + "2.2.2.1.0", "SGH123"}}, "Serienummer", "SGH123"},
      {"Compaq BIOS", {{cq + "1.2.6.1.0", "P29"}}, "BiosVer", "P29"},
      {"Compaq monitors",
       {{cq + "2.2.7.2.1", "V75"}, {cq + "2.2.7.2.2", "P110"}},
       "Monitor",
       ";V75;P110"},
      {"Compaq OS three parts",
       {{cq + "11.2.2.1.0", "Windows"}, {cq + "11.2.2.2.0", "2000"}, {cq + "11.2.2.3.0", "SP4"}},
       "OS",
       "Windows 2000 SP4"},
      {"Dell model", {{dl + "130.44.10.1.9.1", "PowerEdge 2650"}}, "MaskinType", "PowerEdge 2650"},
      {"Dell serial", {{dl + "130.44.10.1.11.1", "ABC1234"}}, "Serienummer", "ABC1234"},
      {"Dell BIOS",
       {{dl + "130.44.50.1.7.1.1", "Dell"}, {dl + "130.44.50.1.8.1.1", "A07"}},
       "BiosVer",
       "Dell A07"},
      {"Dell OS",
       {{dl + "131.16.10.1.6.1", "Windows Server"}, {dl + "131.16.10.1.7.1", "2003"}},
       "OS",
       "Windows Server 2003"},
      {"Dell total alone", {{dl + "131.16.20.1.5.1", "1048576"}}, "MEM", ";Total Memory: 1024 MB"},
      {"Dell processor family",
       {{dl + "136.76.30.1.8.1.1", "Xeon"}, {dl + "136.76.30.1.16.1.1", "Family 15"}},
       "CPU",
       "Xeon Family 15"},
      {"Dell speed", {{dl + "136.76.30.1.12.1.1", "2400"}}, "CPUSpeed", "2400"},
      {"two Compaq processors",
       {{cq + "1.2.2.1.1.3.0", "Xeon"},
        {cq + "1.2.2.1.1.3.1", "Xeon"},
        {cq + "1.2.2.1.1.4.0", "1000"},
        {cq + "1.2.2.1.1.4.1", "1000"},
        {cq + "1.2.2.3.1.3.0.1", "16"},
        {cq + "1.2.2.3.1.3.0.2", "256"},
        {cq + "1.2.2.3.1.3.1.2", "256"}},
       "CPU",
       "2 x Xeon 1000 MHz (256 Kb L2Cache)"},
      {"ten processors", {{cq + "1.2.2.1.1.3.9", "Xeon"}}, "CPU", "10 x Xeon"},
      {"Compaq memory modules",
       {{cq + "2.2.4.5.1.3.1", "262144"}, {cq + "2.2.4.5.1.3.2", "262144"}},
       "MEM",
       ";Memory Slot 1: 256 MB;Memory Slot 2: 256 MB"},
      {"Compaq OS",
       {{cq + "11.2.2.1.0", "Windows"}, {cq + "11.2.2.2.0", "2000"}},
       "OS",
       "Windows 2000"},
      {"Dell total after modules",
       {{dl + "136.76.50.1.14.1.1", "524288"}, {dl + "131.16.20.1.5.1", "524288"}},
       "MEM",
       ";Memory Slot 1: 512 MB"},
      {"Dell processor",
       {{dl + "136.76.30.1.8.1.1", "Pentium"},
        {dl + "136.76.30.1.12.1.1", "933"},
        {dl + "136.76.40.1.12.1.2", "256"}},
       "CPU",
       "Pentium 933 MHz (256 Kb L2Cache)"},
      {"sysDescr", {{"1.3.6.1.2.1.1.1.0", "Linux box"}}, "MIBDescription", "Linux box"},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, while the answers within a case build on one another: three OS
    // answers in this order become "Windows 2000 SP4".
    dat::UnitRecord r;
    for (const Row& a : c.answers) agent::SnmpSystemReport(r, a.name, a.value);
    // The member is found by its name, so the table does not depend on the order of the record's
    // members.
    const int index = [&] {
      for (int i = 0; i < dat::kUnitMemberCount; ++i)
        if (std::string(dat::UnitMemberName(i)) == c.member) return i;
      return -1;
    }();
    EXPECT_EQ(Text(*dat::UnitVariantMember(r, index)), c.expected) << c.what;
  }
  dat::UnitRecord r;
  // A name below 311 leaves the operating system empty, while one below 23 is enough to fill it
  // in. Both calls use the same record, so the empty check has to come first.
  agent::SnmpVendorOf(r, "1.3.6.1.4.1.311.1.1.3.1.1");
  EXPECT_TRUE(r.OS.IsEmpty());
  agent::SnmpVendorOf(r, "1.3.6.1.4.1.23.1.6");
  EXPECT_EQ(Text(r.OS), "Novell Netware");
}

// Each octet adds seven bits, and one of 128 or more says that another follows. So 255.127 is 127
// * 128 + 127 = 16383, the largest number two octets can hold, and 16384 needs 129.128.0.
TEST(SnmpAnswerRows, DottedNames) {
  for (const auto& [raw, dotted] : std::vector<std::pair<std::string, std::string>>{
           {"1.3.6.1.4.1.129.104.1.2.2.1.1.3.0", "1.3.6.1.4.1.232.1.2.2.1.1.3.0"},
           {"1.3.6.1.4.1.133.34.213.12.1", "1.3.6.1.4.1.674.10892.1"},
           {"1.3.6.1.4.1.255.127", "1.3.6.1.4.1.16383"},
           {"1.3.6.1.4.1.129.128.0", "1.3.6.1.4.1.16384"},  // three octets
           {"1.3.6.1.2.1.126.5", "1.3.6.1.2.1.126.5"}}) {   // 126 drops nothing
    EXPECT_EQ(agent::DottedName(raw), dotted) << raw;
  }
}

// Base for tests of the agent's own client. The SNMP settings are shared by the whole process, so
// they are saved before a test and put back after it; otherwise a test's port and wait would leak
// into the next.
class OwnClient : public collectortest::CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    saved = snmpbrowser::GetSnmpSettings();
  }
  void TearDown() override {
    snmpbrowser::SetSnmpSettings(saved);
    CollectorTest::TearDown();
  }
  void UsePort(std::uint16_t port, int waitMs) {
    // Starts from the saved settings, not the current ones, so repeated calls in one test do not
    // build on each other.
    snmpbrowser::SnmpSettings s = saved;
    s.agentPort = port;
    s.defaultWait = std::chrono::milliseconds(waitMs);
    snmpbrowser::SetSnmpSettings(s);
  }
  // The control library in a Common Files folder of the test's own, named by the registry.
  void ControlInCommonFiles() {
    // The folder has to exist before the copy, because copy_file does not create it.
    std::filesystem::create_directories(common / "Zenvolta");
    std::filesystem::copy_file(ZV_SNMPBROWSER, common / "Zenvolta/zvSNMPBrowser.ocx");
    SetText("Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
            common.path().string());
  }
  snmpbrowser::SnmpSettings saved;
  testsupport::TempDir common;
};

// The peer names itself as a Compaq device in its answer to the system object id. The client must
// then fill the record from Compaq names and send no request below Dell's number, and its ids must
// rise by one from request to request.
TEST_F(OwnClient, ACompaqServerIsNeverAskedForDell) {
  const std::string compaqName = snmptest::NameOctets("1.3.6.1.4.1.129.104.2.2.4.2.0");
  snmptest::TestResponder agentPeer([&](const snmptest::Received& r) {
    std::vector<snmptest::Reply> replies;
    // A request with a negative id gets no answer, as there is no id to answer to.
    if (r.id < 0) return replies;
    snmptest::ResponseSpec spec;
    spec.id = r.id;
    spec.nameOctets = r.nameOctets;
    spec.value = r.nameOctets == compaqName ? "ProLiant DL380" : "x";
    if (r.message.name == "1.3.6.1.2.1.1.2.0") {
      // A forged answer with another id first: not this request's.
      snmptest::ResponseSpec forged = spec;
      // Adding 7 modulo 256 always gives an id other than the real one. The name is that of the
      // system description, so a client that took this answer would put "forged" in
      // MIBDescription, which is checked below.
      forged.id = (r.id + 7) % 256;
      forged.nameOctets = snmptest::NameOctets("1.3.6.1.2.1.1.1.0");
      forged.value = "forged";
      replies.push_back({snmptest::BuildResponse(forged)});
      // Tag 0x06 marks an object identifier, so the value has to be the encoded octets of the name
      // and not its text. 129.104 decodes to 232, which the probe returns in dotted form.
      spec.valueTag = 0x06;
      spec.value = snmptest::NameOctets("1.3.6.1.4.1.129.104.1");
    }
    replies.push_back({snmptest::BuildResponse(spec)});
    return replies;
  });
  UsePort(agentPeer.port(), 300);
  agent::AgentSnmp client(state);
  std::string host = "127.0.0.1", community = "public";
  EXPECT_EQ(client.ProbeSystemMib(host, community), "1.3.6.1.4.1.232.1");
  agent::QueryServerMibs(client, host, community);
  EXPECT_EQ(Text(state.AgentFields.MaskinType), "ProLiant DL380");
  EXPECT_NE(Text(state.AgentFields.MIBDescription), "forged");
  bool dell = false, compaqTables = false;
  int lastId = -1;
  for (const auto& r : agentPeer.Requests()) {
    // The peer keeps names as raw octets, so Dell's 674 is looked for as 133.34 and Compaq's 232
    // as 129.104.
    if (r.message.name.find("133.34") != std::string::npos) dell = true;
    // Without this check a client that stopped after the probe would pass, since it would not ask
    // for Dell either.
    if (r.message.name.find("129.104.14.2.2.1.1") != std::string::npos) compaqTables = true;
    if (lastId >= 0) {
      // The id is one byte and wraps, so the one after 255 is 0. The first request has no
      // predecessor and is skipped through lastId being -1.
      EXPECT_EQ(r.id, (lastId + 1) % 256);
    }  // one past the last sent
    lastId = r.id;
  }
  EXPECT_FALSE(dell);
  EXPECT_TRUE(compaqTables);
}

// Pins the exact octets of a get, then lets tshark decode the same packet where it is installed,
// so that the fixed bytes are also read by a decoder other than the project's own.
TEST_F(OwnClient, TheGoldenRequestOnTheWire) {
  snmptest::TestResponder agentPeer(snmptest::EchoScript("lt-test-host"));
  UsePort(agentPeer.port(), 300);
  agent::AgentSnmp client(state);
  client.SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.1.5.0", "System MIB");
  EXPECT_EQ(client.module().answerValue, "lt-test-host");
  const auto requests = agentPeer.Requests();
  // A get that is answered is sent just once. ASSERT is used because the lines below read the
  // first element.
  ASSERT_EQ(requests.size(), 1u);
  const std::string golden = snmptest::Octets(
      {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 0x70, 0x75, 0x62, 0x6C, 0x69, 0x63, 0xA0,
       0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
       0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00, 0x05, 0x00});
  EXPECT_EQ(requests[0].bytes, golden);
  // Without both tools the test ends here and passes on the comparison of bytes alone.
  if (!snmptest::HaveProgram("tshark") || !snmptest::HaveProgram("text2pcap")) return;
  testsupport::TempDir dir;
  const auto rows = snmptest::DecodeWithTshark(requests, dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].version, "0");
  EXPECT_EQ(rows[0].community, "public");
  EXPECT_EQ(rows[0].pdu, "0");  // get-request
  // A new client gives its first request the id 1, not 0.
  EXPECT_EQ(rows[0].requestId, "1");
  EXPECT_EQ(rows[0].name, "1.3.6.1.2.1.1.5.0");
}

TEST_F(OwnClient, LateAndStrayAnswersAreIgnored) {
  // This client has sent nothing, so even a well-formed answer matches no request. The answers are
  // handed straight to the decoder, without a socket.
  agent::AgentSnmp client(state);
  snmptest::ResponseSpec spec;
  spec.id = 5;
  spec.nameOctets = snmptest::NameOctets("1.3.6.1.2.1.1.1.0");
  spec.value = "late";
  std::string version, community, pdu, id, status, oid, value;
  // Nothing awaited: not taken.
  EXPECT_FALSE(client.DecodeSnmpResponse(snmptest::BuildResponse(spec), version, community, pdu, id,
                                         status, oid, value, nullptr, nullptr));
  // Cut short: dropped.
  std::string whole = snmptest::BuildResponse(spec);
  // One octet is missing at the end, so the lengths stated in the message reach past the data that
  // is there.
  EXPECT_FALSE(client.DecodeSnmpResponse(whole.substr(0, whole.size() - 1), version, community, pdu,
                                         id, status, oid, value, nullptr, nullptr));
  // The name in both answers is the system description, so an answer that slipped through would
  // show in this field.
  EXPECT_TRUE(state.AgentFields.MIBDescription.IsEmpty());
}

// Runs the whole query against answers recorded from a real system. The loopback card must be left
// out while the wireless card is listed, and the memory text comes from the recording.
TEST_F(OwnClient, WindowsXpWalkOfItsRecording) {
  std::string error;
  snmptest::FixturePeer xp("windows_xp", &error);
  ASSERT_TRUE(xp.ok()) << error;
  UsePort(xp.peer().port(), 1000);
  agent::AgentSnmp client(state);
  std::string host = "127.0.0.1", community = "public";
  agent::QueryServerMibs(client, host, community);
  const std::string cards = Text(state.AgentFields.Nettverkskort);
  EXPECT_EQ(cards.find("Loopback"), std::string::npos) << cards;
  EXPECT_NE(cards.find("Intel(R) PRO/Wireless 2200BG"), std::string::npos) << cards;
  EXPECT_EQ(Text(state.AgentFields.MEM), ";Total Memory: 991 MB");
}

// The walk goes on while the answer's name holds the prefix anywhere, not only at its start;
// the answer outside it ends the walk, whose socket stays open until the next query.
TEST_F(OwnClient, AWalkGoesOnWhileTheNameHoldsThePrefix) {
  // The prefix ends in a dot while the walk starts from the name without it, so the start name
  // itself does not hold the prefix.
  const std::string prefix = "1.3.6.1.2.1.2.2.1.2.";
  // Maps the name asked for to the next name and its value. The second answer has the prefix in
  // the middle, after 1.3.6.1.4.1.9., and the third does not hold it at all, which gives a walk of
  // three requests.
  const std::map<std::string, std::pair<std::string, std::string>> next = {
      {"1.3.6.1.2.1.2.2.1.2", {prefix + "1", "eth0"}},
      {prefix + "1", {"1.3.6.1.4.1.9.1.3.6.1.2.1.2.2.1.2.7", "held inside"}},
      {"1.3.6.1.4.1.9.1.3.6.1.2.1.2.2.1.2.7", {"1.3.6.1.2.1.3.1.1", "outside"}},
  };
  snmptest::TestResponder agentPeer([&](const snmptest::Received& r) {
    std::vector<snmptest::Reply> replies;
    if (r.id < 0) return replies;
    const auto it = next.find(r.message.name);
    snmptest::ResponseSpec spec;
    spec.id = r.id;
    // A name that is not in the map is echoed with the value "x"; the plain get at the end of the
    // test relies on this.
    spec.nameOctets = it == next.end() ? r.nameOctets : snmptest::NameOctets(it->second.first);
    spec.value = it == next.end() ? "x" : it->second.second;
    replies.push_back({snmptest::BuildResponse(spec)});
    return replies;
  });
  UsePort(agentPeer.port(), 2000);
  agent::AgentSnmp client(state);
  client.SnmpWalk("127.0.0.1", "public", "1.3.6.1.2.1.2.2.1.2", prefix, "Network");
  std::vector<std::string> asked;
  for (const auto& r : agentPeer.Requests()) asked.push_back(r.message.name);
  // The name outside the prefix was answered but is not asked for in turn, so it must not appear
  // in this list.
  EXPECT_EQ(asked, (std::vector<std::string>{"1.3.6.1.2.1.2.2.1.2", prefix + "1",
                                             "1.3.6.1.4.1.9.1.3.6.1.2.1.2.2.1.2.7"}));
  // The answer that ends the walk has still been decoded, so its value is the last one the module
  // holds.
  EXPECT_EQ(client.module().answerValue, "outside");
  EXPECT_NE(state.AgentSocket, -1);
  client.SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.1.5.0", "System MIB");
  EXPECT_EQ(state.AgentSocket, -1);  // the get closes what it opened
}

// An agent whose next names go round a loop inside the prefix: the walk ends once a name
// comes back instead of asking for ever.
TEST_F(OwnClient, AWalkEndsWhenTheAgentsNamesComeRoundAgain) {
  const std::string prefix = "1.3.6.1.2.1.2.2.1.2.";
  // Three loops: one name repeated, two names in turn and three in turn. Comparing an answer with
  // just the one before it would catch the first loop but not the other two.
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{prefix + "1", prefix + "1"},
        std::vector<std::string>{prefix + "1", prefix + "2"},
        std::vector<std::string>{prefix + "3", prefix + "4", prefix + "5"}}) {
    // Atomic because the peer answers while the test's own thread is inside the walk.
    std::atomic<int> count{0};
    snmptest::TestResponder agentPeer([&](const snmptest::Received& r) {
      std::vector<snmptest::Reply> replies;
      // After 60 answers the peer falls silent, so a walk that never noticed the loop would still
      // come to an end and fail the limit below instead of hanging.
      if (r.id < 0 || ++count > 60) return replies;
      snmptest::ResponseSpec spec;
      spec.id = r.id;
      // The count has already been raised, so one is taken off: the first request gets the first
      // name, and the list starts again after its last.
      spec.nameOctets = snmptest::NameOctets(names[(count - 1) % names.size()]);
      spec.value = "card";
      replies.push_back({snmptest::BuildResponse(spec)});
      return replies;
    });
    UsePort(agentPeer.port(), 2000);
    agent::AgentSnmp client(state);
    client.SnmpWalk("127.0.0.1", "public", "1.3.6.1.2.1.2.2.1.2", prefix, "Network");
    const std::size_t asked = agentPeer.Requests().size();
    // The upper limit leaves room for a late discovery of the loop, 8 requests for two names and
    // 12 for three. The lower one makes sure that the walk did go round the names before it
    // stopped.
    EXPECT_LE(asked, 4 * names.size()) << names.size();
    EXPECT_GE(asked, names.size()) << names.size();
    // A walk leaves its socket open, and the next turn uses a new client with the same state, so
    // it is closed here.
    state.CloseAgentSocket();
  }
}

// After id 255 the next request carries 0 and its answer is taken; a type the client does
// not decode is reported with its tag and its raw content.
TEST_F(OwnClient, IdsWrapAfter255AndUnknownTypesKeepTheirBytes) {
  snmptest::TestResponder agentPeer([&](const snmptest::Received& r) {
    std::vector<snmptest::Reply> replies;
    if (r.id < 0) return replies;
    snmptest::ResponseSpec spec;
    spec.id = r.id;
    spec.nameOctets = r.nameOctets;
    // Tag 0x44 is 68 in decimal, the number shown in the text expected below.
    spec.valueTag = 0x44;
    // The literal is split because a hex escape takes in all hex digits that follow: "\x02ab"
    // would be read as one escape instead of the octet 2 and the letters a and b.
    spec.value =
        "\x01\x02"
        "ab";
    replies.push_back({snmptest::BuildResponse(spec)});
    return replies;
  });
  UsePort(agentPeer.port(), 2000);
  agent::AgentSnmp client(state);
  // Puts the counter at its last value, so the next id is (255 + 1) % 256 = 0 without 255 requests
  // being sent first.
  client.module().lastIssuedId = 255;
  client.SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.1.5.0", "System MIB");
  const auto requests = agentPeer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, 0);
  // The id 0 has to count as a real answer and must not be taken for "nothing answered".
  EXPECT_EQ(client.module().answeredId, 0);
  EXPECT_EQ(client.module().answerValue,
            "Ukjent format:68  Data: \x01\x02"
            "ab");
}

// A host whose agent keeps silent: the probe gives up after its first request.
TEST_F(OwnClient, ASilentHostIsAskedOnlyForItsSysObjectId) {
  snmptest::TestResponder agentPeer(
      [](const snmptest::Received&) { return std::vector<snmptest::Reply>{}; });
  UsePort(agentPeer.port(), 200);
  agent::AgentSnmp client(state);
  // When the first question gets no answer within the wait of 200 ms, the probe returns an empty
  // text and asks for none of the other system names, which saves one wait for each.
  EXPECT_EQ(client.ProbeSystemMib("127.0.0.1", "public"), "");
  // The probe has returned, so no request comes after the ones the peer has seen by now.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The peer may note the request a little after the probe has returned, so the list is polled for
  // up to ten seconds instead of being read once.
  while (agentPeer.Requests().empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto requests = agentPeer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].message.name, "1.3.6.1.2.1.1.2.0");
}

// A closed port of the loopback: the kernel refuses each request at once. The waits are ten
// minutes long, so a wait that ignored the refusal would outlast the test's time-out.
TEST_F(OwnClient, ARefusedRequestEndsItsWaitAsOneWithoutAnswer) {
  // Nothing listens on this port. The same client then runs a probe, a get and a walk, so each of
  // the three ways to send has to notice the refusal.
  UsePort(snmptest::FreeUdpPort(), 600000);
  agent::AgentSnmp client(state);
  EXPECT_EQ(client.ProbeSystemMib("127.0.0.1", "public"), "");
  client.SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.25.2.2.0", "Memory");
  client.SnmpWalk("127.0.0.1", "public", "1.3.6.1.2.1.2.2.1.2.0", "1.3.6.1.2.1.2.2.1.2.",
                  "Network");
  EXPECT_EQ(client.module().answerValue, "");
  // A request counts as answered when these two ids are equal, so a refusal has to leave them
  // different.
  EXPECT_NE(client.module().answeredId, client.module().sentId);
  EXPECT_TRUE(state.AgentFields.Nettverkskort.IsEmpty());

  // An answer that comes within the wait is still taken.
  snmptest::TestResponder agentPeer(snmptest::EchoScript("lt-test-host"));
  // The client already exists, so this also shows that it reads the port from the settings for
  // each query and not once when it is built. It must work again after the refusals.
  UsePort(agentPeer.port(), 600000);
  client.SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.1.5.0", "System MIB");
  EXPECT_EQ(client.module().answerValue, "lt-test-host");
}

// Runs the complete step against a real snmpd. The daemon is started once for the suite and shared
// by its tests, which are skipped where it is not available.
class SnmpStep : public OwnClient {
 protected:
  static void SetUpTestSuite() { peer.Start("public", false); }
  static void TearDownTestSuite() { peer.Stop(); }
  void SetUp() override {
    if (!peer) GTEST_SKIP() << "snmpd not available";
    OwnClient::SetUp();
    UsePort(peer->port(), 600);
    // The tests compare the log line by line, and the one with the step switched off needs logging
    // on for its empty log to mean anything.
    agent::DebugOption = "1";
  }
  static inline snmptest::SuitePeer peer;
};

// With SNMPAgent=0 the step ends before it logs or writes a slot. Slot 39 stays empty here, which
// differs from the "0" that stands for a query nobody answered.
TEST_F(SnmpStep, SwitchedOffSendsNothing) {
  Put(program / "LUMITAX.INI", "[Options]\r\nSNMPAgent=0\r\n");
  agent::SnmpAgentDataStep(state);
  EXPECT_TRUE(state.Info[39].IsEmpty());
  EXPECT_TRUE(state.Info[58].IsEmpty());
  EXPECT_EQ(Log(), "");
}

// No control library is in place, so loading fails, the registration finds nothing and the log
// shows False. The agent's own client then queries the same snmpd, and the slots and the location
// are filled as if the control had worked.
TEST_F(SnmpStep, UnregisteredControlGivesWayToTheOwnClient) {
  agent::SnmpAgentDataStep(state);
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"Checking SNMP OCX", "Loading SNMP OCX",
                                                    "Register SNMP OCX: 429:", "SNMPRes = False",
                                                    "Unloading SNMP OCX",
                                                    "SNMPComputer: ", "SNMPSerialnumber: "}));
  EXPECT_EQ(Slot(39), "1");
  EXPECT_EQ(Slot(58), "public");
  EXPECT_EQ(Text(state.AgentFields.MIBLocation), "Test rack 7");
  // The own client's answer is no answer of the control: the viewer's SNMP pane stays off.
  EXPECT_FALSE(state.SnmpAgentAnswered);
}

// The first load fails, the library is registered from the Common Files folder, and the second
// "Loading SNMP OCX" line shows the new attempt. This time the control itself answers, which also
// fills the community and sets SnmpAgentAnswered.
TEST_F(SnmpStep, ControlRegisteredFromTheCommonFilesFolder) {
  ControlInCommonFiles();
  agent::SnmpAgentDataStep(state);
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"Checking SNMP OCX", "Loading SNMP OCX",
                                                    "Register SNMP OCX: 429:", "Loading SNMP OCX",
                                                    "SNMPRes = True", "Unloading SNMP OCX",
                                                    "SNMPComputer: ", "SNMPSerialnumber: "}));
  EXPECT_EQ(Slot(39), "1");
  EXPECT_EQ(Slot(58), "public");
  EXPECT_EQ(Text(state.AgentFields.MIBLocation), "Test rack 7");
  EXPECT_EQ(Text(state.AgentFields.SNMPCommunity), "public");
  EXPECT_TRUE(state.SnmpAgentAnswered);
}

// No SNMP agent on the PC: the control's walk and the own probe are refused at once, and the
// record says that nothing answered.
class RefusedSnmpStep : public OwnClient {
 protected:
  void SetUp() override {
    OwnClient::SetUp();
    // One port is used for both clients: the control takes it from the environment and the agent's
    // own client from the settings. It is picked anew for each test, as a port where nothing
    // listens.
    port = snmptest::FreeUdpPort();
    // The control library reads its own settings from the environment, its longest wait a minute.
    setenv(snmpbrowser::kAgentPortVariable, std::to_string(port).c_str(), 1);
    setenv(snmpbrowser::kDefaultWaitVariable, "60000", 1);
    // Ten minutes for the agent's own client, so the test can finish in time only if the refusal
    // ends the wait.
    UsePort(port, 600000);
    agent::DebugOption = "1";
  }
  std::uint16_t port = 0;
};

// The control loads after its registration but gets no answer, so the log shows False after the
// second load. The own client then fails as well, and slot 39 gets "0" with an empty community.
TEST_F(RefusedSnmpStep, BothRoadsGiveSnmpStatZero) {
  ControlInCommonFiles();
  agent::SnmpAgentDataStep(state);
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"Checking SNMP OCX", "Loading SNMP OCX",
                                                    "Register SNMP OCX: 429:", "Loading SNMP OCX",
                                                    "SNMPRes = False", "Unloading SNMP OCX",
                                                    "SNMPComputer: ", "SNMPSerialnumber: "}));
  EXPECT_EQ(Slot(39), "0");
  EXPECT_EQ(Slot(58), "");
  EXPECT_TRUE(state.AgentFields.MIBLocation.IsEmpty());
}

}  // namespace
