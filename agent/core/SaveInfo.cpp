/*
 * Packs what the collectors left in the agent state into one unit record, then stores it as a file
 * or sends it to the server. SaveInfo settles the target name first, has BuildAgentRecord fill the
 * record next, and writes or uploads last, so a unit without an identity or a record that cannot
 * be built leaves no output. A server, when given, takes precedence over both folder and path.
 */
#include "agent/core/SaveInfo.h"

#include "agent/exchange/ServerExchange.h"
#include "agent/log/AgentLog.h"
#include "common/crypto/CryptText.h"
#include "common/dat/DatFile.h"
#include "common/dat/DatFileName.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"

namespace agent {

namespace {

std::string DateText() {
  return text::FormatDate(text::Now(), text::DateForm::kGeneralDate,
                          strings::CurrentLocale(strings::kAgent));
}

// Decrypts a copy, because CryptText changes its argument in place and the values in Info must
// stay as they are while the file name is made.
std::string Unscramble(const std::string& value) {
  std::string t = value;
  cipher::CryptText(t, "", "decrypt", false);
  return t;
}

}  // namespace

bool BuildAgentRecord(const AgentState& state, dat::UnitRecord* record, std::string* error) {
  dat::UnitSources sources;
  // The span is a view into state.Info, not a copy, so Info must not be resized before
  // BuildUnitRecord is done.
  sources.info = std::span<const dat::Variant>(state.Info.data(), state.Info.size());
  const dat::UnitRecord& f = state.AgentFields;
  sources.mibDescription = f.MIBDescription;
  sources.mibContact = f.MIBContact;
  sources.mibLocation = f.MIBLocation;
  sources.diskRaidController = f.DiskRaidController;
  sources.diskRaidVolume = f.DiskRaidVolume;
  sources.diskRaidDisk = f.DiskRaidDisk;
  sources.errorMessage = f.ErrorMessage;
  sources.systemStatus = f.SystemStatus;
  sources.snmpClient = f.SNMPClient;
  sources.smbiosHex = state.SMBios.SMBiosTable;
  sources.smbiosVersion = state.SMBios.SMBiosVersion;
  sources.monitorEdid = state.LocalWMIInfo.MonitorEDID;
  sources.now = dat::NowAsDateSerial();
  return dat::BuildUnitRecord(sources, record, error);
}

SaveStatus SaveInfo(AgentState& state, const std::string& folder, const std::string& path,
                    const std::string& server) {
  SaveStatus status;
  std::string target = path;
  std::string datName;
  // The DAT name is needed for a folder and for an upload, which sends it along. With only a path
  // given, this block is skipped and a unit without an identity can still be saved.
  if (path.empty() || !server.empty()) {
    datName = dat::MakeDatFileName(
        {&state.Info[6], &state.Info[17], &state.Info[11], &state.Info[8], &state.Info[7]},
        Unscramble);
    if (datName.empty()) {
      status = {SaveStatus::kNoIdentity, "no identity value"};
      WriteAgentLog("SaveInfo - nothing to name the unit by, nothing written", 0, "");
      return status;
    }
    target = folder + "/" + datName;
  }
  dat::UnitRecord record;
  std::string error;
  if (!BuildAgentRecord(state, &record, &error)) return {SaveStatus::kBuildFailed, error};

  if (!server.empty()) {
    if (!UploadUnitRecord(state, server, datName, record))
      return {SaveStatus::kSendFailed, "the unit record did not reach " + server};
    return status;
  }
  if (DebugOption == "1") WriteAgentLog("Save info to File", 0, "");
  const dat::DatStatus written = dat::WriteDatFile(target, record, DateText());
  if (!written.ok()) {
    // The number is 75 whatever the cause; the actual reason is in the message.
    WriteAgentLog("SaveInfo - " + target, 75, written.message);
    return {SaveStatus::kWriteFailed, written.message};
  }
  return status;
}

}  // namespace agent
