/*
 * Ends a run by building the unit record, software lists included, and delivering it by upload or
 * as a file. SaveInfo works in a fixed order: name, sources, record, delivery. Each early return
 * gives its own result code, so the caller can tell a unit without a name from a record that
 * failed to build or a delivery that did not succeed. Only the file branch can end with a message
 * to the user.
 */
#include "agent/exchange/SaveInfo.h"

#include "agent/exchange/ServerExchange.h"
#include "agent/log/AgentLog.h"
#include "common/crypto/CryptText.h"
#include "common/dat/DatFile.h"
#include "common/dat/DatFileName.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "common/ui/Prompt.h"

namespace agent {

SaveInfoResult SaveInfo(AgentState& state, const std::string& folder, const std::string& path,
                        const std::string& server, const SaveInfoContext& context,
                        std::string* error) {
  std::string target = path;
  std::string datName;
  // A path given without a server is used as it stands and needs no identity. An upload needs the
  // DAT name even when a path is given.
  if (path.empty() || !server.empty()) {
    auto& info = state.Info;
    datName = dat::MakeDatFileName({&info[6], &info[17], &info[11], &info[8], &info[7]},
                                   [](const std::string& s) {
                                     // CryptText works in place, so it gets a copy and Info keeps
                                     // its stored form.
                                     std::string plain = s;
                                     cipher::CryptText(plain, "", "decrypt", false);
                                     return plain;
                                   });
    if (datName.empty()) {
      WriteAgentLog("SaveInfo - nothing to name the unit by, nothing written", 0, "");
      return SaveInfoResult::kNoIdentity;
    }
    target = (std::filesystem::path(folder) / datName).string();
  }

  dat::UnitSources src;
  // The callback fills the two lists by reference and has to run before BuildUnitRecord reads
  // them. It may be unset; the lists are then not filled.
  if (context.buildSoftwareLists) context.buildSoftwareLists(src.software, src.regSoftware);
  src.info = state.Info;
  const dat::UnitRecord& f = state.AgentFields;
  src.mibDescription = f.MIBDescription;
  src.mibContact = f.MIBContact;
  src.mibLocation = f.MIBLocation;
  src.diskRaidController = f.DiskRaidController;
  src.diskRaidVolume = f.DiskRaidVolume;
  src.diskRaidDisk = f.DiskRaidDisk;
  src.errorMessage = f.ErrorMessage;
  src.systemStatus = f.SystemStatus;
  src.snmpClient = f.SNMPClient;
  src.smbiosHex = state.SMBios.SMBiosTable;
  src.smbiosVersion = state.SMBios.SMBiosVersion;
  src.monitorEdid = state.LocalWMIInfo.MonitorEDID;
  src.now = text::Now();
  dat::UnitRecord record;
  std::string member;
  if (!dat::BuildUnitRecord(src, &record, &member)) {
    // On this path nothing is logged or shown, so the name in *error is the only trace of the
    // cause.
    if (error) *error = member;
    return SaveInfoResult::kBuildFailed;
  }

  // The upload returns before the prompt below, so its outcome is reported by the result code and
  // the log alone.
  if (!server.empty())
    return UploadUnitRecord(state, server, datName, record) ? SaveInfoResult::kSent
                                                            : SaveInfoResult::kNotSent;

  DebugLog("Save info to File");
  const text::Locale locale = strings::CurrentLocale(strings::kAgent);
  dat::DatStatus s = dat::WriteDatFile(
      target, record, text::FormatDate(text::Now(), text::DateForm::kGeneralDate, locale));
  if (!s.ok()) {
    if (error) *error = s.message;
    WriteAgentLog("SaveInfo - not saved: " + target, 75, s.message);
  }
  // The box is limited to runs with an empty command line, since a run started with arguments may
  // have nobody to close it. The failure is logged before the box opens.
  if (state.CommandLine.empty() && context.prompt) {
    if (s.ok()) {
      context.prompt->MsgBox(strings::LoadResString(strings::kAgent, 268) + target,
                             ui::kVbOkOnly | ui::kVbInformation, context.title);
    } else {
      context.prompt->MsgBox(s.message, ui::kVbOkOnly | ui::kVbExclamation, context.title);
    }
  }
  return s.ok() ? SaveInfoResult::kSaved : SaveInfoResult::kNotSaved;
}

}  // namespace agent
