/*
 * Builds the software inventory from two sources: the programs the registry's Uninstall key lists,
 * and the files found by walking the fixed drives for configured name patterns. CollectSoftware
 * drives both: settings decide which half runs, the patterns are read into state.SoftInfo, and
 * then each drive's mount point is walked. Matches go to the form through AddFoundFile.
 * BuildSoftwareLists later joins the form's file list and the Installed records into two texts, so
 * it has to run after the collection. SearchRunning is the shared stop flag, read at each folder
 * and before each drive.
 */
#include "agent/collectors/SoftInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/Form5.h"
#include "agent/log/AgentLog.h"
#include "common/fileinfo/FileInfoModule.h"
#include "common/net/wsockbas.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/KeyedTree.h"
#include "common/ui/Prompt.h"
#include "platform/fs/Files.h"
#include "platform/ini/Profile.h"
#include "platform/sysinfo/InstalledPrograms.h"
#include "platform/sysinfo/VolumeMap.h"

namespace agent {

namespace {

// Ends the reading of definitions even when every numbered entry in the settings file has a name.
constexpr std::size_t kMaxDefinitions = 1000;
constexpr const char* kTitle = "Lumitax";

// The error number a failure would have had: out of memory, subscript out of range, else an
// invalid procedure call.
int ErrorNumber(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return 7;
  if (dynamic_cast<const std::out_of_range*>(&e)) return 9;
  return 5;
}

// Runs one step and turns an exception into a log line, so the caller goes on with the next step.
// A variable the body was to assign keeps its preset value when the body throws first, so callers
// choose those presets with care.
template <typename Body>
void Logged(const char* label, Body body) {
  try {
    body();
  } catch (const std::exception& e) {
    WriteAgentLog(label, static_cast<std::int16_t>(ErrorNumber(e)), e.what());
  } catch (...) {
    WriteAgentLog(label, 5, "unknown failure");
  }
}

template <typename Body>
void Quiet(Body body) {
  try {
    body();
  } catch (...) {
    // The installed-programs list passes over its failures without a word.
  }
}

// When the case-blind lookup finds nothing, the lower-case name is still returned, so callers have
// a path to hand on.
std::filesystem::path SoftInfoFile(const AgentState& state) {
  std::filesystem::path file = fsys::FindNoCase(state.ProgramFolder, "softinfo.ini");
  return file.empty() ? state.ProgramFolder / "softinfo.ini" : file;
}

std::string SoftInfoSetting(const AgentState& state, const std::string& section,
                            const std::string& key, const std::string& defaultValue) {
  std::string v = ini::GetPrivateProfileString(section, key, defaultValue, SoftInfoFile(state));
  return fileinfo::TrimAtNul(v);
}

// An empty command line means somebody is at the screen: only then are the question asked, the
// search form shown and rows added to the list view.
bool Interactive(const AgentState& state) {
  return state.CommandLine.empty();
}

// What one walk keeps: the patterns and the mount it stays on.
struct Walk {
  std::vector<fsys::NamePattern> patterns;
  dev_t device = 0;
  // Tells two mounts of one file system apart, which the device number alone cannot do.
  std::uint64_t mountId = 0;
  // False when the kernel did not report a mount id; SameMount then compares devices only.
  bool hasMountId = false;
};

struct Where {
  bool directory = false;
  dev_t device = 0;
  std::uint64_t mountId = 0;
  bool hasMountId = false;
};

// The entry itself, never what a link points to.
bool Look(int dirFd, const char* name, Where* out) {
  struct statx stx {};
  // AT_NO_AUTOMOUNT keeps a mere look at an entry from mounting something there.
  if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MNT_ID,
              &stx) != 0) {
    return false;
  }
  out->directory = S_ISDIR(stx.stx_mode);
  out->device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
  // statx marks in stx_mask the fields it really filled, so the mount id counts only when its bit
  // is set.
  out->hasMountId = (stx.stx_mask & STATX_MNT_ID) != 0;
  out->mountId = stx.stx_mnt_id;
  return true;
}

// A bind mount of the same file system is another mount: it is not entered either.
bool SameMount(const Walk& walk, const Where& w) {
  if (w.device != walk.device) return false;
  // The ids decide only when both are known. With the walk on device 8:1 and mount 30, a folder on
  // 8:1 and mount 41 is refused, but it passes if either id is missing.
  return !(walk.hasMountId && w.hasMountId) || w.mountId == walk.mountId;
}

struct Entry {
  std::string name;
  bool subfolder = false;
};

