/*
 * Fills a SoftwareFilterState from the registry and the filter file. LoadSoftwareFilter empties
 * the filter, reads the switches, then passes the entries of the parsed file, or kBuiltIn when no
 * file is found, to AddEntry. Failures go to Log, whose sink is shared by the whole process.
 */
#include "common/software/SoftwareFilter.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/registry/Registry.h"
#include "common/software/FilterConfigReader.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace software {
namespace {

std::atomic<LogSink> gSink{nullptr};

void Log(const std::string& line) {
  // Loaded once, so the pointer tested is the pointer called even if SetLogSink runs in between.
  LogSink sink = gSink.load();
  if (sink != nullptr) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// The update patterns that stand in for a missing file.
const FilterEntry kBuiltIn[] = {
    {"Hotfix", true},
    {"Security Update", true},
    {"Sikkerhetsoppdatering", true},
    {"hurtigreparasjon", true},
    {"Oppdatering for Windows XP", true},
    {"Update for Windows XP", true},
    {"Microsoft", false},
};

void AddEntry(clsSW& filter, const FilterEntry& e) {
  // The count gives unique keys only while nothing has been removed: with Filter0 to Filter2
  // stored and Filter0 removed, the next key would be Filter2, which is taken, and the new entry
  // would join no collection.
  auto entry = filter.Add("Filter" + std::to_string(filter.count()));
  // The collection shares this entry, so filling it after Add also fills the stored one.
  entry->Exclude = e.exclude;
  entry->Software = e.software;
}

bool SwitchOn(std::string_view valueName) {
  return registry::GetRegValue(reg::kHkeyCurrentUser, kManagerKey, valueName) == "1";
}

bool ReadWholeFile(const std::filesystem::path& file, std::string* out) {
  std::error_code ec;
  // The error_code overload reports trouble as false instead of throwing; a folder of that name is
  // refused too.
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file sets the fail bit on bytes, not on in, so it passes here as empty text and is
  // turned down by ReadFilterConfig.
  if (in.bad()) return false;
  *out = bytes.str();
  return true;
}

}  // namespace

void SetLogSink(LogSink sink) {
  gSink.store(sink);
}

bool LoadSoftwareFilter(SoftwareFilterState& state, const std::filesystem::path& programFolder) {
  // Emptied first, so that a reload does not add to the old entries and a failure below leaves
  // none.
  state.SWFilter = clsSW();
  state.SWFilterOn = SwitchOn("SoftwareFilter");
  state.SWFilterIncludeOnly = SwitchOn("SoftwareFilterIncludeOnly");

  const std::filesystem::path file = fsys::FindNoCase(programFolder, kFilterFileName);
  if (file.empty()) {
    for (const FilterEntry& e : kBuiltIn) AddEntry(state.SWFilter, e);
    return true;
  }
  std::string xml;
  if (!ReadWholeFile(file, &xml)) {
    Log("software filter: cannot read " + file.string());
    return false;
  }
  std::vector<FilterEntry> entries;
  std::string error;
  if (!ReadFilterConfig(xml, &entries, &error)) {
    Log("software filter: " + file.string() + " is not a filter file: " + error);
    return false;
  }
  for (const FilterEntry& e : entries) AddEntry(state.SWFilter, e);
  return true;
}

bool LoadSoftwareFilter(SoftwareFilterState& state) {
  return LoadSoftwareFilter(state, fsys::ProgramFolder());
}

}  // namespace software
