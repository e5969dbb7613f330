/*
 * Exchanges datagrams with the server: it requests the settings files and stores them, and it
 * uploads the packed unit record. For the settings, GetINIFiles opens the agent socket and sends a
 * request, the socket's notifier runs ReceiveHandler from the event loop, and FetchServerConfig
 * waits, repeats the request and splits the reply into two files. They share AgentSocket,
 * RequestAddress, FetchRunning and ReplyText in the state. Received messages that are not settings
 * replies go to the SNMP client. UploadUnitRecord closes the agent socket and opens its own in the
 * same place.
 */
#include "agent/exchange/ServerExchange.h"

#include <stdlib.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "agent/log/AgentLog.h"
#include "base/text/Cp1252.h"
#include "common/dat/Base64.h"
#include "common/dat/DatFile.h"
#include "common/dat/modLZSS.h"
#include "common/net/wsockbas.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace agent {

// False together with error number 0 makes PassToSnmpClient drop the message without a log line,
// so this body amounts to having no decoder.
bool SnmpClient::DecodeSnmpResponse(const std::string&, std::string&, std::string&, std::string&,
                                    std::string&, std::string&, std::string&, std::string&,
                                    int* errorNumber, std::string*) {
  if (errorNumber) *errorNumber = 0;
  return false;
}
void SnmpClient::SnmpVendorOf(std::string&, std::string&) {}
void SnmpClient::SnmpSystemReport(std::string&, std::string&, std::string&, std::string&,
                                  std::string&) {}
std::string SnmpClient::SnmpValueText(std::string& oid) {
  return oid;
}
void SnmpClient::StoreLastAnswer(const std::string&, std::int16_t, std::int16_t,
                                 const std::string&) {}
void SnmpClient::NoAnswer() {}

