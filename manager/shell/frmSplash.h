#pragma once
// What the start-up window works out: its version line, its place, and the check after it
// closes whether the what's-new document changed since the user last saw it.

#include <filesystem>
#include <functional>
#include <string>

namespace manager {

// String 306, a blank, major "." minor and revision written together: 3, 1, 13 → "Version 3.113".
std::string SplashVersionText(int major, int minor, int revision);

// The line for this build's version ("Version 3.00" for 3.0.0).
std::string SplashVersionLine();

struct TwipsPoint {
  long left = 0;
  long top = 0;
};
// Centred across, a sixth of its height above the screen's centre.
TwipsPoint SplashPosition(long screenWidth, long screenHeight, long width, long height);

// When programFolder/news.rtf exists and its creation date (long date) differs from the
// stored value "news" of the current user's Software\Zenvolta\Manager, stores the date and
// calls showUpdateInfo. True when it was shown. Failing steps are skipped.
bool CheckNews(const std::filesystem::path& programFolder,
               const std::function<void()>& showUpdateInfo);

}  // namespace manager
