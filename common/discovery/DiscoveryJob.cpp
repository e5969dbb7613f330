/*
 * Turns discovery jobs into "|" records and back, and keeps the set in a registry key with one
 * text value per job. A save checks and scrambles every job, converts it to code page 1252 and
 * passes all deletions and writes to one call; a read undoes these steps in reverse. The
 * StoredJobs of a read belongs to the save that follows, since its value names are what gets
 * deleted: with a default StoredJobs a save deletes nothing.
 */
#include "common/discovery/DiscoveryJob.h"

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/crypto/CryptText.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"

namespace discovery {
namespace {

// Record, the pointer table in Parse and the list in JobRefusal have to keep the same fields, the
// first two also the same order.
constexpr int kFieldCount = 10;

std::string Scrambled(const DiscoveryJob& job) {
  std::string record = job.Record();
  cipher::CryptText(record, "", "encrypt", false);
  return record;
}

}  // namespace

std::string DiscoveryJob::Record() const {
  return JobName + "|" + DayCode + "|" + StartTime + "|" + WmiUser + "|" + WmiPassword + "|" +
         Community + "|" + AgentsOnly + "|" + NewUnitsOnly + "|" + IPRange + "|" + StatusOnly;
}

DiscoveryJob DiscoveryJob::Parse(std::string_view record) {
  const std::vector<std::string> f = text::Split(text::Trim(record), "|");
  DiscoveryJob job;
  std::string* fields[kFieldCount] = {
      &job.JobName,   &job.DayCode,    &job.StartTime,    &job.WmiUser, &job.WmiPassword,
      &job.Community, &job.AgentsOnly, &job.NewUnitsOnly, &job.IPRange, &job.StatusOnly};
  // Missing fields overwrite the struct's defaults: "A|1" gives DayCode "1" and an empty
  // StartTime, not "00:00". Fields past the tenth are dropped.
  for (int i = 0; i < kFieldCount; ++i)
    *fields[i] = i < static_cast<int>(f.size()) ? f[i] : std::string();
  if (f.size() != kFieldCount) job.StatusOnly.assign(1, '0');  // assign: gcc 12 warns wrongly on = "0"
  return job;
}

IpRange SplitIpRange(std::string_view ipRange) {
  IpRange r;
  const std::vector<std::string> ends = text::Split(ipRange, "-");
  for (int e = 0; e < 2 && e < static_cast<int>(ends.size()); ++e) {
    const std::vector<std::string> octets = text::Split(text::Trim(ends[e]), ".");
    for (int i = 0; i < 4 && i < static_cast<int>(octets.size()); ++i)
      (e == 0 ? r.first : r.last)[i] = octets[i];
  }
  return r;
}

std::string JobRefusal(const DiscoveryJob& job) {
  if (job.JobName.empty()) return "Jobben må ha et navn.";
  for (const std::string* f :
       {&job.JobName, &job.DayCode, &job.StartTime, &job.WmiUser, &job.WmiPassword, &job.Community,
        &job.AgentsOnly, &job.NewUnitsOnly, &job.IPRange, &job.StatusOnly}) {
    if (f->find('|') != std::string::npos) return "Tegnet \"|\" kan ikke brukes i en jobb.";
  }
  // Measured as the reader measures it, in code page 1252 after scrambling, where a letter such as
  // "å" is one byte and not two.
  if (text::Utf8ToCp1252(job.JobName).size() > kMaxStoredText ||
      text::Utf8ToCp1252(Scrambled(job)).size() > kMaxStoredText) {
    return "Jobben er for lang til å lagres.";
  }
  return {};
}

StoredJobs ReadDiscoveryJobs() {
  StoredJobs out;
  reg::HKey key = 0;
  if (reg::RegOpenKeyEx(reg::kHkeyLocalMachine, kDiscoveryKey, 0, reg::kKeyRead, &key) != 0)
    return out;
  std::vector<reg::RegistryProvider::Value> values;
  const long st = reg::RegReadValues(key, &values);
  reg::RegCloseKey(key);
  if (st != 0) return out;
  out.lastIndex = static_cast<long>(values.size()) - 1;
  // 249 values give 248 and are read; 250 give 249 and return no jobs. lastIndex is kept, so that
  // a save makes the same test and deletes nothing.
  if (out.lastIndex < 0 || out.lastIndex >= kMaxStoredJobs - 1) return out;
  for (const auto& v : values) {
    // Names and texts past the readers' buffers are not read, and so never deleted.
    if (v.name.size() > kMaxStoredText || v.type != reg::kRegSz) continue;
    std::string data = v.data.substr(0, v.data.find('\0'));
    if (data.size() > kMaxStoredText) continue;
    // Noted before the record is looked at, so that a value holding an empty record is still
    // deleted by the next save.
    out.valueNames.push_back(text::Cp1252ToUtf8(v.name));
    std::string record = text::Cp1252ToUtf8(data);
    cipher::CryptText(record, "", "decrypt", false);
    record = text::Trim(record);
    if (record.empty()) continue;
    out.jobs.push_back(DiscoveryJob::Parse(record));
  }
  return out;
}

long SaveDiscoveryJobs(const std::vector<DiscoveryJob>& jobs, const StoredJobs& read,
                       std::string* refusal) {
  std::vector<reg::RegistryProvider::Value> writes;
  for (const DiscoveryJob& job : jobs) {
    const std::string why = JobRefusal(job);
    if (!why.empty()) {
      if (refusal) *refusal = why;
      return reg::kErrorInvalidParameter;
    }
    const std::string name = text::Utf8ToCp1252(job.JobName);
    const std::string data = text::Utf8ToCp1252(Scrambled(job)) + '\0';
    bool replaced = false;
    for (auto& w : writes) {
      if (reg::FoldName(w.name) == reg::FoldName(name)) {
        // The later job's spelling stays too: "Scan" followed by "SCAN" leaves one value named
        // "SCAN".
        w = {name, reg::kRegSz, data};
        replaced = true;
      }
    }
    if (!replaced) writes.push_back({name, reg::kRegSz, data});
  }
  std::vector<std::string> deletes;
  if (read.lastIndex >= 0 && read.lastIndex < kMaxStoredJobs - 1) {
    for (const std::string& n : read.valueNames) deletes.push_back(text::Utf8ToCp1252(n));
  }
  reg::HKey key = 0;
  long st = reg::RegCreateKeyEx(reg::kHkeyLocalMachine, kDiscoveryKey, 0, reg::kKeyAllAccess, &key,
                                nullptr);
  if (st != 0) return st;
  // A job that is kept stands in both lists, so the deletions have to come before the writes.
  st = reg::RegReplaceValues(key, deletes, writes);
  reg::RegCloseKey(key);
  return st;
}

}  // namespace discovery
