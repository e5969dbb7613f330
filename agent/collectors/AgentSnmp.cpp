/*
 * Sends SNMP requests one at a time over the state's datagram socket and waits for each answer
 * while the event loop runs. A query opens the socket, takes an id, sends and calls WaitForAnswer;
 * meanwhile the socket's notifier runs the receive handler, and the answer comes back through
 * DecodeSnmpResponse and StoreLastAnswer, which lowers the awaiting flag. All steps share m_,
 * whose id and flags decide which answer is accepted, so a second query must not start while one
 * waits.
 */
#include "agent/collectors/AgentSnmp.h"

#include <QSocketNotifier>
#include <chrono>

#include "agent/collectors/SnmpAnswers.h"
#include "agent/log/AgentLog.h"
#include "base/text/Cp1252.h"
#include "common/net/wsockbas.h"
#include "common/snmp/SnmpMessage.h"
#include "common/snmp/SnmpValue.h"
#include "common/snmp/WalkLoop.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "snmpbrowser/ReceiveWindow.h"
#include "snmpbrowser/SnmpSettings.h"

namespace agent {
namespace {

constexpr auto kSlice = std::chrono::milliseconds(10);

// An error line of the client, written in debug runs only; communities never appear in it.
void Trap(const char* label, int number, const std::string& description) {
  if (DebugOption != "1") return;
  const std::string when = text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                                            strings::CurrentLocale(strings::kAgent));
  WriteAgentLog(label + when, static_cast<std::int16_t>(number), description);
}

// One tag-length-value at pos: false when it runs past the end.
bool ReadTlv(std::string_view m, std::size_t& pos, unsigned char* tag, std::string_view* content) {
  if (pos + 2 > m.size()) return false;
  *tag = static_cast<unsigned char>(m[pos]);
  std::size_t len = static_cast<unsigned char>(m[pos + 1]);
  pos += 2;
  // Long form: the low seven bits count the length bytes that follow, so 82 01 2C means two bytes
  // and a length of 300. A count of 0, the indefinite form, is refused, and so are more than four
  // bytes.
  if (len & 0x80) {
    const std::size_t n = len & 0x7F;
    if (n == 0 || n > 4 || pos + n > m.size()) return false;
    len = 0;
    for (std::size_t i = 0; i < n; ++i) len = len << 8 | static_cast<unsigned char>(m[pos + i]);
    pos += n;
  }
  if (len > m.size() - pos) return false;
  *content = m.substr(pos, len);
  pos += len;
  return true;
}

// The first binding's value of a whole message.
bool ValueTlv(std::string_view m, unsigned char* tag, std::string_view* content) {
  unsigned char t = 0;
  std::string_view c;
  std::size_t pos = 0;
  if (!ReadTlv(m, pos, &t, &c)) return false;
  std::string_view body = c;
  pos = 0;
  // Each ReadTlv overwrites c, so after the loop it holds the last element read, here the PDU's
  // content; the fields before it are only stepped over. The views point into the message, which
  // must outlive them.
  for (int i = 0; i < 3; ++i) {  // version, community, PDU
    if (!ReadTlv(body, pos, &t, &c)) return false;
  }
  std::string_view pdu = c;
  pos = 0;
  for (int i = 0; i < 4; ++i) {  // id, status, index, bindings
    if (!ReadTlv(pdu, pos, &t, &c)) return false;
  }
  std::string_view list = c;
  pos = 0;
  if (!ReadTlv(list, pos, &t, &c)) return false;
  std::string_view binding = c;
  pos = 0;
  if (!ReadTlv(binding, pos, &t, &c)) return false;  // name
  return ReadTlv(binding, pos, tag, content);
}

std::string ValueText(unsigned char tag, std::string_view content) {
  switch (tag) {
    case snmp::kTagInteger:
    case snmp::kTagOctetString:
    case snmp::kTagNull:
    case snmp::kTagIpAddress:
    case snmp::kTagCounter:
    case snmp::kTagGauge:
    case snmp::kTagTimeTicks:
      return snmp::DecodeValue(tag, content);
    case snmp::kTagOid:
      return DottedName(snmp::OctetDottedName(content));
    default:
      return "Ukjent format:" + std::to_string(tag) + "  Data: " + text::Cp1252ToUtf8(content);
  }
}

}  // namespace