// Reads the whole folder into memory and closes it before Scan goes deeper, so the depth of the
// tree does not use up descriptors. A folder that cannot be opened gives an empty list.
std::vector<Entry> ListFolder(const Walk& walk, const std::string& folder) {
  std::vector<Entry> entries;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return entries;
  DIR* dir = ::fdopendir(fd);
  // On success the stream owns the descriptor and closedir releases it; only after a failure must
  // it be closed by hand.
  if (!dir) {
    ::close(fd);
    return entries;
  }
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    Entry e{name, false};
    // Some file systems report DT_UNKNOWN, so Look has to settle the type. A known folder is
    // looked at too, because its mount must be compared before it may be entered.
    if (d->d_type == DT_DIR || d->d_type == DT_UNKNOWN) {
      Where w;
      e.subfolder = Look(::dirfd(dir), d->d_name, &w) && w.directory && SameMount(walk, w);
    }
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes the order of the found files repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

// Handles a folder's own matches before its subfolders. The stop flag is tested only on entry, so
// a stop lets the current folder finish, and each subfolder still pending returns at once.
void Scan(AgentState& state, const Walk& walk, const std::string& folder) {
  SetForm5Folder(state, folder);
  if (!state.SoftInfo.SearchRunning) return;
  wsock::LetEventsRun();
  // Adds the slash only where it is missing: "/mnt/c" becomes "/mnt/c/", while "/" stays "/".
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const std::vector<Entry> entries = ListFolder(walk, base);
  // Patterns form the outer loop, so the matches in a folder come grouped by pattern and by name
  // within each pattern.
  for (const fsys::NamePattern& pattern : walk.patterns) {
    for (const Entry& e : entries) {
      if (!pattern.Matches(e.name)) continue;
      AddFoundFile(state, base + e.name);
      wsock::LetEventsRun();
    }
  }
  for (const Entry& e : entries) {
    if (e.subfolder) Scan(state, walk, base + e.name + "/");
  }
}

}  // namespace

// Each definition takes two lookups: Software3 under General gives a section name, and ProgName in
// that section gives the pattern. A gap at either step ends the list, so without Software3 a
// Software4 is not read.
void ReadProgramNames(AgentState& state) {
  SoftInfoState& s = state.SoftInfo;
  s.ProgramNames.clear();
  for (std::size_t read = 0; read < kMaxDefinitions; ++read) {
    const std::string section =
        SoftInfoSetting(state, "General", "Software" + std::to_string(read + 1), "");
    const std::string name =
        section.empty() ? std::string() : SoftInfoSetting(state, section, "ProgName", "");
    if (name.empty()) break;
    // A duplicate is searched once; names beyond the table are not kept.
    if (std::find(s.ProgramNames.begin(), s.ProgramNames.end(), name) != s.ProgramNames.end())
      continue;
    if (s.ProgramNames.size() < SoftInfoState::kTableSize) s.ProgramNames.push_back(name);
  }
}

void ReadInstalledPrograms(AgentState& state) {
  constexpr reg::HKey kMachine = reg::kHkeyLocalMachine;
  const std::string root = sysinfo::kUninstallKey;
  SoftInfoState& s = state.SoftInfo;
  std::vector<std::string> names;
  // Preset to the value for an unopened key, so an enumeration that throws is treated like one.
  long last = registry::kEnumKeyNotOpened;
  Quiet([&] { last = registry::EnumRegKeys(kMachine, root, names); });
  if (registry::KeyNotOpened(last, names)) return;
  // The enumeration returns the index of the last subkey, hence the + 1: 11 stands for 12 subkeys.
  // Taking the smaller number keeps the loop inside names.
  const std::size_t count = std::min(names.size(), static_cast<std::size_t>(last + 1));
  for (std::size_t i = 0; i < count && s.Installed.size() < SoftInfoState::kTableSize; ++i) {
    // Each subkey has its own guard, so one that fails costs only that program; a return in here
    // moves on to the next subkey.
    Quiet([&] {
      const std::string key = root + "\\" + names[i];
      const std::string display = registry::GetRegValueRaw(kMachine, key, "DisplayName");
      if (display.empty()) return;
      if (registry::GetRegValueRaw(kMachine, key, "SystemComponent") == "1") return;
      SoftInfoState::Program p;
      p.DisplayName = registry::StripNul(display);
      // These values are optional: one that is missing or unreadable leaves its field empty and
      // the program is still recorded. DisplayName and SystemComponent are read outside this
      // guard, so a failure there drops the program.
      auto read = [&](const char* value, std::string& field) {
        Quiet([&] {
          const std::string v = registry::GetRegValueRaw(kMachine, key, value);
          if (!v.empty()) field = registry::StripNul(v);
        });
      };
      read("DisplayVersion", p.DisplayVersion);
      read("InstallLocation", p.InstallLocation);
      read("Publisher", p.Publisher);
      read("ParentDisplayName", p.ParentDisplayName);
      read("ReleaseType", p.ReleaseType);
      // Taken before push_back, so it is the index the new record gets. The row key carries it:
      // record 4 gets a key starting with "SW@4@".
      const std::size_t n = s.Installed.size();
      s.Installed.push_back(std::move(p));
      if (Interactive(state) && s.ListView2) {
        const std::string& name = s.Installed.back().DisplayName;
        Quiet([&] {
          s.ListView2->AddRow({"SW@" + std::to_string(n) + "@" + name, name, "software", {}});
        });
      }
    });
  }
}

