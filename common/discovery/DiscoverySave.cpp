/*
 * Stores what a scan learned about one host as a row of the units recordset, with its messages, in
 * one transaction. SaveDiscoveredUnit opens the transaction and runs a Saver, which finds the row
 * or adds one, writes the columns as far as TakesValue lets them through, updates the row and then
 * adds the messages under its uGUID. Database errors pass through a counter, and once there are
 * too many the remaining writes are skipped. A save that fails is rolled back, and the caller's
 * fields get their former values again.
 */
#include "common/discovery/DiscoverySave.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/text/VbStrings.h"
#include "common/db/m_DB.h"
#include "common/import/UnitImport.h"
#include "common/text/TextChecks.h"
#include "common/text/VbFormat.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace discovery {
namespace {

using dat::UnitRecord;
using dat::Variant;

// Errors the save passes over without counting: a required column left Null, an unsupported
// variant type, a duplicate index value.
bool Ignored(int number) {
  return number == 3314 || number == 458 || number == 3022;
}

// A number is never blank, not even 0, so a scanned 0 can replace a stored value.
bool IsEmptyValue(const jet::Value& v) {
  return v.IsNull() || (v.kind() == jet::Value::Kind::kText && v.AsText().empty());
}

// A variant that has no text form reads as empty and so counts as not found by the scan.
std::string TextOf(const Variant& v) {
  std::string s;
  if (!v.ToText(&s)) return {};
  return s;
}

// The whole days from the date of one text to that of the other, both first cut to their date
// and put in the running language's order; false when either cannot be read.
bool DayDifference(std::string from, std::string to, text::Locale locale, int* days) {
  db::LocalDateText(from);
  db::LocalDateText(to);
  // Rounding each date down before subtracting counts calendar days: from 10.9 to 12.1 is 2 days,
  // though only 1.2 have passed. A first date later than the second gives a negative number.
  text::VbDate a = 0, b = 0;
  if (from.empty() || !text::ParseDate(from, locale, &a) || !text::ParseDate(to, locale, &b))
    return false;
  *days = static_cast<int>(std::floor(b) - std::floor(a));
  return true;
}

// The columns written in order, refresh true for all but RegSoftware.
struct FieldWrite {
  const char* column;
  // A pointer to member lets one loop serve a whole table; column and member names may differ, as
  // MAC and PCMAC do.
  Variant UnitRecord::*member;
};
// The tables are split where Run writes something else in between: CPU comes after this one.
constexpr FieldWrite kFirstFields[] = {
    {"User", &UnitRecord::User},
    {"MAC", &UnitRecord::PCMAC},
    {"IPHost", &UnitRecord::IPHost},
    {"IPAdr", &UnitRecord::ipAdr},
};
// Pixel has to stay last here. Run may stamp the row's date right after this table, and the
// columns that follow are then judged against the new date.
constexpr FieldWrite kMiddleFields[] = {
    {"MEM", &UnitRecord::MEM},
    {"Disk", &UnitRecord::Disk},
    {"OS", &UnitRecord::OS},
    {"Pixel", &UnitRecord::Pixel},
};
constexpr FieldWrite kAfterPixelFields[] = {
    {"CDROM", &UnitRecord::CDROM},
    {"Lydkort", &UnitRecord::Lydkort},
    {"Nettverkskort", &UnitRecord::Nettverkskort},
    {"Display", &UnitRecord::Display},
    {"BiosVer", &UnitRecord::BiosVer},
    {"BiosDato", &UnitRecord::BiosDato},
    {"RollOutImage", &UnitRecord::RollOutImage},
    {"Datamaskinnavn", &UnitRecord::Datamaskinnavn},
    {"Tastatur", &UnitRecord::Tastatur},
    {"Mus", &UnitRecord::Mus},
    {"VGAChip", &UnitRecord::VGAChip},
    {"VGAMem", &UnitRecord::VGAMem},
    {"HDC", &UnitRecord::HDC},
    {"HardDisk", &UnitRecord::HardDisk},
    {"BackupEnhet", &UnitRecord::BackupEnhet},
};
constexpr FieldWrite kLaterFields[] = {
    {"Serienummer", &UnitRecord::Serienummer},
    {"Ports", &UnitRecord::Ports},
    {"Monitor", &UnitRecord::Monitor},
    {"USB", &UnitRecord::USB},
    {"ISDN", &UnitRecord::ISDN},
    {"NTService", &UnitRecord::NTService},
    {"Modem", &UnitRecord::Modem},
    {"PCMCIA", &UnitRecord::PCMCIA},
    {"Infrared", &UnitRecord::Infrared},
    {"System", &UnitRecord::System},
    {"Printer", &UnitRecord::Printer},
    {"IPMask", &UnitRecord::IPMask},
    {"FulltNavn", &UnitRecord::FulltNavn},
    {"Software", &UnitRecord::SoftWare},
};
// Holds CPUSpeed and MemoryTotal, which Run may first turn into numbers, so this table has to be
// written after that step.
constexpr FieldWrite kAgentFields[] = {
    {"Shares", &UnitRecord::Shares},           {"SNMPStat", &UnitRecord::SNMPStat},
    {"MIBContact", &UnitRecord::MIBContact},   {"MIBDescription", &UnitRecord::MIBDescription},
    {"MIBLocation", &UnitRecord::MIBLocation}, {"CPUSpeed", &UnitRecord::CPUSpeed},
    {"MemoryTotal", &UnitRecord::MemoryTotal}, {"WBEMStat", &UnitRecord::WBEMStat},
    {"AssetTag", &UnitRecord::AssetTag},       {"ChassisType", &UnitRecord::ChassisType},
};
constexpr FieldWrite kRaidFields[] = {
    {"DiskRaidController", &UnitRecord::DiskRaidController},
    {"DiskRaidDisk", &UnitRecord::DiskRaidDisk},
    {"DiskRaidVolume", &UnitRecord::DiskRaidVolume},
    {"MacVendor", &UnitRecord::MacVendor},
};

// The scanned types that may replace the type of a row already stored. The match is exact; a type
// outside the list leaves the stored one alone at that point.
bool IsUpdatingType(const std::string& type) {
  for (const char* t : {"Server", "PC", "Printer", "Network", "Portable", "ThinClient"})
    if (type == t) return true;
  return false;
}

// The state of a single save. It holds references to its arguments, which have to outlive it, and
// it is good for one Run, since the error count and flags are never reset. The time is taken once,
// so that the date stamp, the age tests and the message of a new unit agree on the moment.
class Saver {
 public:
  Saver(jet::Recordset& units, jet::Recordset& messages, dat::UnitRecord& fields,
        const ScanValues& scan, const SaveOptions& options, const SaveHooks& hooks)
      : units_(units),
        messages_(messages),
        f_(fields),
        scan_(scan),
        options_(options),
        hooks_(hooks),
        now_(hooks.now ? hooks.now() : text::Now()) {}

