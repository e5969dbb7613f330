/*
 * Turns hardware list rows into a plain text report and writes it to a file. LagreFil runs the
 * steps: it decrypts the identity values in the state, lets ReportText lay out the rows, and for
 * mode "Fil" stores the text as Windows-1252. A failed write comes back as a runtime error number
 * chosen by FileError. The decryption changes state.Info only; the rows passed in keep their text.
 */
#include "agent/core/TextReport.h"

#include <cerrno>

#include "agent/log/AgentLog.h"
#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/crypto/CryptText.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "platform/fs/Files.h"

#ifndef LT_VERSION_MAJOR
// A build that does not define the version numbers reports itself as 0.0.
#define LT_VERSION_MAJOR 0
#endif
#ifndef LT_VERSION_MINOR
#define LT_VERSION_MINOR 0
#endif

namespace agent {

namespace {

constexpr long kLabelWidth = 23;
constexpr const char* kCrLf = "\r\n";
constexpr const char* kMakersMark = "- Zenvolta";

// The runtime's error number and description for a failed write.
int FileError(int err, std::string* description) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      *description = "Path not found";
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
      *description = "Permission denied";
      return 70;
    case ENOSPC:
    case EDQUOT:
      *description = "Disk full";
      return 61;
    default:
      *description = "Path/File access error";
      return 75;
  }
}

}  // namespace

int ProgramMajorVersion() {
  return LT_VERSION_MAJOR;
}
int ProgramMinorVersion() {
  return LT_VERSION_MINOR;
}

std::string ReportText(const std::vector<ListRow>& rows) {
  const text::Locale locale = strings::CurrentLocale(strings::kAgent);
  // The clock is read once for both the date and the time, so the two cannot fall on different
  // sides of midnight.
  const text::VbDate now = text::Now();
  std::string out = strings::LoadResString(strings::kAgent, 303) + " Lumitax v. " +
                    std::to_string(ProgramMajorVersion()) + "." +
                    std::to_string(ProgramMinorVersion()) + " " + kMakersMark + kCrLf;
  out += text::FormatDate(now, text::DateForm::kLongDate, locale) + "  " +
         text::FormatDate(now, text::DateForm::kLongTime, locale) + kCrLf;
  out.append(53, '_').append(kCrLf).append(kCrLf);
  for (const ListRow& row : rows) {
    if (row.text.empty()) {
      out += text::Space(kLabelWidth);
    } else {
      // The label column is always 23 wide: a label of 5 characters gets 18 dots, while one of 30
      // is cut to 23 and gets none.
      const std::string label = text::Left(row.text, kLabelWidth);
      out += label + text::String(kLabelWidth - text::Len(label), U'.');
    }
    out += row.value + kCrLf + kCrLf;
  }
  return out;
}

void DecryptIdentity(AgentState& state) {
  for (int slot : {7, 6, 11, 8}) {
    dat::Variant& v = state.Info[static_cast<std::size_t>(slot)];
    // Values that are not text are left untouched, so an empty slot does not turn into an empty
    // string.
    if (!v.IsText()) continue;
    std::string t = v.text();
    cipher::CryptText(t, "", "decrypt", false);
    v = dat::Variant(t);
  }
}

int LagreFil(AgentState& state, const std::vector<ListRow>& rows, const std::string& mode,
             const std::string& path, std::string* error) {
  DecryptIdentity(state);
  const std::string report = ReportText(rows);
  // Other modes end here with 0 and no file, but the identity values have been decrypted by then.
  if (mode != "Fil") return 0;
  // ReportText already ends with two line ends, so with this one the file closes with three.
  const int err = fsys::WriteFileAtomic(path, text::Utf8ToCp1252(report + kCrLf));
  if (err == 0) return 0;
  std::string description;
  const int number = FileError(err, &description);
  // The message the window showed goes to the log: nobody may be there to see it.
  WriteAgentLog("LagreFil " + path, static_cast<std::int16_t>(number), description);
  if (error) *error = description;
  return number;
}

}  // namespace agent
