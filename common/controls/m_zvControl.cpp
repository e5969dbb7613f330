/*
 * Installs control libraries into a shared suite folder, registers them, and retries adding a
 * control that turned out not to be registered. A newer library is copied with its window module
 * through a temporary file and a rename, then loaded so that its registration entry can run on a
 * worker thread with a time limit. AddControl ties this together: install first, try to add, and
 * on a "not registered" error register the suite copy and try once more. Refusals and copy
 * failures go to one process-wide log sink, or to stderr when none is set.
 */
#include "common/controls/m_zvControl.h"

#include "platform/com/ControlLibrary.h"
#include "platform/com/LibraryLoader.h"
#include "platform/com/ObjectFactory.h"
#include "platform/fs/Folders.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace controls {
namespace {

namespace fs = std::filesystem;

std::atomic<LogSink> gSink{nullptr};

void Log(const std::string& line) {
  // Loaded once, so the test and the call use the same sink even if SetLogSink runs in between.
  LogSink sink = gSink.load();
  if (sink) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// yyyymmddhhnnss of the last-write time in local time.
std::string TimeText(const struct stat& st) {
  std::tm tm{};
  const std::time_t t = st.st_mtim.tv_sec;
  // Same text as for a missing destination, so a time that can't be converted counts as the
  // oldest.
  if (!localtime_r(&t, &tm)) return "16010101000000";
  char buf[32];
  // Zero-padded from year to second, so the texts compare as numbers in date order: 5 March 2024
  // 14:07:09 gives 20240305140709.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// A folder made here gets 0755, whatever the umask, so that the loader will trust it.
void MakeFolder(const fs::path& folder) {
  // Makes one level, so a parent has to be made first. A folder that already exists keeps its mode
  // and is judged by TrustedFolder.
  if (mkdir(folder.c_str(), 0755) == 0) chmod(folder.c_str(), 0755);
}

bool TrustedFolder(const fs::path& folder, std::string* why) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = folder.string() + " is not a folder";
    return false;
  }
  // The owner must be root or the effective user, with no write bit for group or others: 0755
  // passes, 0775 does not.
  if ((st.st_uid != 0 && st.st_uid != geteuid()) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    *why = "the folder " + folder.string() + " can be written by others";
    return false;
  }
  return true;
}

// Copies under a temporary name in the target folder and renames it over the destination, so
// that a program that has the old file mapped keeps it intact. The last-write time goes along.
bool CopyOver(const fs::path& source, const fs::path& destination, std::string* why) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *why = source.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(in, &st) != 0) {
    *why = source.string() + ": " + std::strerror(errno);
    close(in);
    return false;
  }
  // In the destination's own folder, because rename can't cross file systems. mkostemp then puts
  // the real name into tmpl.
  std::string tmpl = (destination.parent_path() / ".zvcopy-XXXXXX").string();
  const int out = mkostemp(tmpl.data(), O_CLOEXEC);
  if (out < 0) {
    *why = destination.parent_path().string() + ": " + std::strerror(errno);
    close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    // A write that takes less than the chunk read also ends the copy as failed.
    if (n < 0 || write(out, buf, static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  // mkostemp creates the file as 0600, so the mode is widened for other users to read it. The
  // times are set after the last write, which would change them; with the source's time kept, the
  // next install finds nothing newer. fsync comes before the rename, so the new name doesn't
  // appear ahead of its data.
  ok = ok && fchmod(out, 0644) == 0 && futimens(out, times) == 0 && fsync(out) == 0;
  if (!ok) *why = "writing " + tmpl + ": " + std::strerror(errno);
  close(out);
  close(in);
  if (ok && rename(tmpl.c_str(), destination.c_str()) != 0) {
    *why = "renaming to " + destination.string() + ": " + std::strerror(errno);
    ok = false;
  }
  // Covers a failed rename too; the old destination is then still in place.
  if (!ok) unlink(tmpl.c_str());
  return ok;
}

// Shared by RegisterServer and its worker through a shared_ptr, since after a timeout the worker
// outlives the call.
struct Finish {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

}  // namespace

void SetLogSink(LogSink sink) {
  gSink.store(sink);
}

// True when the source is a newer file than the destination, to the whole second; equal times give
// false, and so does a missing source or a folder.
bool GetFileTimeText(const fs::path& source, const fs::path& destination) {
  struct stat src;
  if (source.empty() || stat(source.c_str(), &src) != 0 || S_ISDIR(src.st_mode)) return false;
  struct stat dst;
  // A missing destination has the zero file time.
  const std::string dstText =
      stat(destination.c_str(), &dst) == 0 ? TimeText(dst) : "16010101000000";
  // Fourteen digits don't fit in 32 bits, hence stoll.
  return std::stoll(TimeText(src)) > std::stoll(dstText);
}

void InstallControl(std::string_view fileName) {
  InstallControlFrom(fsys::ProgramFolder(), fileName);
}

// Creates the suite folder even for an empty file name. The library's own time decides the rest:
// if it is not newer, neither the window module nor the registration is touched.
void InstallControlFrom(const fs::path& sourceFolder, std::string_view fileName) {
  const fs::path root = fsys::CommonFilesFolder();
  if (root.empty()) return;
  const fs::path suite = root / "Zenvolta";
  MakeFolder(root);
  MakeFolder(suite);
  if (fileName.empty()) return;
  // A bare name only: it must not lead out of either folder.
  if (fileName.find('/') != std::string_view::npos || fileName == "." || fileName == "..") {
    return;
  }
  if (sourceFolder.empty()) return;
  const fs::path source = sourceFolder / fileName;
  const fs::path destination = suite / fileName;
  if (!GetFileTimeText(source, destination)) return;

  // The library's window module goes first, so the library never finds an older one beside it.
  const std::string window = com::WindowModuleName(fileName);
  for (const std::string& name : {window, std::string(fileName)}) {
    const fs::path from = sourceFolder / name;
    const fs::path to = suite / name;
    std::error_code ec;
    // The window module is optional and has its own time check. The library passed its check above
    // and is not tested again.
    if (name == window && (!fs::exists(from, ec) || !GetFileTimeText(from, to))) continue;
    std::string why;
    if (!com::IsTrustedLibrary(from, &why) || !TrustedFolder(suite, &why)) {
      Log("install of " + name + " refused: " + why);
    } else if (!CopyOver(from, to, &why)) {
      Log("install of " + name + " failed: " + why);
    }
  }
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  // Also reached after a refused or failed copy, and then works on whatever file the destination
  // holds. The result is not used.
  RegisterServer(destination, kModeRegister);
}

// Loads the library, runs its register or unregister entry on a thread, and waits up to
// kRegisterWaitMs. Each way out returns its own code, except that an empty path and a thread that
// can't start share one.
std::int32_t RegisterServer(const fs::path& path, std::int32_t mode) {
  if (path.empty()) return kRegisterNoPathOrThread;
  std::string why;
  com::LibraryHandle lib = com::LoadControlLibrary(path, &why);
  if (!lib) {
    std::error_code ec;
    // A missing file stays silent; the log line is for one that exists but is refused.
    if (fs::exists(path, ec) && !com::IsTrustedLibrary(path)) {
      Log("registration of " + path.string() + " refused: " + why);
    }
    return kRegisterNotLoaded;
  }
  // Any other mode leaves the name null, which ends as kRegisterNoEntry once the library is
  // released.
  const char* name = mode == kModeRegister     ? com::kRegisterName
                     : mode == kModeUnregister ? com::kUnregisterName
                                               : nullptr;
  auto entry = name ? reinterpret_cast<com::RegisterEntry>(com::FindEntry(lib, name)) : nullptr;
  if (!entry) {
    com::ReleaseLibrary(lib);
    return kRegisterNoEntry;
  }
  auto state = std::make_shared<Finish>();
  std::thread worker;
  try {
    // Captures by value, so the thread uses nothing from this call's stack and may run on after it
    // returns.
    worker = std::thread([entry, state] {
      entry();
      std::lock_guard lock(state->mutex);
      state->finished = true;
      state->done.notify_all();
    });
  } catch (const std::system_error&) {
    com::ReleaseLibrary(lib);
    return kRegisterNoPathOrThread;
  }
  std::unique_lock lock(state->mutex);
  // The predicate covers spurious wakeups and an entry that finished before the wait began.
  if (!state->done.wait_for(lock, std::chrono::milliseconds(kRegisterWaitMs),
                            [&] { return state->finished; })) {
    // The entry is still running: leave the thread to finish and the library loaded under it.
    lock.unlock();
    worker.detach();
    return kRegisterTimedOut;
  }
  lock.unlock();
  // The thread may still be winding down after setting finished, so it is joined before its
  // library is released.
  worker.join();
  com::ReleaseLibrary(lib);
  return mode == kModeRegister ? kRegistered : kUnregistered;
}

std::string FormatLongDate(text::VbDate date, text::Locale locale) {
  return text::FormatDate(date, text::DateForm::kLongDate, locale);
}

bool AddControl(std::string_view library, const std::function<bool(long* error)>& tryAdd,
                const InstallFn& install, const RegisterFn& registerServer) {
  // An empty install or registerServer falls back to this module's own function.
  if (install) {
    install(library);
  } else {
    InstallControl(library);
  }
  long error = 0;
  if (tryAdd(&error)) return true;
  // Registering can only cure this one error; after another one there is no second try.
  if (error != com::kErrControlNotRegistered) return false;
  // The copy the installer keeps in the suite's Common Files folder.
  const fs::path copy = fsys::SuiteCommonFolder() / library;
  const std::int32_t rc =
      registerServer ? registerServer(copy) : RegisterServer(copy, kModeRegister);
  if (rc != kRegistered) return false;
  error = 0;
  return tryAdd(&error);
}

}  // namespace controls
