#pragma once
// The agent's global state: one object with the names the programs' modules give their
// variables, reached through State().

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/Sockets.h"

class QSocketNotifier;

namespace agent {

class SnmpClient;

// Where the server exchange talks; only tests change these.
struct ExchangeSettings {
  std::uint16_t serverPort = 18088;  // the server service: settings requests and uploads
  std::uint16_t agentPort = 18089;   // the settings reply comes here
  int attemptWaitMs = 1000;          // between two settings requests
  int uploadSettleWaitMs = 2000;     // after the temporary DAT file is written
  int sendAttempts = 6;              // a send that would block: attempts, and the wait between
  int sendWaitMs = 500;
};

struct AgentState {
  AgentState();
  ~AgentState();
  AgentState(const AgentState&) = delete;
  AgentState& operator=(const AgentState&) = delete;

  // The agent's one UDP socket (0 or -1: none): the settings exchange's listening socket, the
  // SNMP client's socket, and for the time of an upload the upload socket.
  net::SocketHandle AgentSocket = -1;
  // Read notifications of AgentSocket while it listens.
  std::unique_ptr<QSocketNotifier> AgentSocketNotifier;
  // The settings reply, marker included; empty until one is taken.
  std::string ReplyText;

  // The agent's own folder, where the settings files are written.
  std::filesystem::path ProgramFolder;
  ExchangeSettings Exchange;
  // The agent's SNMP client, which takes the answers that reach AgentSocket; none by default.
  SnmpClient* Snmp = nullptr;

  // Settings exchange bookkeeping: a reply is taken only while a fetch runs, only from where
  // the last request went, and only once.
  bool FetchRunning = false;
  std::uint32_t RequestAddress = 0;
  bool InReceiveHandler = false;

  // Closes AgentSocket (ignoring the result) and sets it to -1.
  void CloseAgentSocket();
};

// The agent's state.
AgentState& State();

}  // namespace agent
