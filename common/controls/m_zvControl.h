#pragma once
// The control installer: copies a control library from the program's folder into the suite's
// folder under Common Files when the program's copy is newer, and has it register itself on a
// worker thread, waiting at most 10000 ms.

#include "common/text/VbDate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace controls {

// Modes and outcome codes of RegisterServer.
constexpr std::int32_t kModeRegister = 1;
constexpr std::int32_t kModeUnregister = 2;
constexpr std::int32_t kRegisterNoPathOrThread = 0;
constexpr std::int32_t kRegisterNotLoaded = 1;
constexpr std::int32_t kRegisterNoEntry = 2;
constexpr std::int32_t kRegisterTimedOut = 3;
constexpr std::int32_t kRegistered = 4;
constexpr std::int32_t kUnregistered = 5;
constexpr int kRegisterWaitMs = 10000;

// Copies `fileName` (a bare file name such as "zvWMIBrowser.ocx") from the program's folder
// and registers the copy when the program's copy is newer. Reports nothing: a caller finds out
// when it fails to create the object.
void InstallControl(std::string_view fileName);
// The same with the library taken from `sourceFolder`.
void InstallControlFrom(const std::filesystem::path& sourceFolder, std::string_view fileName);

// True when the source's last-write time, to the second in local time, is later than the
// destination's; a missing destination counts as the oldest time, a missing source or a folder
// gives false.
bool GetFileTimeText(const std::filesystem::path& source, const std::filesystem::path& destination);

// Runs the library's DllRegisterServer (mode 1) or DllUnregisterServer (mode 2) on a worker
// thread. 0: empty path or no thread; 1: not loaded; 2: no entry for the mode; 3: not done
// within 10000 ms (the library then stays loaded for the thread still in it); 4 or 5: the
// entry ran to its end, whatever it returned.
std::int32_t RegisterServer(const std::filesystem::path& path, std::int32_t mode);

// Adds a control whose library is installed first: tryAdd creates it and reports the error
// number. After 32797 (not registered) the library's copy in the suite's Common Files folder is
// registered and, when that reports kRegistered, the add is tried once more. Empty install and
// registerServer take InstallControl and RegisterServer.
using InstallFn = std::function<void(std::string_view library)>;
using RegisterFn = std::function<std::int32_t(const std::filesystem::path& library)>;
bool AddControl(std::string_view library, const std::function<bool(long* error)>& tryAdd,
                const InstallFn& install = {}, const RegisterFn& registerServer = {});

// A file date in the long date form.
std::string FormatLongDate(text::VbDate date, text::Locale locale);

// Where refused copies and loads are reported (one line each); stderr unless set. Null
// restores stderr.
using LogSink = void (*)(std::string_view line);
void SetLogSink(LogSink sink);

}  // namespace controls
