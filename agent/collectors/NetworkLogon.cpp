#include "agent/collectors/NetworkLogon.h"

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/ifNetInfo.h"
#include "platform/sysinfo/SystemFacts.h"

namespace agent {

std::string Get_User_Name() {
  return sysinfo::UserName();
}

void MacUserStep(AgentState& state) {
  const std::string mac = InfoText(state, 6);
  if (state.Form1.NetworkOS == "NT" || mac.empty() || mac == "00:00:00:00:00:00" ||
      state.Form1.OSFamily == "NT") {
    state.Info[6] = dat::Variant(GetNetBiosMac());
  }
  if (InfoText(state, 7).empty()) state.Info[7] = dat::Variant(Get_User_Name());
}

}  // namespace agent
