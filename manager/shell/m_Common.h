#pragma once
// Small procedures that windows of every part of the manager call.

#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/Locale.h"

namespace ctlhost {
class FormRegistry;
}

namespace manager {

// Keeps the window above all non-topmost windows (on) or takes it out of that group (off);
// place, size and activation stay, and a hidden window is shown.
void SetTopMost(QWidget& window, bool on);

// The platform identifiers of the version record.
inline constexpr std::uint32_t kVerPlatformWin32s = 0;
inline constexpr std::uint32_t kVerPlatformWindows = 1;
inline constexpr std::uint32_t kVerPlatformWin32Nt = 2;

// "Windows 32s", "Windows 95", "Windows NT" for identifiers 0, 1, 2; "" for any other.
std::string WindowsPlatformName(std::uint32_t platformId);
// Of the platform's version record (the NT family unless a test puts another in place).
std::string WindowsPlatformName();

// Every run of blanks becomes one blank; the result is also written back.
std::string CollapseSpaces(std::string& text);

// A dotted quad: four non-empty decimal parts 0 to 255 (leading zeros allowed). The text is
// trimmed of blanks in place.
bool IsValidIPv4(std::string& text);

// True when one of the loaded forms has exactly that name.
bool IsFormLoaded(const ctlhost::FormRegistry& forms, std::string_view name);

// The Index of the first zvButton in the controls whose Caption equals the text exactly; 0
// when there is none. A found button outside an indexed set (no "Index" property) throws.
std::int16_t ButtonIndexByCaption(const std::vector<QWidget*>& controls,
                                  const std::string& caption);
// The form's controls in the order the form made them.
std::vector<QWidget*> FormControls(QWidget& form);
// The controls collection a form file gave the form, menus and timers included, in the file's
// order; every child object when the form was not made from a file.
std::vector<QObject*> FormControlList(const QWidget& form);
void SetFormControlList(QWidget& form, const std::vector<QObject*>& controls);

std::int16_t BoolToCheck(bool flag);

// The regional settings that go with the string table in use (its string 100).
text::Locale ManagerLocale();

}  // namespace manager