namespace {

constexpr char kRequest[] = "LTX@GETCFG";
constexpr std::string_view kSettingsMarker = "@LUMITAX@";
constexpr std::string_view kDefinitionsMarker = "@SOFTINFO@";
constexpr int kAttempts = 7;
constexpr int kDatagramsPerEvent = 64;  // bounds one notification's reading

bool Debug() {
  return DebugOption == "1";
}

// A failure line, written in every run.
void Failure(const std::string& line, int number, const std::string& source) {
  WriteAgentLog(line, static_cast<std::int16_t>(number), source);
}

wsock::SendRetry Retry(const AgentState& state) {
  return {state.Exchange.sendAttempts, state.Exchange.sendWaitMs};
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Every answer for the SNMP client goes through its procedures as the receive handler did.
void PassToSnmpClient(AgentState& state, const std::string& message) {
  if (!state.Snmp) return;
  SnmpClient& client = *state.Snmp;
  std::string version, community, pduType, requestId, errorStatus, oid, value;
  int number = 0;
  std::string description;
  if (!client.DecodeSnmpResponse(message, version, community, pduType, requestId, errorStatus, oid,
                                 value, &number, &description)) {
    if (number != 0 && Debug())
      WriteAgentLog("201-" + LogDateText(), static_cast<std::int16_t>(number), description);
    return;
  }
  // Letting events run can fire the notifier again. The InReceiveHandler flag makes that nested
  // ReceiveHandler return at once, so messages are still handled one after the other.
  wsock::LetEventsRun();
  std::string vendorText;
  // This OID is sysObjectID of the standard system group, whose value identifies the vendor's
  // product. For other answers vendorText goes on empty.
  if (oid == "1.3.6.1.2.1.1.2.0") client.SnmpVendorOf(value, vendorText);
  std::string t1, t2;
  client.SnmpSystemReport(oid, value, t1, vendorText, t2);
  // Text that does not start with a number gives 0, and only the low 16 bits are kept: "70000"
  // becomes 4464.
  auto number16 = [](const std::string& s) {
    return static_cast<std::int16_t>(std::strtol(s.c_str(), nullptr, 10));
  };
  client.StoreLastAnswer(client.SnmpValueText(oid), number16(requestId), number16(errorStatus),
                         value);
  wsock::LetEventsRun();
}

// Clears the flag on every way out of the scope. It sets the flag without looking at it, so the
// caller must test it first.
struct Guard {
  bool& flag;
  explicit Guard(bool& f) : flag(f) { flag = true; }
  ~Guard() { flag = false; }
};

bool WriteSettingsFile(const std::filesystem::path& file, const std::string& bytes) {
  int err = fsys::WriteFileAtomic(file, bytes + "\r\n");
  if (err == 0) return true;
  Failure("FetchServerConfig - " + file.string(), 75, std::strerror(err));
  return false;
}

// A fresh 0700 folder of its own inside the user's private temporary folder.
std::filesystem::path MakeUploadFolder() {
  std::filesystem::path base = fsys::PrivateTempFolder();
  if (base.empty()) return {};
  // mkdtemp writes the generated name over the X characters, so the template has to be a
  // modifiable string.
  std::string tmpl = (base / "upload-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

}  // namespace

void ReceiveHandler(AgentState& state) {
  if (state.InReceiveHandler) return;  // runs again from the event loop when more is waiting
  Guard guard(state.InReceiveHandler);
  // After 64 datagrams control goes back to the event loop, so a steady stream cannot hold up the
  // rest of the agent.
  for (int i = 0; i < kDatagramsPerEvent; ++i) {
    // Tested on every pass, because PassToSnmpClient lets events run and the socket may have been
    // closed meanwhile. Both 0 and -1 stand for no socket.
    if (state.AgentSocket == 0 || state.AgentSocket == -1) return;
    char buf[wsock::kReceiveBuffer];
    net::SockAddrIn from;
    int n = net::RecvFrom(state.AgentSocket, buf, sizeof buf, 0, &from);
    if (n < 0) {
      const int error = net::LastError();
      if (error == net::kWsaEMsgSize) continue;  // too long: not received
      // Only errors after which no answer can be expected are passed on to the SNMP client; other
      // errors just end this round of reading.
      if (wsock::NoAnswerWillCome(error) && state.Snmp) state.Snmp->NoAnswer();
      return;
    }
    // A datagram may be empty; unlike on a stream socket, 0 does not mean that the other side has
    // closed.
    if (n == 0) continue;
    std::string data(buf, static_cast<std::size_t>(n));
    if (data.rfind(kSettingsMarker, 0) == 0) {
      const bool fromServer = from.addr == state.RequestAddress &&
                              net::NetToHost16(from.port) == state.Exchange.serverPort;
      // A reply counts only while a fetch is running, when none has been taken yet, and when it
      // comes from the address and port last asked. It must also contain the second marker,
      // because FetchServerConfig splits at that marker without checking that it was found.
      if (state.FetchRunning && state.ReplyText.empty() && fromServer &&
          data.find(kDefinitionsMarker) != std::string::npos) {
        state.ReplyText = data;
      } else {
        DebugLog("Settings reply ignored from " + wsock::SockAddrText(from));
      }
      continue;
    }
    PassToSnmpClient(state, data);
  }
}

void GetINIFiles(AgentState& state, const std::string& server) {
  // The receiving socket is opened once and kept over repeated requests. It is bound to agentPort
  // because replies are read there, not on the short-lived socket that sends the request.
  if (state.AgentSocket == 0 || state.AgentSocket == -1) {
    net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
    if (s == net::kInvalidSocket) return;
    if (net::Bind(s, net::kInaddrAny, state.Exchange.agentPort) != 0) {
      DebugLog("GetINIFiles - Bind error.");
      net::CloseSocket(s);
      return;
    }
    state.AgentSocket = s;
  }
  // The callback holds a reference to state, so the notifier must not outlive it.
  if (!state.AgentSocketNotifier)
    state.AgentSocketNotifier =
        wsock::SelectReadNotify(state.AgentSocket, [&state] { ReceiveHandler(state); });

  std::uint32_t address = 0;
  if (!wsock::ResolveHost(server, &address)) {
    Failure("GetINIFiles - server not found: " + server, 0, "");
    return;
  }
  // Set before the request goes out, since ReceiveHandler compares the sender of a reply with it.
  state.RequestAddress = address;
  net::SocketHandle request = net::Socket(net::SocketType::kDatagram);
  if (request == net::kInvalidSocket) return;
  // Unchecked as the exchange has it: a lost request only makes the wait for the reply end
  // without one.
  (void)net::Connect(request, address, state.Exchange.serverPort);
  (void)wsock::SendData(request, kRequest, Retry(state));
  net::CloseSocket(request);
}

// Expects GetINIFiles to have been called once already: the first pass waits for the answer to
// that request before it sends another. The waiting thread also runs the event loop, so replies
// are only taken in during the LetEventsRun calls, not during the sleep.
void FetchServerConfig(AgentState& state, const std::string& server) {
  state.FetchRunning = true;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!state.ReplyText.empty()) break;
    wsock::LetEventsRun();
    Sleep(state.Exchange.attemptWaitMs);
    wsock::LetEventsRun();
    GetINIFiles(state, server);
  }
  // From here on a late reply is ignored, and closing the socket ends the receiving, so ReplyText
  // no longer changes while it is split.
  state.FetchRunning = false;
  state.CloseAgentSocket();
  if (state.ReplyText.empty()) return;

  const std::string& reply = state.ReplyText;
  // For "@LUMITAX@A=1@SOFTINFO@B=2" split is 12: the settings are the 3 characters from position
  // 9, "A=1", and the definitions start at 22, "B=2".
  const std::size_t split = reply.find(kDefinitionsMarker);
  const std::string settings = reply.substr(kSettingsMarker.size(), split - kSettingsMarker.size());
  const std::string definitions = reply.substr(split + kDefinitionsMarker.size());
  if (state.ProgramFolder.empty()) {
    Failure("FetchServerConfig - no program folder", 76, "Path not found");
    return;
  }
  // The two files are written independently: when the first fails, the failure is logged and the
  // second is still attempted.
  WriteSettingsFile(state.ProgramFolder / "LUMITAX.INI", settings);
  WriteSettingsFile(state.ProgramFolder / "SOFTINFO.INI", definitions);
}

bool UploadUnitRecord(AgentState& state, const std::string& server, const std::string& datFileName,
                      const dat::UnitRecord& record) {
  DebugLog("Save info to Server");
  const std::filesystem::path folder = MakeUploadFolder();
  if (folder.empty()) {
    Failure("Upload - no private temporary folder", 75, std::strerror(errno));
    return false;
  }
  // Has to be called by hand on every return from here on, or the folder with the unit record
  // stays on disk. The error code form of remove_all keeps a failed removal from throwing.
  auto cleanUp = [&folder] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  };
  const std::filesystem::path datPath = folder / datFileName;
  DebugLog("Save info to tmpfile: " + datPath.string());
  dat::DatStatus written = dat::WriteDatFile(datPath, record, LogDateText());
  if (!written.ok()) {
    Failure("Upload - the unit record was not written", 75, written.message);
    cleanUp();
    return false;
  }
  DebugLog("Save info to tmpfile - Finished");
  Sleep(state.Exchange.uploadSettleWaitMs);
  wsock::LetEventsRun();
  DebugLog("Encoding tmpfile.");

