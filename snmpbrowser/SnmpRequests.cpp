#include "snmpbrowser/SnmpRequests.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "common/net/wsockbas.h"
#include "common/snmp/SnmpMessage.h"
#include "common/snmp/WalkLoop.h"
#include "snmpbrowser/ReceiveWindow.h"
#include "snmpbrowser/SnmpHooks.h"
#include "snmpbrowser/SnmpSettings.h"

namespace snmpbrowser {
namespace {

constexpr const char* kBroadcastHost = "255.255.255.255";
constexpr auto kPollSlice = std::chrono::milliseconds(10);

void OnRequestReadable();
void OnBroadcastReadable();

// Bookkeeping of the request in progress, beside the shared state.
struct Exchange {
  int lastIssuedId = 0;    // survives ResetSnmpState, so ids never step back
  bool answered = false;   // the last request has its answer
  bool refused = false;    // the socket reported that the last request's answer will not come
  bool broadcast = false;  // the last request went out as a broadcast
  int broadcastId = -1;    // id of the last broadcast
  ReceiveWindow requestWindow{[] { OnRequestReadable(); }};
  ReceiveWindow broadcastWindow{[] { OnBroadcastReadable(); }};
};

thread_local SnmpState tState;

Exchange& Current() {
  thread_local Exchange exchange;
  return exchange;
}

bool IsAnswerTo(const snmp::DecodedMessage& m, int id) {
  return m.pduKind == "GetResponse" && m.version == "0" && m.requestId == std::to_string(id);
}

// The agent's address from "address:port".
std::string AnswerHost(const std::string& peer) {
  std::size_t colon = peer.rfind(':');
  return colon == std::string::npos ? peer : peer.substr(0, colon);
}

void OnRequestReadable() {
  SnmpState& s = tState;
  Exchange& x = Current();
  if (s.RequestSocket == net::kInvalidSocket) return;
  int error = 0;
  std::string data = wsock::ReceiveData(s.RequestSocket, false, nullptr, &error);
  if (wsock::NoAnswerWillCome(error) && !x.broadcast) x.refused = true;
  if (data.empty()) return;
  snmp::DecodedMessage m;
  if (!snmp::DecodeSnmpMessage(data, &m) || x.broadcast || !IsAnswerTo(m, s.LastSentId)) return;

  if (s.SingleValueMode) {
    if (!s.SingleValue.empty()) return;
    std::string name = m.name;
    std::string value = m.value;
    std::string parentKey, imageKey, nodeKey, parentImage;
    bool prepend = false;
    bool replace = false;
    Knowledge().DecodeDeviceInfo(name, value, parentKey, imageKey, nodeKey, parentImage, prepend,
                                 replace);
    s.SingleValue = value.empty() ? m.value : value;
    return;
  }
  // A second answer to the same id (the probe asks with several communities) only goes to
  // the tree: the first one is the answer.
  bool first = !x.answered;
  if (first) {
    s.AnswerCommunity = m.community;
    s.LastAnswerOid = m.name;
  }
  std::string host = AnswerHost(wsock::PeerAddressText(s.RequestSocket));
  Tree().AddTreeview(host, m.errorStatus, m.name, m.value, m.community);
  if (first) {
    s.LastAnswerId = s.LastSentId;
    // As the tree and the decoder left it: the probes read the rewritten text.
    s.LastAnswerValue = m.value;
    x.answered = true;
  }
}

void OnBroadcastReadable() {
  SnmpState& s = tState;
  Exchange& x = Current();
  if (s.BroadcastSocket == net::kInvalidSocket) return;
  std::string sender;
  std::string data = wsock::ReceiveData(s.BroadcastSocket, true, &sender);
  if (data.empty()) return;
  snmp::DecodedMessage m;
  if (!snmp::DecodeSnmpMessage(data, &m) || !IsAnswerTo(m, x.broadcastId)) return;
  std::string name = m.name;
  Tree().AddTreeview(sender, m.errorStatus, m.name, m.value, m.community);
  // Answers that come after a later request went out only go to the tree.
  if (x.broadcast && s.LastSentId == x.broadcastId && !x.answered) {
    s.LastAnswerId = x.broadcastId;
    s.LastAnswerOid = name;
    s.LastAnswerValue = m.value;
    x.answered = true;
  }
}

void OpenRequestSocket(const std::string& host) {
  SnmpState& s = tState;
  CloseSnmpSocket();
  s.RequestSocket = net::Socket(net::SocketType::kDatagram);
  if (s.RequestSocket == net::kInvalidSocket) return;
  // Neither is tested: a socket left blocking still reads when its window is told, and after a
  // failed connect the request goes nowhere and ends by its wait.
  (void)net::SetNonBlocking(s.RequestSocket, true);
  (void)net::Connect(s.RequestSocket, wsock::HostToAddress(host), GetSnmpSettings().agentPort);
  Current().requestWindow.Attach(s.RequestSocket);
}

// One get or get-next with its wait.
void RunExchange(const char* kind, const std::string& host, const std::string& community,
                 const std::string& oid, const std::string& caption, int timeout) {
  SnmpState& s = tState;
  s.RequestCaption = caption;
  s.LastAnswerOid.clear();
  s.AcceptedOid.clear();
  OpenRequestSocket(host);
  s.RequestKind = kind;
  int id = NextRequestId();
  BuildSnmpMessage(host, community, kind, oid, id);
  WaitForAnswer(timeout);
  if (host != kBroadcastHost) CloseSnmpSocket();
}

bool WaitDefault() {
  int timeout = 0;
  return WaitForAnswer(timeout);
}

std::vector<std::string> SplitCommunities(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = list.find(',', start);
    items.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (items.size() > 1 && items.back().empty()) items.pop_back();
  for (auto& item : items) {
    if (item.empty()) item = "public";
  }
  return items;
}

}  // namespace

SnmpState& State() {
  return tState;
}

int NextRequestId() {
  int id = Current().lastIssuedId + 1;
  return id > 255 ? 0 : id;
}

void BuildSnmpMessage(const std::string& host, const std::string& community,
                      const std::string& pduName, const std::string& oid, int& requestId) {
  SnmpState& s = tState;
  Exchange& x = Current();
  const snmp::OidMode mode =
      s.LastAnswerOid.empty() ? snmp::OidMode::kNumeric : snmp::OidMode::kOctet;
  std::string message;
  bool encoded = snmp::EncodeSnmpMessage(community, pduName, oid, mode, requestId, &message);
  // The id is recorded before the send, whose retries let messages run.
  s.LastSentId = requestId;
  x.lastIssuedId = requestId;
  x.answered = false;
  x.refused = false;
  x.broadcast = host == kBroadcastHost;
  if (x.broadcast) x.broadcastId = requestId;
  if (!encoded) return;
  if (x.broadcast) {
    SendBroadcast(message);
  } else if (s.RequestSocket != net::kInvalidSocket) {
    // A refusal of an earlier datagram on this socket can surface here instead of at a receive.
    if (wsock::SendData(s.RequestSocket, message, GetSnmpSettings().sendRetry) < 0 &&
        wsock::NoAnswerWillCome(net::LastError()))
      x.refused = true;
  }
}

void SendBroadcast(const std::string& message) {
  SnmpState& s = tState;
  const SnmpSettings& settings = GetSnmpSettings();
  CloseSnmpSocket();
  bool canSend = true;
  if (s.BroadcastSocket == net::kInvalidSocket) {
    s.BroadcastSocket = net::Socket(net::SocketType::kDatagram);
    if (s.BroadcastSocket == net::kInvalidSocket) return;
    (void)net::SetNonBlocking(s.BroadcastSocket, true);  // as the request socket's
    // When the port is taken nothing goes out this time; later broadcasts send unbound.
    canSend = net::Bind(s.BroadcastSocket, net::kInaddrAny, settings.broadcastPort) == 0;
  }
  // A refused option makes the send below fail; the broadcast then ends by its wait.
  (void)net::SetBroadcast(s.BroadcastSocket, true);
  Current().broadcastWindow.Attach(s.BroadcastSocket);
  s.RequestKind = "GetRequest";
  if (canSend) {
    (void)net::SendTo(s.BroadcastSocket, message.data(), message.size(), net::kInaddrNone,
                      settings.agentPort);  // a lost broadcast ends by its wait
  }
}

bool WaitForAnswer(int& timeout) {
  SnmpState& s = tState;
  Exchange& x = Current();
  std::chrono::milliseconds limit = GetSnmpSettings().defaultWait;
  if (timeout == 0) {
    timeout = 3;
  } else {
    limit = std::chrono::seconds(std::max(timeout, 0));
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (x.answered) {
      if (s.LastAnswerOid == s.AcceptedOid) return false;
      s.AcceptedOid = s.LastAnswerOid;
      return true;
    }
    if (s.SingleValueMode && !s.SingleValue.empty()) return true;
    // The host said that no answer will come: the same as none in time.
    if (x.refused) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    LetMessagesRun(std::min<std::chrono::milliseconds>(
        kPollSlice, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
}

void SnmpGet(const std::string& host, const std::string& community, const std::string& oid,
             const std::string& caption, int timeout) {
  RunExchange("GetRequest", host, community, oid, caption, timeout);
}

bool SnmpGetNext(const std::string& host, const std::string& community, const std::string& oid,
                 const std::string& caption, int timeout) {
  RunExchange("GetNextRequest", host, community, oid, caption, timeout);
  return tState.LastAnswerOid.find(oid + ".") != std::string::npos;
}

void SnmpWalk(const std::string& host, const std::string& community, const std::string& startOid,
              std::string& root, const std::string& caption) {
  SnmpState& s = tState;
  s.LastAnswerOid.clear();
  s.AcceptedOid.clear();
  std::string octets;
  std::string text;
  if (snmp::EncodeOid(root, snmp::OidMode::kNumeric, &octets, &text)) {
    const bool trailingDot = !root.empty() && root.back() == '.';
    root = trailingDot ? text + "." : text;
  }
  s.RequestCaption = caption;
  s.WalkRoot = root;
  OpenRequestSocket(host);
  s.RequestKind = "GetNextRequest";

  int id = NextRequestId();
  BuildSnmpMessage(host, community, "GetNextRequest", startOid, id);
  if (!WaitDefault()) {
    CloseSnmpSocket();
    return;
  }
  // A name that comes back ends the walk.
  snmp::WalkLoopCheck loop(s.LastAnswerOid);
  // "Contains", not "starts with", as the device walks expect.
  while (s.LastAnswerOid.find(root) != std::string::npos) {
    const std::string next = s.LastAnswerOid;  // sent back octet for octet
    id = NextRequestId();
    BuildSnmpMessage(host, community, "GetNextRequest", next, id);
    if (!WaitDefault() || loop.CameRound(s.LastAnswerOid)) break;
  }
  CloseSnmpSocket();
}

std::string ProbeSystemMib(const std::string& host, std::string& community) {
  static const char* const kFollowUps[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.1.0",
                                           "1.3.6.1.2.1.1.4.0", "1.3.6.1.2.1.1.6.0",
                                           "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.4.1.0"};
  SnmpState& s = tState;
  s.RequestCaption = "System MIB";
  // A sysObjectID accepted by an earlier wait must not hide this one's answer.
  s.AcceptedOid.clear();
  OpenRequestSocket(host);

  const int id = NextRequestId();
  for (const std::string& item : SplitCommunities(community)) {
    int itemId = id;
    BuildSnmpMessage(host, item, "GetRequest", "1.3.6.1.2.1.1.2.0", itemId);
  }
  if (!WaitDefault()) {
    CloseSnmpSocket();
    return {};
  }
  community = s.AnswerCommunity;
  const std::string result = s.LastAnswerValue;
  for (const char* oid : kFollowUps) {
    int next = NextRequestId();
    BuildSnmpMessage(host, community, "GetRequest", oid, next);
    if (!WaitDefault()) break;
  }
  CloseSnmpSocket();
  return result;
}

void CloseSnmpSocket() {
  SnmpState& s = tState;
  if (s.RequestSocket == net::kInvalidSocket) return;
  Current().requestWindow.Detach();
  net::CloseSocket(s.RequestSocket);
  s.RequestSocket = net::kInvalidSocket;
}

void CloseBroadcastSocket() {
  SnmpState& s = tState;
  if (s.BroadcastSocket == net::kInvalidSocket) return;
  Current().broadcastWindow.Detach();
  net::CloseSocket(s.BroadcastSocket);
  s.BroadcastSocket = net::kInvalidSocket;
}

void ClearHostTables() {
  Knowledge().ClearHostTables();
}

void ResetSnmpState() {
  SnmpState& s = tState;
  Knowledge().ResetDeviceState();
  ClearHostTables();
  ClearRecord(s.HostRecord);
  s.LastSentId = 0;
  s.LastAnswerId = 0;
  s.LastAnswerOid.clear();
  s.LastAnswerValue.clear();
  s.WalkRoot.clear();
  s.RequestCaption.clear();
  s.RequestKind.clear();
  s.AcceptedOid.clear();
  Current().answered = false;
}

}  // namespace snmpbrowser
