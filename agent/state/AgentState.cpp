#include "agent/state/AgentState.h"

#include <QSocketNotifier>

#include "platform/fs/Folders.h"

namespace agent {

AgentState::AgentState() : ProgramFolder(fsys::ProgramFolder()) {}

AgentState::~AgentState() {
  CloseAgentSocket();
}

void AgentState::CloseAgentSocket() {
  AgentSocketNotifier.reset();  // before the close, so no notifier watches a dead descriptor
  if (AgentSocket != 0 && AgentSocket != -1) net::CloseSocket(AgentSocket);
  AgentSocket = -1;
}

AgentState& State() {
  static AgentState state;
  return state;
}

}  // namespace agent
