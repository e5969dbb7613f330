/*
 * Moves the options dialog's values between plain state and their stores: the settings INI file,
 * the registry and the CustomDef recordset. PlacesOf names the file and keys, LoadOptions fills
 * the state together with the edit flags and the list of rows it found, and SaveOptions takes all
 * of these back. The edit flags decide whether some values are written, whether a missing machine
 * key is reported and whether the services restart. A save does not stop at a failed write; Saver
 * gathers the failures in the report and the remaining steps still run.
 */
#include "manager/options/OptionsStore.h"

#include <string_view>

#include "common/registry/Registry.h"
#include "manager/main/StartupChecks.h"
#include "platform/ini/Profile.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"
#include "platform/jet/Walk.h"

namespace options {

namespace {

// A missing key or file reads as "", so callers cannot tell it from an empty value.
std::string Ini(const OptionsPlaces& p, const std::string& section, const char* key) {
  return ini::GetPrivateProfileString(section, key, "", p.settingsFile);
}

std::string Reg(reg::HKey root, const std::string& key, const char* name) {
  return registry::GetRegValue(root, key, name);
}

// "NT" needs a second value to choose between two items; with neither "0" nor "1" there, nothing
// is selected, and SaveOptions then leaves the network keys as they are.
int NetworkOf(const std::string& os, const std::string& ad) {
  if (os == "NW") return kNetworkNW;
  if (os == "NT" && ad == "0") return kNetworkNT;
  if (os == "NT" && ad == "1") return kNetworkAD;
  return -1;
}

// The ID of a CustomDef row as a box number; -1 for any other.
int RowNumber(const jet::Recordset& rs) {
  const jet::Value id = rs.ValueOrNull("ID");
  if (id.kind() != jet::Value::Kind::kLong) return -1;
  return id.AsLong() >= 0 && id.AsLong() < kCustomValues ? id.AsLong() : -1;
}

// Writes single values and records each failure by name in the report. It holds references only,
// so the places and the report must outlive it. Inside the class, Reg and Ini mean these writers
// and hide the reading functions of the same names above.
class Saver {
 public:
  Saver(const OptionsPlaces& places, SaveReport& report) : p_(places), report_(report) {}

  // quietWhenMissing: a missing key is not named (the box was left alone).
  bool Reg(reg::HKey root, const std::string& key, const char* name,
           const registry::RegVariant& value, std::uint32_t type, bool quietWhenMissing = false) {
    const long st = registry::SetRegValue(root, key, name, value, type);
    if (st != 0 && !(quietWhenMissing && st == reg::kErrorFileNotFound))
      Fail(key + " " + name, "status " + std::to_string(st));
    return st == 0;
  }

  void Ini(const std::string& section, const char* key, const std::string& value) {
    if (ini::WritePrivateProfileString(section, key, value, p_.settingsFile)) return;
    // The explicit length 3 takes the NUL into the search set; without it the literal would end
    // after "\r\n". The check runs only after a failed write, to pick the reason to report.
    const bool unwritableText =
        value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
    Fail(p_.settingsFile.filename().string() + " [" + section + "] " + key,
         unwritableText ? "a line break or NUL cannot be stored" : "the file cannot be written");
  }

  void Fail(const std::string& what, const std::string& why) {
    report_.failures.push_back(what + ": " + why);
  }