  SaveResult Run();

 private:
  // Counts an unexpected error; false once there are too many.
  bool Step(const jet::Status& st) {
    // An ignored error returns true just like a success, so a caller that needs the operation to
    // have worked must test the status as well, as Find does.
    if (st.ok() || Ignored(st.Number())) return !tooMany_;
    ++result_.errors;
    result_.number = st.Number();
    result_.description = st.Description();
    // The error that goes over the limit is told by the outcome and not through the failure hook.
    // The number and description are those of the last error counted.
    if (result_.errors > kMaxSaveErrors) {
      tooMany_ = true;
      result_.outcome = SaveOutcome::kTooManyErrors;
    } else if (hooks_.failure) {
      hooks_.failure(st.Number(), st.Description());
    }
    return !tooMany_;
  }
  void DoEvents() {
    if (hooks_.doEvents) hooks_.doEvents();
  }
  bool Find(const char* column1, const std::string& a, const char* column2 = nullptr,
            const std::string& b = {}) {
    std::string criteria = std::string("[") + column1 + "] = " + jet::QuoteLiteral(a);
    if (column2 != nullptr)
      criteria += std::string(" AND [") + column2 + "] = " + jet::QuoteLiteral(b);
    const jet::Status st = units_.FindFirst(criteria);
    // A search that fails counts as no match, and NoMatch is asked only after one that worked.
    if (!Step(st) || !st.ok()) return false;
    return !units_.NoMatch();
  }
  void Write(const char* column, const jet::Value& value, bool refresh) {
    if (tooMany_) return;
    // Read anew for each write, so that a second write to the same column, as the type rules make,
    // is judged by what the first one left.
    const jet::Value stored = units_.ValueOrNull(column);
    if (!TakesValue(overwrite_, value, refresh, stored, lastInventory_, now_, options_.locale))
      return;
    // An empty text has no number: a number column takes Null for it.
    const int index = units_.FieldIndex(column);
    if (index >= 0 && !units_.FieldInfo(index).IsTextual() && IsEmptyValue(value)) {
      Step(units_.SetValue(index, jet::Value::Null()));
      return;
    }
    Step(units_.SetValue(column, value));
  }
  void Write(const char* column, const Variant& value, bool refresh = true) {
    Write(column, import::ValueOfVariant(value), refresh);
  }
  void Write(const char* column, const std::string& value, bool refresh = true) {
    Write(column, jet::Value::Text(value), refresh);
  }
  // Passes TakesValue by: a filled column keeps its value even in a row that may be overwritten.
  // This is how a known unit keeps its uGUID.
  void SetIfBlank(const char* column, const std::string& value) {
    if (tooMany_) return;
    if (IsEmptyValue(units_.ValueOrNull(column)))
      Step(units_.SetValue(column, jet::Value::Text(value)));
  }
  // Needs result_.uGuid, so it can be called only once Run has read that back from the row. A
  // column that fails is counted, and the message is still stored without it.
  void AddMessage(const jet::Value& date, const std::string& level, const std::string& header,
                  const std::string& message) {
    if (tooMany_) return;
    if (!Step(messages_.AddNew())) return;
    Step(messages_.SetValue("Date", date));
    Step(messages_.SetValue("Level", jet::Value::Text(level)));
    Step(messages_.SetValue("Header", jet::Value::Text(header)));
    Step(messages_.SetValue("Message", jet::Value::Text(message)));
    Step(messages_.SetValue("uGUID", jet::Value::Text(result_.uGuid)));
    const jet::Status st = messages_.Update();
    // Ends the pending addition, so that the next message starts from a clean AddNew.
    if (!st.ok()) (void)messages_.CancelUpdate();  // the update's error is counted below
    Step(st);
  }
  // The present moment as a date value: the column's text is the engine's conversion, the same
  // whatever the language of the program that saves.
  void StampDate() {
    if (tooMany_) return;
    Step(units_.SetValue("Datoversjon", jet::Value::FromDate(jet::Date{now_})));
  }
  void Progress(int level, const std::string& line) {
    if (hooks_.progress) hooks_.progress(level, line);
  }
  bool FindUnit(const std::string& mac, const std::string& name, const std::string& ip,
                const std::string& serial);

