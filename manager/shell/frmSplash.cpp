/*
 * Computes the start-up window's version text and position, and decides whether the news document
 * has to be shown. CheckNews compares the document's creation date, formatted as a long date in
 * the manager's locale, with the text kept in the user's registry, and records the new date before
 * it calls back.
 */
#include "manager/shell/frmSplash.h"

#include <cmath>
#include <system_error>

#include "common/fileinfo/FileInfoModule.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "manager/shell/m_Common.h"

namespace manager {
namespace {

constexpr const char* kManagerKey = "Software\\Zenvolta\\Manager";

std::string LongDate(text::VbDate date, text::Locale locale) {
  return text::FormatDate(date, text::DateForm::kLongDate, locale);
}

}  // namespace

std::string SplashVersionText(int major, int minor, int revision) {
  return strings::LoadResString(strings::kManager, 306) + " " + std::to_string(major) + "." +
         std::to_string(minor) + std::to_string(revision);
}

std::string SplashVersionLine() {
  return SplashVersionText(LT_VERSION_MAJOR, LT_VERSION_MINOR, LT_VERSION_PATCH);
}

TwipsPoint SplashPosition(long screenWidth, long screenHeight, long width, long height) {
  // On a screen 9000 high a window 3000 high gets top 4500 - 2000 = 2500, where exact centring
  // would give 3000.
  return {std::lrint(screenWidth / 2.0 - width / 2.0),
          std::lrint(screenHeight / 2.0 - height / 1.5)};
}

bool CheckNews(const std::filesystem::path& programFolder,
               const std::function<void()>& showUpdateInfo) {
  std::string stored = registry::GetRegValue(reg::kHkeyCurrentUser, kManagerKey, "news");
  const std::filesystem::path news = programFolder / "news.rtf";
  std::string size, attributes, created, accessed, written;
  fileinfo::GetFileInfo(news, size, attributes, created, accessed, written, ManagerLocale(),
                        LongDate);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(news, ec)) return false;
  // The stored text is cut at its first NUL, because characters after it would make an equal date
  // compare as different.
  fileinfo::TrimAtNul(stored);
  // Both sides are formatted dates, so a change of locale that alters the long date also counts as
  // news.
  if (created == stored) return false;
  registry::CreateRegKey("Software\\Zenvolta", reg::kHkeyCurrentUser);
  registry::CreateRegKey(kManagerKey, reg::kHkeyCurrentUser);
  // Stored before it is shown: once per change of the date, read or not.
  registry::SetRegValue(reg::kHkeyCurrentUser, kManagerKey, "news", created, 1);
  if (showUpdateInfo) showUpdateInfo();
  return true;
}

}  // namespace manager
