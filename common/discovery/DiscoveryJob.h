#pragma once
// The stored discovery jobs: the ten-field record text, its scrambled form in the machine's
// registry (one value per job, named after the job) and the reading and writing of the set.

#include <string>
#include <string_view>
#include <vector>

namespace discovery {

inline constexpr const char* kDiscoveryKey = "Software\\Zenvolta\\Manager\\Discovery";
// The set is worked on only while the key holds fewer values than this.
inline constexpr long kMaxStoredJobs = 250;
// Longest value name or stored text that is read back.
inline constexpr std::size_t kMaxStoredText = 254;

struct DiscoveryJob {
  std::string JobName;
  std::string DayCode = "0";
  std::string StartTime = "00:00";
  std::string WmiUser;
  std::string WmiPassword;
  std::string Community;
  std::string AgentsOnly = "0";
  std::string NewUnitsOnly = "0";
  std::string IPRange;
  std::string StatusOnly = "0";

  // The ten fields joined by "|".
  std::string Record() const;
  // Splits a trimmed record by position; fields it lacks stay empty, and StatusOnly is "0"
  // unless the record has exactly ten fields.
  static DiscoveryJob Parse(std::string_view record);
};

// The first and last address of an IPRange, four octet texts each.
struct IpRange {
  std::string first[4];
  std::string last[4];
};
IpRange SplitIpRange(std::string_view ipRange);

// Why a job cannot be stored: "" when it can. A field holding "|" would shift the fields after
// it; a scrambled text over kMaxStoredText characters would not be read back.
std::string JobRefusal(const DiscoveryJob& job);

// The stored set as read: the jobs and the names of the values that were read.
struct StoredJobs {
  std::vector<DiscoveryJob> jobs;
  std::vector<std::string> valueNames;
  long lastIndex = -1;  // the key's value count less one; -1 when missing or empty
};
StoredJobs ReadDiscoveryJobs();

// Replaces the stored set by jobs in one registry transaction: deletes the values that were
// read (read.valueNames, and only while the key held fewer than kMaxStoredJobs values), then
// writes each job scrambled under its name; names compare without regard to case, so a later
// job replaces an earlier one of the same name. A refused job stops the save before anything
// changes: the status is 87 and *refusal tells why. 0 when stored.
long SaveDiscoveryJobs(const std::vector<DiscoveryJob>& jobs, const StoredJobs& read,
                       std::string* refusal = nullptr);

}  // namespace discovery