  jet::Recordset& units_;
  jet::Recordset& messages_;
  dat::UnitRecord& f_;
  const ScanValues& scan_;
  const SaveOptions& options_;
  const SaveHooks& hooks_;
  text::VbDate now_;
  // True for a new row and for one whose DiscoveryStat is "2". When false, a filled column is
  // guarded by the refresh and age tests of TakesValue.
  bool overwrite_ = true;
  bool tooMany_ = false;
  std::string lastInventory_;
  SaveResult result_;
};

// Goes from the surest mark to the weakest and leaves the recordset on the matching row, which Run
// then edits.
bool Saver::FindUnit(const std::string& mac, const std::string& name, const std::string& ip,
                     const std::string& serial) {
  const bool knownName = !name.empty() && name != "Unknown";
  if (!mac.empty()) {
    if (Find("MAC", mac)) return true;
    // "Unknown" will do as a name here because the address has to match too. With a MAC address
    // given, the name alone never decides.
    if (!name.empty() && Find("Datamaskinnavn", name, "IPAdr", ip)) return true;
  } else if (knownName) {
    if (Find("Datamaskinnavn", name)) return true;
  } else if (!ip.empty()) {
    // A host without MAC address whose name is not known is told apart by its address alone.
    if (Find("IPAdr", ip)) return true;
  }
  // Last resort, and the way to find a unit whose MAC and IP addresses have both changed: the
  // known name together with the serial number.
  return knownName && !serial.empty() && Find("Datamaskinnavn", name, "Serienummer", serial);
}

SaveResult Saver::Run() {
  const std::string ip = TextOf(f_.ipAdr);
  Progress(2, "Discovery - Start Save " + ip);
  DoEvents();
  // Rows that others committed since the recordset was opened take part in the find.
  if (!Step(units_.Requery())) return result_;
  DoEvents();

  const std::string mac = TextOf(f_.PCMAC);
  std::string name = TextOf(f_.Datamaskinnavn);
  // A serial number or a type alone does not identify a host. This return comes before any row is
  // added or edited.
  if (mac.empty() && name.empty() && ip.empty() && TextOf(f_.IPHost).empty() &&
      TextOf(f_.User).empty()) {
    result_.outcome = SaveOutcome::kNothingToSave;
    return result_;
  }

  // The type as scanned, used for the message about a new unit; results of the type rules reach
  // only the column.
  const std::string discoveredType = TextOf(f_.UnitType);
  const bool found = FindUnit(mac, name, ip, TextOf(f_.Serienummer));
  if (tooMany_) return result_;
  Progress(2, std::string(found ? "Discovery - Save Edit " : "Discovery - Save Add ") + ip);
  if (!found) {
    result_.newRow = true;
    if (!Step(units_.AddNew())) return result_;
    Step(units_.SetValue("UnitType", import::ValueOfVariant(f_.UnitType)));
    SetIfBlank("UpdateStat", "NEW");
  } else {
    if (!Step(units_.Edit())) return result_;
    if (IsUpdatingType(discoveredType))
      Step(units_.SetValue("UnitType", jet::Value::Text(discoveredType)));
    SetIfBlank("UpdateStat", "UPDATED");
    // Has to be settled before the first Write. The old date is read here too, before StampDate
    // replaces it.
    if (units_.ValueOrNull("DiscoveryStat").ToText() != "2") overwrite_ = false;
    lastInventory_ = units_.ValueOrNull("Datoversjon").ToText();
  }

  if (name.empty()) name = ip;
  // In a guarded row "Unknown" must not replace a real name. Cleared, it counts as blank and gets
  // in only where the stored name is blank or the row is stale.
  if (!overwrite_ && name == "Unknown") name.clear();
  f_.Datamaskinnavn = Variant(name);

  for (const FieldWrite& w : kFirstFields) Write(w.column, f_.*w.member);
  std::string cpu = TextOf(f_.CPU);
  Write("CPU", text::CollapseSpaces(cpu));
  for (const FieldWrite& w : kMiddleFields) Write(w.column, f_.*w.member);
  // Without this option the stamp waits until after the columns, so all of them are judged by the
  // date of the previous inventory.
  if (options_.stampDateAfterPixel) {
    StampDate();
    // The age test reads the row as it is now.
    lastInventory_ = units_.ValueOrNull("Datoversjon").ToText();
  }
  for (const FieldWrite& w : kAfterPixelFields) Write(w.column, f_.*w.member);
  std::string machineType = TextOf(f_.MaskinType);
  Write("MaskinType", text::CollapseSpaces(machineType));
  for (const FieldWrite& w : kLaterFields) Write(w.column, f_.*w.member);
  // A list that did not come from the registry loses its refresh right: in a guarded row it goes
  // in only over a blank or stale value.
  Write("RegSoftware", f_.RegSoftWare, scan_.softwareFromRegistry);
  if (options_.numericCounts) {
    // Val takes the leading number, so "2400 MHz" is stored as 2400.
    f_.CPUSpeed = Variant::Double(text::Val(TextOf(f_.CPUSpeed)));
    f_.MemoryTotal = Variant::Double(text::Val(TextOf(f_.MemoryTotal)));
  }
  for (const FieldWrite& w : kAgentFields) Write(w.column, f_.*w.member);
  Write("SNMPData", scan_.snmpTreeText);
  Write("SNMPCommunity", scan_.snmpCommunityUsed);
  for (const FieldWrite& w : kRaidFields) Write(w.column, f_.*w.member);
  Write("SystemStatus", jet::Value::Long(f_.SystemStatus), true);
  Write("SNMPClient", jet::Value::Long(f_.SNMPClient), true);
  Write("SMBios", f_.SMBios);
  Write("MonitorEDID", f_.MonitorEDID);

  // Where the row may be overwritten the last result stands: no scanned type, an OS with "SERVER"
  // and a VMware vendor write "Server" and then "VM". In a guarded row a filled, fresh type stays.
  for (const std::string& type : TypeRuleResults(f_)) Write("UnitType", type, false);

  // Carries the row's mode on to the next scan: "2" stays "2", and a guarded row becomes or stays
  // "1".
  Step(units_.SetValue("DiscoveryStat", jet::Value::Text(overwrite_ ? "2" : "1")));
  Progress(2, "Discovery - Save Update " + ip);
  const std::string guid = hooks_.newGuid ? hooks_.newGuid() : db::NewGUID();
  SetIfBlank("uGUID", guid);
  if (!options_.stampDateAfterPixel) StampDate();
  // Read back because a known row keeps its own id, which then differs from guid.
  result_.uGuid = units_.ValueOrNull("uGUID").ToText();
  if (options_.reactivate && units_.FieldIndex("ActiveState") >= 0 &&
      units_.ValueOrNull("ActiveState").ToText() == "0") {
    Step(units_.SetValue("ActiveState", jet::Value::Long(1)));
  }

  // Runs when the columns are filled but not yet stored, so the rules see the new values and the
  // group goes into the same update. An empty result leaves gGUID alone.
  if (hooks_.applyRules && !tooMany_) {
    const std::string group = hooks_.applyRules(units_, !found);
    if (!group.empty()) Step(units_.SetValue("gGUID", jet::Value::Text(group)));
  }
  if (tooMany_) return result_;

  DoEvents();
  const jet::Status stored = units_.Update();
  if (!stored.ok()) {
    (void)units_.CancelUpdate();  // the update's error is counted below
    Step(stored);
    // An ignored error such as a duplicate index value is not counted by Step, so it is put into
    // the result here; otherwise the caller would get no reason for the missing row.
    if (!tooMany_) {
      result_.number = stored.Number();
      result_.description = stored.Description();
    }
    return result_;
  }
  // After an added row is updated, the recordset does not stand on it by itself; the bookmark
  // moves it there.
  Step(units_.SetBookmark(units_.LastModified()));
  Progress(2, "Discovery - Save Update status " + ip);

  if (result_.newRow) {
    AddMessage(jet::Value::FromDate(jet::Date{now_}), "Info",
               "Ny " + discoveredType + " enhet funnet med ip adress " + ip,
               options_.finder + " fant ny enhet med ip adress " + ip);
    Progress(1, options_.finder + " fant ny enhet med ip adress " + ip);
  } else {
    Progress(1, options_.finder + " oppdatert enhet med ip adress " + ip);
  }
  for (const StatusMessage& m : SplitStatusMessages(TextOf(f_.ErrorMessage))) {
    const std::string line = m.text + " " + name + " (" + ip + ")";
    AddMessage(jet::Value::Text(m.date), m.level, line, line);
  }
  // Errors up to the limit do not stop a save, so a result can be kSaved with errors above 0. Too
  // many failed messages, however, undo the unit's row as well.
  if (!tooMany_) result_.outcome = SaveOutcome::kSaved;
  return result_;
}

}  // namespace