// Puts base-128 arcs back together: a byte of 128 or more means that the arc goes on.
// "1.3.6.1.4.1.130.55" gives 2 * 128 + 55 = 311, hence "1.3.6.1.4.1.311". Apply it once only,
// since an arc of 128 or more in a finished name would be taken for an unfinished one.
std::string DottedName(const std::string& raw) {
  if (raw.rfind("1.3", 0) != 0) return raw;
  std::string out = "1.3";
  unsigned long long arc = 0;
  bool open = false;
  std::size_t pos = 3;
  while (pos < raw.size() && raw[pos] == '.') {
    std::size_t end = raw.find('.', pos + 1);
    if (end == std::string::npos) end = raw.size();
    const unsigned long b = std::strtoul(raw.substr(pos + 1, end - pos - 1).c_str(), nullptr, 10);
    arc = arc * 128 + (b & 0x7F);
    open = b >= 128;
    if (!open) {
      out += "." + std::to_string(arc);
      arc = 0;
    }
    pos = end;
  }
  // The name stopped within an arc: what was gathered so far is still written.
  if (open) out += "." + std::to_string(arc);
  return out;
}

AgentSnmp::AgentSnmp(AgentState& state) : state_(state), previous_(state.Snmp) {
  state_.Snmp = this;
}

// Puts the earlier client back, so nested clients must be destroyed in reverse order of creation.
AgentSnmp::~AgentSnmp() {
  state_.Snmp = previous_;
}

bool AgentSnmp::DecodeSnmpResponse(const std::string& message, std::string& version,
                                   std::string& community, std::string& pduType,
                                   std::string& requestId, std::string& errorStatus,
                                   std::string& oid, std::string& value, int* errorNumber,
                                   std::string*) {
  if (errorNumber) *errorNumber = 0;
  snmp::DecodedMessage d;
  unsigned char tag = 0;
  std::string_view content;
  // Decoded twice: the first pass supplies the header fields, the second the value's raw tag and
  // bytes, from which ValueText makes the text. The text parameters are written only once the
  // message is accepted.
  if (!snmp::DecodeSnmpMessage(message, &d) || !ValueTlv(message, &tag, &content)) {
    Trap("103-", 13, "Type mismatch");
    return false;
  }
  // A late answer, or one to another request, is not this client's.
  if (!m_.awaiting || d.pduKind != "GetResponse" || d.requestId != std::to_string(m_.sentId)) {
    return false;
  }
  version = d.version;
  community = d.community;
  pduType = d.pduKind;
  requestId = d.requestId;
  errorStatus = d.errorStatus;
  oid = d.name;
  value = ValueText(tag, content);
  return true;
}

void AgentSnmp::SnmpVendorOf(std::string& value, std::string&) {
  // The agent:: is needed: inside the class the member of the same name hides the free function.
  agent::SnmpVendorOf(state_.AgentFields, value);
}

void AgentSnmp::SnmpSystemReport(std::string& oid, std::string& value, std::string&, std::string&,
                                 std::string&) {
  try {
    agent::SnmpSystemReport(state_.AgentFields, oid, value);
  } catch (const std::exception& e) {
    Trap("109-", 5, e.what());
  }
}

std::string AgentSnmp::SnmpValueText(std::string& oid) {
  return DottedName(oid);
}

void AgentSnmp::StoreLastAnswer(const std::string& oid, std::int16_t requestId,
                                std::int16_t errorStatus, const std::string& value) {
  if (!m_.awaiting || requestId != m_.sentId) return;
  m_.answerOid = oid;
  m_.answeredId = requestId;
  m_.errorStatus = errorStatus;
  m_.answerValue = value;
  m_.awaiting = false;
}

void AgentSnmp::NoAnswer() {
  if (m_.awaiting) m_.refused = true;
}

int AgentSnmp::NextId() {
  // Ids run from 1 to 255, then 0, then 1 again, so they also fit StoreLastAnswer's 16-bit
  // parameter.
  m_.lastIssuedId = m_.lastIssuedId >= 255 ? 0 : m_.lastIssuedId + 1;
  return m_.lastIssuedId;
}

void AgentSnmp::OpenSocket(const std::string& host) {
  state_.CloseAgentSocket();
  // The socket is connected below although it is a datagram one: that fixes the peer, so sends
  // need no address and datagrams from others are not delivered.
  net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
  if (s == net::kInvalidSocket) return;
  // A socket that cannot be set up is not kept: the requests then fail at once instead of
  // going nowhere.
  if (net::SetNonBlocking(s, true) != 0 ||
      net::Connect(s, wsock::HostToAddress(host), snmpbrowser::GetSnmpSettings().agentPort) != 0) {
    net::CloseSocket(s);
    return;
  }
  state_.AgentSocket = s;
  state_.AgentSocketNotifier = wsock::SelectReadNotify(s, [this] { ReceiveHandler(state_); });
}