 private:
  const OptionsPlaces& p_;
  SaveReport& report_;
};

// Stores user and password as one encrypted registry text. When both are empty the stored value is
// deleted, and a value that was not there counts as done. An encryption that fails returns before
// the write, so the earlier credentials stay.
void SaveCredentials(const OptionsState& s, const OptionsPlaces& p, Saver& save) {
  const char* value = cipher::kDefaultWmiSecurityValue.data();
  const cipher::StoredCredentials credentials{s.wmiUser, s.wmiPassword};
  if (credentials.user.empty() && credentials.password.empty()) {
    const long st = registry::DeleteRegValue(reg::kHkeyCurrentUser, p.discoveryKey, value);
    if (st != 0 && st != reg::kErrorFileNotFound)
      save.Fail(p.discoveryKey + " " + value, "status " + std::to_string(st));
    return;
  }
  std::string hex;
  // A function supplied in the places takes precedence over the built-in encryption; either one
  // returns its result through hex.
  const bool sealed = p.encrypt ? p.encrypt(credentials, &hex)
                                : cipher::EncryptStoredCredentials(credentials, &hex);
  if (!sealed) {
    save.Fail(p.discoveryKey + " " + value, "the encryption failed; the stored value is kept");
    return;
  }
  save.Reg(reg::kHkeyCurrentUser, p.discoveryKey, value, hex, reg::kRegSz);
}

}  // namespace

// The settings file lies in the database's folder, and the discovery key is a subkey of the
// manager's key.
OptionsPlaces PlacesOf(const std::string& databasePath, const std::string& programName) {
  OptionsPlaces p;
  p.settingsFile = std::filesystem::path(databasePath).parent_path() / kSettingsFileName;
  p.managerKey = manager::ManagerKey(programName);
  p.discoveryKey = p.managerKey + "\\Discovery";
  return p;
}

LoadedOptions LoadOptions(const OptionsPlaces& p) {
  LoadedOptions out;
  OptionsState& s = out.state;
  const std::string o = kOptionsSection;
  // The stored flag says "show", the member says "hide", so only "0" sets it and a missing key
  // does not. SNMPAgent and WMIAgent are reversed the same way, and SaveOptions turns them back
  // with unflag.
  s.hideSplash = Ini(p, o, "Logo") == "0";
  s.network = NetworkOf(Ini(p, o, "NetworkOS"), Ini(p, o, "MSAD"));
  s.domain = Ini(p, o, "MSDomain");
  s.rollOutFile = Ini(p, o, "RollOutINIFile");
  s.rollOutSection = Ini(p, o, "RollOutSection");
  s.rollOutLine = Ini(p, o, "RollOutLine");
  s.agentCommunity = Ini(p, o, "SNMPCommunity");
  s.disableSnmp = Ini(p, o, "SNMPAgent") == "0";
  s.disableWmi = Ini(p, o, "WMIAgent") == "0";
  s.startDelay = Ini(p, o, "StartDelay");
  for (int i = 1; i <= kMaxSearches; ++i) {
    const std::string section = "CustomSearch" + std::to_string(i);
    CustomSearch search{Ini(p, section, "Name"), Ini(p, section, "Value")};
    // Gaps close up here: with only sections 1 and 3 filled, the list holds two entries, and the
    // next save writes them to sections 1 and 2 and blanks section 3.
    if (search.name.empty() || search.value.empty()) continue;
    // The list's keys are unique: a repeated value text is not shown twice.
    bool repeated = false;
    for (const CustomSearch& earlier : s.searches) repeated |= earlier.value == search.value;
    if (!repeated) s.searches.push_back(std::move(search));
  }
  if (jet::Recordset* rs = p.customDef) {
    // No message: the walk ends at a row it cannot read, with the rows before it.
    (void)jet::WalkAll(*rs, [&] {
      const int k = RowNumber(*rs);
      if (k < 0) return;
      const jet::Value name = rs->ValueOrNull("Value");
      s.customNames[k] = name.IsNull() ? std::string() : name.ToText();
      // Remembers that the row exists, even with a null name, because SaveOptions only updates
      // rows seen here and inserts none.
      out.customRows[k] = true;
    });
  }
  s.checkImport = Reg(reg::kHkeyCurrentUser, p.managerKey, "CheckImport").starts_with("1");
  s.autoImport = Reg(reg::kHkeyCurrentUser, p.managerKey, "AutoImport").starts_with("1");
  // An empty or missing value leaves the default community from OptionsState in place.
  if (std::string c = Reg(reg::kHkeyCurrentUser, p.discoveryKey, "DefaultSNMPCommunity");
      !c.empty())
    s.discoveryCommunity = std::move(c);
  const std::string sealed =
      Reg(reg::kHkeyCurrentUser, p.discoveryKey, cipher::kDefaultWmiSecurityValue.data());
  cipher::StoredCredentials credentials;
  // If nothing is stored or it cannot be decrypted, the user stays empty and the password keeps
  // its placeholder.
  if (!sealed.empty() && cipher::DecryptStoredCredentials(sealed, &credentials)) {
    // Split at the first "|" only: a password that holds "|" comes back whole.
    s.wmiUser = credentials.user;
    s.wmiPassword = credentials.password;
  }
  if (std::string f = Reg(reg::kHkeyLocalMachine, registry::kImportServerKey, "DBFile"); !f.empty())
    s.dbFile = std::move(f);
  std::string level = Reg(reg::kHkeyLocalMachine, registry::kImportServerKey, "LogLevel");
  // A missing level selects item 0. Another text, such as "7", matches no item and leaves -1,
  // which makes SaveOptions keep the stored value.
  if (level.empty()) level = "0";
  for (int i = 0; i < static_cast<int>(kLogLevels.size()); ++i)
    if (level == kLogLevels[i]) s.logLevel = i;
  // Boxes that the loading filled with a text count as changed, except these.
  out.edits.startDelay = !s.startDelay.empty();
  // A name that was loaded non-empty starts out as changed, so the next save writes its row even
  // if the box was not touched.
  for (int k = 0; k < kCustomValues; ++k) out.edits.customNames[k] = !s.customNames[k].empty();
  return out;
}

// Writes in a fixed order: user registry, machine registry, INI file, service restart, CustomDef
// rows. The edits are in and out: flags are cleared along the way, so a second save with the same
// object does not repeat the steps that depend on them.
SaveReport SaveOptions(const OptionsState& s, OptionsEdits& edits, const LoadedOptions& loaded,
                       const OptionsPlaces& p) {
  SaveReport report;
  Saver save(p, report);
  const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  const auto unflag = [](bool on) { return std::string(on ? "0" : "1"); };

  // Comes first, because the community and the credentials below are written into this key.
  if (long st = registry::CreateRegKey(p.discoveryKey, reg::kHkeyCurrentUser); st != 0)
    save.Fail(p.discoveryKey, "status " + std::to_string(st));
  save.Reg(reg::kHkeyCurrentUser, p.managerKey, "CheckImport", flag(s.checkImport), reg::kRegSz);
  save.Reg(reg::kHkeyCurrentUser, p.managerKey, "AutoImport", flag(s.autoImport), reg::kRegSz);
  save.Reg(reg::kHkeyCurrentUser, p.discoveryKey, "DefaultSNMPCommunity", s.discoveryCommunity,
           reg::kRegSz);
  SaveCredentials(s, p, save);

  // The administrator makes the machine key; without it only a changed box is worth a word.
  save.Reg(reg::kHkeyLocalMachine, registry::kImportServerKey, "DBFile", s.dbFile, reg::kRegSz,
           !edits.dbFile);
  // Without a selection the stored level is kept.
  if (s.logLevel >= 0)
    save.Reg(reg::kHkeyLocalMachine, registry::kImportServerKey, "LogLevel",
             static_cast<std::int32_t>(s.logLevel), reg::kRegDword, !edits.logLevel);

  const std::string o = kOptionsSection;
  save.Ini(o, "Logo", unflag(s.hideSplash));
  // The pairs mirror NetworkOf: Active Directory is "NT" with "1", NT is "NT" with "0", and
  // Netware is "NW" with "0" and an empty domain.
  if (s.network >= 0) {
    save.Ini(o, "NetworkOS", s.network == kNetworkNW ? "NW" : "NT");
    save.Ini(o, "MSAD", s.network == kNetworkAD ? "1" : "0");
    save.Ini(o, "MSDomain", s.network == kNetworkNW ? std::string() : s.domain);
  }
  save.Ini(o, "RollOutINIFile", s.rollOutFile);
  save.Ini(o, "RollOutSection", s.rollOutSection);
  save.Ini(o, "RollOutLine", s.rollOutLine);
  save.Ini(o, "SNMPAgent", unflag(s.disableSnmp));
  save.Ini(o, "WMIAgent", unflag(s.disableWmi));
  if (edits.startDelay) {
    save.Ini(o, "StartDelay", s.startDelay);
    edits.startDelay = false;
  }
  if (edits.agentCommunity) {
    save.Ini(o, "SNMPCommunity", s.agentCommunity);
    edits.agentCommunity = false;
  }
  // All ten sections are written each time. Those past the end of the list get empty texts, which
  // LoadOptions skips; otherwise a removed search would come back.
  for (int i = 1; i <= kMaxSearches; ++i) {
    const std::string section = "CustomSearch" + std::to_string(i);
    const bool held = i <= static_cast<int>(s.searches.size());
    save.Ini(section, "Name", held ? s.searches[i - 1].name : std::string());
    save.Ini(section, "Value", held ? s.searches[i - 1].value : std::string());
  }

  // Must follow the machine key writes: they still need these flags to decide on reporting a
  // missing key, and the restart should find the new values stored.
  if (edits.dbFile || edits.logLevel) {
    edits.dbFile = edits.logLevel = false;
    // Changed boxes restart the services even when the machine key refused them.
    if (p.restartServices) {
      report.restarted = true;
      // The function returns the names of the services that did not come back, so an empty result
      // adds no failure.
      for (const std::string& name : p.restartServices())
        save.Fail(name, "not running after the restart");
    }
  }

  if (jet::Recordset* rs = p.customDef) {
    // No message: the walk ends at a row it cannot read, with the rows before it.
    (void)jet::WalkAll(*rs, [&] {
      const int k = RowNumber(*rs);
      // Three things must hold: a box number from 0 to 9, a changed name, and a row that was
      // already there at loading.
      if (k < 0 || !edits.customNames[k] || !loaded.customRows[k]) return;
      jet::Status st = rs->Edit();
      // Each step runs only if the one before succeeded, so st ends up holding the first error.
      if (st.ok()) st = rs->SetValue("Value", jet::Value::Text(s.customNames[k]));
      if (st.ok()) st = rs->Update();
      if (!st.ok()) {
        (void)rs->CancelUpdate();  // the failed step's error is the one reported
        save.Fail("CustomDef " + std::to_string(k),
                  std::to_string(st.Number()) + " " + st.Description());
        return;
      }
      // Cleared only after a successful update, so a row that failed is tried again at the next
      // save.
      edits.customNames[k] = false;
    });
  }
  return report;
}

}  // namespace options
