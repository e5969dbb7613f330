#pragma once
// Performance counters in the shape of the platform's counter helper: a query holds counters
// named by paths "\\host\object(instance)\counter" (Windows-1252, names without case, English
// or Norwegian), a collect takes one sample of all of them, and a counter's value is read with
// its status. Only this machine answers (its host name or "localhost"); the values come from
// proc below the system root: stat, meminfo, diskstats of whole disks, vmstat, swaps, loadavg,
// uptime (the time base of the rates) and the process folders.

#include <cstdint>
#include <string_view>

namespace pdh {

using PDH_STATUS = std::uint32_t;
using HQUERY = std::uint32_t;
using HCOUNTER = std::uint32_t;

constexpr PDH_STATUS kPdhCstatusValidData = 0x00000000;
constexpr PDH_STATUS kPdhCstatusNewData = 0x00000001;
constexpr PDH_STATUS kPdhCstatusNoMachine = 0x800007D0;
constexpr PDH_STATUS kPdhCstatusNoInstance = 0x800007D1;
constexpr PDH_STATUS kPdhNoData = 0x800007D5;
constexpr PDH_STATUS kPdhCstatusNoObject = 0xC0000BB8;
constexpr PDH_STATUS kPdhCstatusNoCounter = 0xC0000BB9;
constexpr PDH_STATUS kPdhCstatusInvalidData = 0xC0000BBA;
constexpr PDH_STATUS kPdhMemoryAllocationFailure = 0xC0000BBB;
constexpr PDH_STATUS kPdhInvalidHandle = 0xC0000BBC;
constexpr PDH_STATUS kPdhInvalidArgument = 0xC0000BBD;
constexpr PDH_STATUS kPdhCstatusBadCountername = 0xC0000BC0;

// Opens a query on live data (a data source other than none or empty is refused).
[[nodiscard]] PDH_STATUS PdhOpenQuery(const char* dataSource, std::uintptr_t userData,
                                      HQUERY* query);
// Adds a counter by its path; *counter is 0 unless the status is 0.
[[nodiscard]] PDH_STATUS PdhVbAddCounter(HQUERY query, std::string_view path, HCOUNTER* counter);
// One sample of every counter of the query.
[[nodiscard]] PDH_STATUS PdhCollectQueryData(HQUERY query);
// The counter's value at the last sample; *status tells whether it holds one (a rate needs two
// samples: the first gives kPdhCstatusInvalidData).
double PdhVbGetDoubleCounterValue(HCOUNTER counter, PDH_STATUS* status);
// Success and information statuses are good; warnings and errors are not.
bool PdhVbIsGoodStatus(PDH_STATUS status);
// Closes the query and its counters.
PDH_STATUS PdhCloseQuery(HQUERY query);  // a close: not marked

namespace testing {
// The next PdhOpenQuery fails with this status (0: none).
void FailNextOpen(PDH_STATUS status);
}  // namespace testing

}  // namespace pdh