// Decides whether a column takes the new value. Unless the row may be overwritten, a filled value
// with refresh goes in, and so does anything over a blank; what remains, such as a blank over a
// filled column, waits until the inventory is stale.
bool TakesValue(bool overwrite, const jet::Value& value, bool refresh, const jet::Value& stored,
                const std::string& lastInventory, text::VbDate now, text::Locale locale) {
  if (overwrite) return true;
  if (!IsEmptyValue(value) && refresh) return true;
  if (stored.IsNull()) return true;
  if (stored.kind() == jet::Value::Kind::kText && stored.AsText().empty()) return true;
  // A date that cannot be read gives no age: the stored value stays.
  int days = 0;
  const std::string nowText = text::FormatDate(now, text::DateForm::kGeneralDate, locale);
  // Strictly more: an inventory exactly kStaleInventoryDays old still protects its values.
  return DayDifference(lastInventory, nowText, locale, &days) && days > kStaleInventoryDays;
}

// The order of the results matters, since the caller writes them one after another. The OS rules
// inside the first test apply only when the scan gave no type; those after it apply in any case.
std::vector<std::string> TypeRuleResults(const dat::UnitRecord& fields) {
  std::vector<std::string> out;
  const std::string os = text::UCase(TextOf(fields.OS));
  const std::string vendor = text::UCase(TextOf(fields.MacVendor));
  const std::string mac = TextOf(fields.PCMAC);
  const auto has = [](const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
  };
  if (TextOf(fields.UnitType).empty()) {
    if (has(os, "2008")) out.push_back("Server");
    if (has(os, "SERVER")) out.push_back("Server");
    if (has(os, "WORKSTATION")) out.push_back("PC");
    if (has(os, "PROFESSIONAL")) out.push_back("PC");
    if (has(os, "WINDOWS CE")) out.push_back("ThinClient");
  }
  if (has(vendor, "VMWARE")) out.push_back("VM");
  if (has(os, "VMWARE ESX")) out.push_back("Server");
  // The address is compared as it stands, with capital letters, and has to go on after the prefix.
  if (mac.size() > 8 && mac.compare(0, 8, "00:03:FF") == 0 && has(vendor, "MICROSOFT"))
    out.push_back("VM");
  return out;
}