  std::string packedName = datFileName;
  // "PC1.DAT" is sent as "PC1.WNC". The comparison is case-sensitive, and a name with another
  // ending is sent unchanged. The size test keeps the start position from wrapping below zero.
  if (packedName.size() >= 4 && packedName.compare(packedName.size() - 4, 4, ".DAT") == 0)
    packedName.replace(packedName.size() - 4, 4, ".WNC");
  std::string error;
  const std::filesystem::path packedPath = dat::PackFile(datPath, &error);
  // Getting the input path back counts as a failure just like an error text, so an unpacked file
  // is never sent under the packed name.
  if (packedPath == datPath || !error.empty()) {
    Failure("Upload - packing failed, nothing sent", 75, error);
    cleanUp();
    return false;
  }
  dat::Base64Error b64;
  const std::string encoded = dat::Base64EncodeFile(packedPath, &b64);
  if (b64.number != 0) {
    Failure("Upload - encoding failed, nothing sent", b64.number, b64.description);
    cleanUp();
    return false;
  }
  // The name and the content travel in one datagram, parted by "@". Base64 text contains no "@",
  // so the last one in the datagram marks the border.
  const std::string datagram = text::Utf8ToCp1252(packedName) + "@" + encoded;
  DebugLog("Encoding tmpfile - Finished");

  std::string description;
  const bool started = wsock::StartWinsock(description);
  DebugLog(std::string("StartWinsock: ") + (started ? "True" : "False"));
  // Closes a socket that may still be open from a fetch before its handle is overwritten. The new
  // socket only sends, so it is neither bound to agentPort nor given a notifier.
  state.CloseAgentSocket();
  state.AgentSocket = net::Socket(net::SocketType::kDatagram);
  DebugLog("intSocket: " + std::to_string(state.AgentSocket));

  std::uint32_t address = 0;
  if (!wsock::ResolveHost(server, &address)) {
    Failure("Upload - server not found, nothing sent: " + server, 0, "");
    state.CloseAgentSocket();
    cleanUp();
    return false;
  }
  // A failed connect shows in the send's result, which is logged.
  (void)net::Connect(state.AgentSocket, address, state.Exchange.serverPort);
  DebugLog("Sending file to: " + server);
  const int sent = wsock::SendData(state.AgentSocket, datagram, Retry(state));
  DebugLog("SendData: " + std::to_string(sent));
  state.CloseAgentSocket();
  cleanUp();
  // True means that the whole datagram was handed to the network. UDP confirms no delivery, so it
  // does not prove that the server received it.
  return sent == static_cast<int>(datagram.size());
}

}  // namespace agent
