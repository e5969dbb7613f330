#pragma once
// The DAT files of the import database's folder that are old enough to import.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace intakvo {

// A run takes at most this many files; the rest wait for the next run.
inline constexpr std::size_t kMaxListedFiles = 255;
// A file whose last write, to the minute, lies less than this far back is still being written.
inline constexpr double kMinAgeDays = 0.0014;

// The bare names of the regular files of the folder matching "*.DAT" without regard to case,
// in name order, whose last write lies more than kMinAgeDays back, at most kMaxListedFiles.
// nowSeconds is the present time in seconds since 1970.
std::vector<std::string> ListDatFiles(const std::filesystem::path& folder, std::int64_t nowSeconds);

}  // namespace intakvo