std::vector<StatusMessage> SplitStatusMessages(std::string_view errorMessage) {
  std::vector<StatusMessage> out;
  if (errorMessage.empty()) return out;
  const std::vector<std::string> parts = text::Split(errorMessage, ";");
  // Starts at 1, as whatever stands before the first ";" is not a message. ";D|Info|Disk full"
  // gives date "D", level "Info" and text "Disk full"; a part with fewer than three pieces is
  // skipped, and pieces after the third are ignored.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const std::vector<std::string> pieces = text::Split(parts[i], "|");
    if (pieces.size() < 3) continue;
    out.push_back({pieces[0], pieces[1], pieces[2]});
  }
  return out;
}

SaveResult SaveDiscoveredUnit(jet::Database& db, jet::Recordset& units, jet::Recordset& messages,
                              dat::UnitRecord& fields, const ScanValues& scan,
                              const SaveOptions& options, const SaveHooks& hooks) {
  jet::Transaction transaction(db);
  if (!transaction.Started().ok()) {
    SaveResult r;
    r.number = transaction.Started().Number();
    r.description = transaction.Started().Description();
    return r;
  }
  // Run changes the name and may change the two counts in the caller's record. The copy lets a
  // failed save be tried again with the values as scanned.
  const dat::UnitRecord before = fields;
  Saver saver(units, messages, fields, scan, options, hooks);
  SaveResult result = saver.Run();
  if (result.outcome == SaveOutcome::kSaved) {
    const jet::Status st = transaction.Commit();
    if (st.ok()) return result;
    // A failed commit goes on to the cleanup below, like any other failed save.
    result.outcome = SaveOutcome::kNotStored;
    result.number = st.Number();
    result.description = st.Description();
  }
  // Nothing was added or edited on this path, so there is no pending row to cancel and no field to
  // restore.
  if (result.outcome == SaveOutcome::kNothingToSave) return result;
  // The save's own error is the result; undoing it has nothing more to report, and a
  // requery that fails leaves the next save to find the recordset's error.
  if (units.EditMode() != jet::kEditNone) (void)units.CancelUpdate();
  // A save that stopped halfway can leave an AddNew or Edit open, which has to end before the
  // rollback and the requery.
  if (messages.EditMode() != jet::kEditNone) (void)messages.CancelUpdate();
  (void)transaction.Rollback();
  (void)units.Requery();
  (void)messages.Requery();
  fields = before;
  return result;
}

}  // namespace discovery
