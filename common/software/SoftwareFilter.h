#pragma once
// The software filter of the manager's software views: the two switches from the current
// user's registry and the patterns of FilterConfig.xml in the program folder, or the built-in
// update patterns when there is no such file.

#include <filesystem>
#include <string_view>

#include "common/software/clsSW.h"

namespace software {

// The filter globals, kept in the manager's state object.
struct SoftwareFilterState {
  bool SWFilterOn = false;
  bool SWFilterIncludeOnly = false;
  clsSW SWFilter;
};

inline constexpr std::string_view kFilterFileName = "FilterConfig.xml";
inline constexpr std::string_view kManagerKey = "Software\\Zenvolta\\Manager";

// Sets the switches and rebuilds the entries under the keys Filter0, Filter1, ... False when
// the file is there but cannot be read or is not well-formed: the filter then has no entries,
// the switches are set all the same, and the cause goes to the log sink.
bool LoadSoftwareFilter(SoftwareFilterState& state, const std::filesystem::path& programFolder);
// The same for the running program's folder.
bool LoadSoftwareFilter(SoftwareFilterState& state);

// Where an unreadable filter file is reported (one line); stderr unless set, null restores it.
using LogSink = void (*)(std::string_view line);
void SetLogSink(LogSink sink);

}  // namespace software