void ScanFolder(AgentState& state, const std::string& folder) {
  Walk walk;
  for (const std::string& name : state.SoftInfo.ProgramNames) walk.patterns.emplace_back(name);
  Where w;
  // The starting folder sets the mount for the whole walk. If it cannot be examined, device 0
  // remains and SameMount turns away subfolders on any other device.
  if (Look(AT_FDCWD, folder.c_str(), &w)) {
    walk.device = w.device;
    walk.mountId = w.mountId;
    walk.hasMountId = w.hasMountId;
  }
  Scan(state, walk, folder);
}

void CollectSoftware(AgentState& state) {
  // Preset to true, so a setting that cannot be read does not switch the inventory off.
  bool proceed = true;
  Logged("SoftInfo StartErr", [&] { proceed = ReadAgentSetting(state, "SoftInfo", "1") == "1"; });
  if (!proceed) return;
  Logged("SoftInfo StartErr", [&] {
    if (SoftInfoSetting(state, "General", "ScanInstSW", "1") == "1") ReadInstalledPrograms(state);
  });
  Logged("SoftInfo StartErr", [&] { ReadProgramNames(state); });
  // Without patterns there is nothing to search for, so neither the question nor the form appears;
  // the installed programs are already recorded by now.
  if (state.SoftInfo.ProgramNames.empty()) return;

  state.SoftInfo.SearchRunning = true;
  if (Interactive(state)) {
    ui::TerminalPrompt fallback([](const std::string& line) { WriteAgentLog(line, 0, ""); });
    ui::Prompt* prompt = state.SoftInfo.Prompt ? state.SoftInfo.Prompt : &fallback;
    // Preset to No, so a prompt that throws ends the step without a search.
    int answer = ui::kVbNo;
    Logged("SoftInfo StartErr", [&] {
      answer = prompt->MsgBox(strings::LoadResString(strings::kAgent, 500),
                              ui::kVbYesNo | ui::kVbQuestion, kTitle);
    });
    if (answer == ui::kVbNo) return;
    ShowForm5(state);
  } else {
    LoadForm5(state);
  }
  state.Form1.Hidden = true;
  if (state.Form1.Changed) state.Form1.Changed();  // a shown start window hides now

  std::vector<sysinfo::Volume> volumes;
  Logged("SoftInfo StartErr", [&] { volumes = sysinfo::ReadVolumeMap(); });
  // Two characters per drive: "C:D:" gives "C:" at 0 and "D:" at 2. The copy keeps the loop steady
  // while the walk lets events run.
  const std::string drives = state.Form1.FixedDrives;
  for (std::size_t i = 0; i + 2 <= drives.size(); i += 2) {
    if (!state.SoftInfo.SearchRunning) {
      HideForm5(state);
      return;
    }
    const sysinfo::Volume* v = sysinfo::FindVolume(volumes, drives.substr(i, 2));
    if (!v || v->mountPoint.empty()) continue;
    const std::string mountPoint = v->mountPoint;
    Logged("SoftInfo StartErr", [&] { ScanFolder(state, mountPoint); });
  }
  HideForm5(state);
}

void BuildSoftwareLists(AgentState& state, std::string& software, std::string& regSoftware) {
  try {
    // Both texts grow in locals and are handed over together at the end, so a throw halfway cannot
    // leave the caller with one new and one old list.
    std::string files, installed;
    const text::Locale locale = strings::CurrentLocale(strings::kAgent);
    LoadForm5(state);
    for (const std::string& path : state.Form5.lstFoundFiles) {
      std::string size, attributes, created, accessed, written, version;
      fileinfo::GetFileInfo(path, size, attributes, created, accessed, written, locale);
      fileinfo::ReadFileVersion(path, version);
      files += ";" + path + ";" + size + ";" + written + ";" + version;
    }
    for (const SoftInfoState::Program& p : state.SoftInfo.Installed) {
      // Entries with a parent or a release type are left out, so the last two fields written below
      // are empty: ";Editor|2.1|C:\Ed|Maker||".
      if (!p.ParentDisplayName.empty() || !p.ReleaseType.empty()) continue;
      installed += ";" + p.DisplayName + "|" + p.DisplayVersion + "|" + p.InstallLocation + "|" +
                   p.Publisher + "|" + p.ParentDisplayName + "|" + p.ReleaseType;
    }
    software = std::move(files);
    regSoftware = std::move(installed);
  } catch (const std::exception& e) {
    WriteAgentLog("SoftInfo DBSave", static_cast<std::int16_t>(ErrorNumber(e)), e.what());
  } catch (...) {
    WriteAgentLog("SoftInfo DBSave", 5, "unknown failure");
  }
  wsock::LetEventsRun();
}

}  // namespace agent