void AgentSnmp::SendSnmpRequest(const std::string&, const std::string& community,
                                const std::string& pduName, const std::string& oid,
                                int& requestId) {
  std::string message;
  if (!snmp::EncodeSnmpMessage(community, pduName, oid, snmp::OidMode::kNumeric, requestId,
                               &message)) {
    Trap("101-", 5, "Invalid procedure call or argument");
    return;
  }
  if (wsock::SendData(state_.AgentSocket, message) < 0) {
    Trap("101-", 10057, "Socket is not connected");
    return;
  }
  // Setting these after the send is early enough, because answers are handled when the event loop
  // runs in WaitForAnswer. Clearing refused keeps an earlier refusal from ending this wait.
  m_.sentId = requestId;
  m_.awaiting = true;
  m_.refused = false;
}

bool AgentSnmp::WaitForAnswer() {
  // Gives up once more than the wait's whole seconds have passed: 3 to 4 s by default.
  const auto wait = snmpbrowser::GetSnmpSettings().defaultWait;
  const auto start = std::chrono::steady_clock::now();
  // Waits of 1000 ms or more are stretched: 3000 becomes 3999 ms, while 500 stays 500.
  const auto limit = wait + std::chrono::milliseconds(wait.count() < 1000 ? 0 : 999);
  while (m_.awaiting) {
    // The platform said that no answer will come: the same as none in time.
    if (m_.refused) return false;
    if (std::chrono::steady_clock::now() - start > limit) return false;
    snmpbrowser::LetMessagesRun(kSlice);
  }
  // An answer with the same name as the last one counts as none, which stops a walk that makes no
  // progress. It also fails a request that was never sent: with nothing awaited the loop is
  // skipped, and after an earlier success the two names are still equal.
  if (m_.answerOid == m_.previousOid) return false;
  m_.previousOid = m_.answerOid;
  return true;
}

std::string AgentSnmp::ProbeSystemMib(const std::string& host, const std::string& community) {
  static const char* const kNames[] = {
      "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.4.0",
      "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.4.1.0"};
  m_.caption = "System MIB";
  OpenSocket(host);
  std::string result;
  bool first = true;
  for (const char* name : kNames) {
    int id = NextId();
    SendSnmpRequest(host, community, "GetRequest", name, id);
    if (!WaitForAnswer()) break;
    // Only the first name's value is returned; it is empty when that request fails and kept when a
    // later one ends the loop.
    if (first) result = m_.answerValue;
    first = false;
  }
  return result;
}

void AgentSnmp::SnmpGet(const std::string& host, const std::string& community,
                        const std::string& oid, const std::string& caption) {
  m_.caption = caption;
  OpenSocket(host);
  int id = NextId();
  SendSnmpRequest(host, community, "GetRequest", oid, id);
  // The outcome is not passed on: after a timeout module() still holds the earlier answer.
  WaitForAnswer();
  state_.CloseAgentSocket();
}

void AgentSnmp::SnmpWalk(const std::string& host, const std::string& community,
                         const std::string& startOid, const std::string& prefix,
                         const std::string& caption) {
  m_.caption = caption;
  // Without this a walk whose first answer has the name last seen would end at once as a repeat.
  m_.answerOid.clear();
  m_.previousOid.clear();
  OpenSocket(host);
  int id = NextId();
  SendSnmpRequest(host, community, "GetNextRequest", startOid, id);
  if (!WaitForAnswer()) {
    state_.CloseAgentSocket();
    return;
  }
  // A name that comes back ends the walk, as an answer outside the prefix does.
  snmp::WalkLoopCheck loop(m_.answerOid);
  // Under the prefix means holding its text anywhere in the name.
  while (m_.answerOid.find(prefix) != std::string::npos) {
    id = NextId();
    SendSnmpRequest(host, community, "GetNextRequest", m_.answerOid, id);
    if (!WaitForAnswer()) {
      state_.CloseAgentSocket();
      return;
    }
    if (loop.CameRound(m_.answerOid)) return;
  }
  // An answer outside the prefix ends the walk; its socket stays until the next query opens one.
}

void AgentSnmp::ResetSnmpState() {
  const int keep = m_.lastIssuedId;
  // Replacing the whole module also lowers awaiting, so an answer still under way is turned away
  // by DecodeSnmpResponse.
  m_ = AgentSnmpModule();
  m_.lastIssuedId = keep;
  // The first 64 members, User to ChassisType.
  for (int i = 0; i < 64; ++i) {
    if (dat::Variant* v = dat::UnitVariantMember(state_.AgentFields, i)) *v = dat::Variant("");
  }
}

}  // namespace agent
