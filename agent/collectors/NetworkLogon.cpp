/*
 * Collects the MAC address (Info slot 6), the logon name (7), the full name (38) and the directory
 * attributes (42). NetWareLogonStep goes first, because MacUserStep tests what it left: it
 * replaces a missing or zero address and turns to further sources for names that are still empty.
 * Both need NetworkOS and OSFamily set beforehand. The full-name sources are reached through one
 * shared table, so replacing an entry there changes what the steps call.
 */
#include "agent/collectors/NetworkLogon.h"

#include <filesystem>

#include "agent/collectors/ADUserInfo.h"
#include "agent/collectors/CNetUser.h"
#include "agent/collectors/GetInfo.h"
#include "agent/collectors/NWGetFullName.h"
#include "agent/collectors/RegistryReaders.h"
#include "agent/collectors/ifNetInfo.h"
#include "common/strings/StringTables.h"
#include "platform/netware/NetWare.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemFacts.h"

namespace agent {

namespace {

constexpr std::size_t kUserNameBuffer = 25;

std::string Ask(const std::function<std::string(AgentState&)>& source, AgentState& state) {
  // Calling an empty std::function would throw, so a source that is not installed gives "".
  return source ? source(state) : std::string();
}

// The logon name of the default network: the user of the process, from the name service.
bool WNetGetUser(std::string* name) {
  *name = sysinfo::UserName();
  return !name->empty();
}

}  // namespace

UserInfoSources& UserSources() {
  static UserInfoSources sources{GetNetWareUserInfo, NetUserFullName, GetNtFullName,
                                 GetDirectoryUserInfo};
  return sources;
}

std::string Get_User_Name() {
  const std::string name = sysinfo::UserName();
  // The buffer holds 24 characters and the NUL; a longer name fails the call.
  return name.size() < kUserNameBuffer ? name : std::string();
}

void MacToText(std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because a negative char would index outside kHex. The bytes 0x00 0x1A become
    // "00:1A".
    const auto b = static_cast<unsigned char>(text[i]);
    if (i > 0) out += ':';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  text = out;
}

void NetWareLogonStep(AgentState& state) {
  if (state.Form1.NetworkOS != "NW") return;
  std::uint32_t handle = 0;
  std::uint16_t number = 0;
  // Each call overwrites ApiResult, so only the last outcome remains; OperatingSystemStep leaves
  // out the build number when it finds a value other than 0.
  state.Form1.ApiResult = netware::NWGetPrimaryConnectionID(&handle);
  state.Form1.ApiResult = netware::NWGetConnectionNumber(handle, &number);
  std::string name;
  state.Form1.ApiResult = netware::NWGetConnectionInformation(handle, number, &name);
  state.Info[7] = dat::Variant(name);
  // GetNetWareUserInfo also sets slot 38 on its way, which later keeps MacUserStep from asking the
  // directory when a full name was found.
  state.Info[42] = dat::Variant(Ask(UserSources().GetNetWareUserInfo, state));
  if (state.Form1.OSFamily != "NT") {
    state.Form1.Label2 = strings::LoadResString(strings::kAgent, 111);
    netware::InternetAddress address;
    state.Form1.ApiResult = netware::NWGetInetAddr(handle, number, &address);
    std::string mac(address.node.begin(), address.node.end());
    MacToText(mac);
    state.Info[6] = dat::Variant(mac);
  }
}

void MacUserStep(AgentState& state) {
  const std::string& os = state.Form1.NetworkOS;
  const std::string& family = state.Form1.OSFamily;
  const std::string mac = InfoText(state, 6);
  // The address from NetWareLogonStep survives only if neither the network nor the system is NT
  // and it is neither empty nor all zeros.
  if (os == "NT" || mac.empty() || mac == "00:00:00:00:00:00" || family == "NT") {
    // Cleared first, so that an exception in GetNetBiosMac leaves an empty slot and not the
    // rejected address.
    state.Info[6] = dat::Variant("");
    state.Info[6] = dat::Variant(GetNetBiosMac());
  }
  if (os == "NT") {
    std::string name;
    if (WNetGetUser(&name)) state.Info[7] = dat::Variant(name);
  }
  if (os == "NT" && family == "NT")
    state.Info[38] = dat::Variant(Ask(UserSources().NetUserFullName, state));
  if (os == "NT" && (family == "WIN95" || family == "WIN98") && InfoText(state, 38).empty()) {
    std::error_code ec;
    if (std::filesystem::exists(state.ProgramFolder / kSovrakProgram, ec))
      state.Info[38] = dat::Variant(Ask(UserSources().GetNtFullName, state));
  }
  if (InfoText(state, 7).empty()) {
    ReadRegValue(state, reg::kHkeyLocalMachine, "Network\\Logon", "username");
    // A string brings its closing NUL; a number or a missing value has none and is not taken as a
    // name.
    if (state.Form1.RegValueText.find('\0') != std::string::npos)
      state.Info[7] = dat::Variant(RegText(state));
  }
  if (InfoText(state, 7).empty()) state.Info[7] = dat::Variant(Get_User_Name());
  // Runs only when no source above gave a full name; the returned text then replaces whatever slot
  // 42 held.
  if (state.Form1.IsWin2000OrLater && InfoText(state, 38).empty())
    state.Info[42] = dat::Variant(Ask(UserSources().GetDirectoryUserInfo, state));
}

}  // namespace agent
