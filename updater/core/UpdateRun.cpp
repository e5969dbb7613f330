#include "updater/core/UpdateRun.h"

#include "common/controls/m_zvControl.h"
#include "common/services/m_NTService.h"
#include "platform/http/Http.h"
#include "platform/process/Spawn.h"
#include "updater/core/Install.h"
#include "updater/core/ProcessID.h"
#include "updater/core/Products.h"
#include "updater/core/Restart.h"
#include "updater/core/UpdateList.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/UpdaterView.h"
#include "updater/core/mFileInfo.h"
#include "updater/core/mWinInet.h"

#include "base/text/VbStrings.h"
#include "common/text/VbFormat.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace updater {

namespace fs = std::filesystem;

namespace {

struct MustStop {
  int product;
  const char* program;
  const char* message;
};

// Product 1 has two rows, so both of its programs must be gone before the run goes on.
constexpr MustStop kMustStop[] = {
    {1, "lumitax.exe", "Lumitax Agent kjøres. Denne må stoppes før oppdatering."},
    {1, "manager.exe", "Lumitax Manager kjøres. Denne må stoppes før oppdatering."},
    {2, "tavmoril.exe", "Tavmoril kjøres. Denne må stoppes før oppdatering."},
    {3, "zvPelmorax.exe", "Pelmorax kjøres. Denne må stoppes før oppdatering."},
    {4, "Oskendry.exe", "Oskendry kjøres. Denne må stoppes før oppdatering."},
};

const char* const kServices[] = {services::kServerService, services::kImportService,
                                 services::kWebAgentService};

// Gives a reference so that RunUpdate can store the state through it. Any name but the first two
// lands in WebAgentState.
int& StateOf(const char* service) {
  UpdaterState& s = State();
  if (service == services::kServerService) return s.ServerState;
  if (service == services::kImportService) return s.ImportState;
  return s.WebAgentState;
}

// A service in any other state is neither stopped nor put in StoppedServices, so the run does not
// start it at the end either.
bool WasActive(int state) {
  return state == 4 || state == 7;
}

void SetBar(int which, std::int64_t value, bool setMax) {
  ProgressBar& bar = which == 1 ? State().ProgressBar1 : State().ProgressBar2;
  // The value comes in as 64 bits because the sum of two bars can pass the 32-bit range; it is
  // clamped before the cast, and the bar then applies its own limits.
  const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  if (setMax)
    bar.SetMax(v);
  else
    bar.SetValue(v);
  View().ShowBar(which, bar);
}

void Current(int row) {
  View().MarkStep(row, StepMark::kCurrent);
}

// Records the failure without leaving the run. RunFailed stays set, so Finish shows the failed
// text and the exit code becomes 1.
void Fail(int row, const std::string& text) {
  State().RunFailed = true;
  View().MarkStep(row, StepMark::kFailed);
  View().SetStatus(text);
}

std::vector<std::string> Line(int k) {
  const auto& lines = State().UpdateLines;
  if (k < 0 || static_cast<std::size_t>(k) >= lines.size()) return {};
  return SplitFields(lines[static_cast<std::size_t>(k)]);
}

std::string Field(const std::vector<std::string>& f, std::size_t i) {
  return i < f.size() ? f[i] : std::string();
}

// The file's address: server, "/update", field 5 (each segment encoded), "/" unless line 0,
// field 1.
std::string FileUrl(const std::vector<std::string>& f, bool lineZero) {
  std::string folder;
  const std::string f5 = Field(f, 5);
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = f5.find('/', start);
    // For the last segment slash is npos, and the huge length makes substr run to the end. "/x/y"
    // is encoded as "", "x" and "y", so the slashes themselves stay as they are.
    folder += http::EncodeSegment(f5.substr(start, slash - start));
    if (slash == std::string::npos) break;
    folder += '/';
    start = slash + 1;
  }
  return ServerRoot() + "/update" + folder + (lineZero ? "" : "/") +
         http::EncodeSegment(Field(f, 1));
}

void SetStatusFromField(const std::vector<std::string>& f, const char* prefix) {
  // Without a description the status line keeps its text.
  if (f.size() > 7) View().SetStatus(prefix + f[7]);
}

void RegisterWhenMarked(const fs::path& target, const std::vector<std::string>& f) {
  const std::string tail = text::UCase(text::Right(target.filename().string(), 4));
  if ((tail == ".DLL" || tail == ".OCX") && Field(f, 6) == "1")
    controls::RegisterServer(target, controls::kModeRegister);
}

void Finish() {
  UpdaterState& s = State();
  View().Animate(false);
  // RestartPrograms calls this again later, which does nothing more for services already taken off
  // the list.
  StartStoppedServices(true);
  View().SetStatus(s.RunFailed ? kFailedText : kDoneText);
  View().EnableButtons(true, false);
  SetBar(1, s.ProgressBar1.Max(), false);
  SetBar(2, s.ProgressBar2.Max(), false);
  View().SetCommand1Caption("Fullfør");
  if (s.QuietMode) RestartPrograms(true, true);
}

[[noreturn]] void HandOver() {
  View().Animate(false);
  // The web agent is still listed after this call; RestartPrograms would start it if the list were
  // not cleared first.
  StartStoppedServices(false);
  // The web agent stays stopped for the second updater, which takes it from here.
  State().StoppedServices.clear();
  // The run skips a statement that fails: without the second updater the programs restart.
  (void)proc::Spawn(State().AppPath / LinuxFileName(kSecondUpdater), State().Arguments);
  View().Yield();
  RestartPrograms(true, false);
}

// Line 0: the updater's own file, fetched, checked and installed before the hand-over. Returns
// only when that failed; the run then finishes as failed.
void HandOverWithDownload(const fs::path& downloads) {
  const std::vector<std::string> f = Line(0);
  SetBar(1, RoundToInt32(text::Val(Field(f, 2))), true);
  SetStatusFromField(f, "Laster ned ");
  const fs::path target = TargetOf(f);
  const fs::path download = downloads / Field(f, 1);
  std::error_code ec;
  fs::remove(download, ec);
  // The order counts: nothing is fetched for a row without a valid target, and the file is
  // compared only after its download succeeded.
  const bool fetched = !target.empty() && DownloadToFile(FileUrl(f, true), download, 2, 1) &&
                       MatchesEntry(download, Field(f, 2), Field(f, 3));
  if (!fetched) {
    Fail(2, kDownloadFailed + Field(f, 1));
    fs::remove(download, ec);
    return;
  }
  SetStatusFromField(f, "Oppdaterer ");
  const bool installed = InstallFile(download, target);
  View().Yield();
  fs::remove(download, ec);
  if (!installed) return Fail(3, kInstallFailed + Field(f, 1));
  HandOver();
}

// Step 3 of the run: a running program of the product. False when the run must be left.
bool ProgramsStopped() {
  UpdaterState& s = State();
  // The installed tree is the parent of the updater's folder, made canonical because the
  // comparison below works on the path text alone.
  const fs::path tree = fs::weakly_canonical(s.AppPath.parent_path());
  for (const MustStop& m : kMustStop) {
    if (m.product != s.ProductIndex) continue;
    const std::string file = LinuxFileName(m.program);
    const std::int32_t id = FindProcessByName(file);
    if (id == 0) continue;
    if (std::string_view(m.program) == "manager.exe") s.FromParent = true;
    if (s.QuietMode) {
      // Only a copy from the installed tree is ended; another program of that name is not ours.
      const fs::path program = ProgramOfProcess(id);
      // With the tree /opt/z, /opt/z/bin/manager gives "bin/manager" and is ours, while
      // /usr/bin/manager gives a path that begins with ".." and is not.
      const auto rel = program.lexically_relative(tree);
      const bool ours = !program.empty() && !rel.empty() && *rel.begin() != "..";
      // The second lookup catches another running copy of the same name, which still blocks the
      // update.
      if (ours && TerminateProcessById(id, 0) && FindProcessByName(file) == 0) continue;
      s.RunFailed = true;
      View().SetStatus(m.message);
      return false;
    }
    View().Inform(m.message, "Program må stoppes");
    View().EnableButtons(true, true);
    return false;
  }
  return true;
}

}  // namespace

void StartStoppedServices(bool withWebAgent) {
  UpdaterState& s = State();
  for (const char* service : kServices) {
    if (!withWebAgent && service == services::kWebAgentService) continue;
    auto it = std::find(s.StoppedServices.begin(), s.StoppedServices.end(), service);
    if (it == s.StoppedServices.end()) continue;
    // Erased before the start, so a repeated call cannot start the service twice.
    s.StoppedServices.erase(it);
    services::StartNTService(service);
  }
}

void RunUpdate() {
  UpdaterState& s = State();
  s.RunFailed = false;
  View().EnableButtons(false, false);
  View().Yield();
  WaitWithYield(CurrentWaits().startPause);
  View().Yield();
  // An empty path is not reported yet; it matters only once the list shows something to download.
  const fs::path downloads = PrepareDownloadFolder();

  // This comes before the services are touched, so leaving here has stopped none of them.
  if (!ProgramsStopped()) {
    if (s.QuietMode) RestartPrograms(true, false);
    return;
  }
  if (s.ProductIndex == 1) {
    // All states are read before the first stop, so stopping one service cannot change what is
    // noted for another.
    for (const char* service : kServices) StateOf(service) = services::GetServiceState(service);
    for (const char* service : kServices) {
      if (!WasActive(StateOf(service))) continue;
      services::StopNTService(service);
      s.StoppedServices.push_back(service);
      View().Yield();
    }
  }

  Current(0);
  View().SetStatus("Kobler til " + s.UpdateHost);
  const std::string listUrl = UpdateListUrl();
  if (listUrl.empty() || !UrlExists(listUrl)) {
    Fail(0, "Kobler til " + s.UpdateHost);
    return Finish();
  }
  View().MarkStep(0, StepMark::kDone);

  Current(1);
  View().SetStatus("Ser etter nye oppdateringer");
  CheckUpdateList(false);
  if (s.ListRejected) {
    Fail(1, "Ser etter nye oppdateringer");
    return Finish();
  }
  View().MarkStep(1, StepMark::kDone);
  if (!s.UpdatesFound) {
    if (!s.QuietMode) View().Inform("Fant ingen nyere oppdateringer.", kTitle);
    return Finish();
  }
  if (downloads.empty()) {
    Fail(2, kDownloadFailed + std::string("update"));
    return Finish();
  }

  View().Animate(true);
  Current(2);
  SetBar(2, RoundToInt32(s.UpdateTotalBytes), true);
  // Where each entry's download lies; entries agreeing in fields 5, 1 and 3 share one.
  std::map<std::tuple<std::string, std::string, std::string>, fs::path> fetched;
  std::map<std::string, fs::path> downloadOf;
  std::vector<std::string> failed;
  std::error_code ec;
  // The loop walks a copy, so a change to UpdateEntries during a step cannot invalidate it.
  // Entries are in line order, so the updater's own lines come first.
  for (const std::string& entry : std::vector<std::string>(s.UpdateEntries)) {
    const int k = std::stoi(entry);
    if (k == 0) {
      if (s.SelfUpdated) return Finish();
      HandOverWithDownload(downloads);
      return Finish();
    }
    if (k == 1 || k == 2) HandOver();
    const std::vector<std::string> f = Line(k);
    SetBar(1, RoundToInt32(text::Val(Field(f, 2))), true);
    SetStatusFromField(f, "Laster ned ");
    // The hash is lowered because MatchesEntry ignores its case too.
    const auto key = std::make_tuple(Field(f, 5), Field(f, 1), text::LCase(Field(f, 3)));
    if (auto it = fetched.find(key); it != fetched.end()) {
      SetBar(1, s.ProgressBar1.Max(), false);
      // The shared file is not fetched again, but its size is part of the total. With a Max of 300
      // and three entries of 100, a repeat after the first moves the bar from 100 to 200.
      SetBar(2, std::int64_t{s.ProgressBar2.Value()} + s.ProgressBar1.Max(), false);
      View().SetSize("(" + std::to_string(s.ProgressBar2.Value()) + " / " +
                     std::to_string(s.ProgressBar2.Max()) + ")");
      downloadOf[entry] = it->second;
      continue;
    }
    // A name already taken by a different file gets the line number added.
    fs::path download = downloads / Field(f, 1);
    // A second "a.txt" for entry 7 is stored as "a.txt.7". The installed name comes from the row
    // through TargetOf and is not affected.
    if (fs::exists(fs::symlink_status(download, ec))) download += "." + entry;
    if (DownloadToFile(FileUrl(f, false), download, 2, 1) &&
        MatchesEntry(download, Field(f, 2), Field(f, 3))) {
      fetched[key] = download;
      downloadOf[entry] = download;
    } else {
      fs::remove(download, ec);
      // One failed download does not stop the others; the entry is missing from downloadOf, so the
      // install loop passes over it.
      failed.push_back(kDownloadFailed + Field(f, 1));
    }
  }
  if (failed.empty())
    View().MarkStep(2, StepMark::kDone);
  else
    Fail(2, failed.front());
  Current(3);
  View().Yield();

  std::string installFailure;
  for (const std::string& entry : std::vector<std::string>(s.UpdateEntries)) {
    const auto it = downloadOf.find(entry);
    if (it == downloadOf.end()) continue;  // not fetched: never installed
    const std::vector<std::string> f = Line(std::stoi(entry));
    const fs::path target = TargetOf(f);
    SetStatusFromField(f, "Oppdaterer ");
    if (target.empty() || !InstallFile(it->second, target)) {
      // The first failure is kept for the status line, and the remaining entries are still
      // installed.
      if (installFailure.empty()) installFailure = kInstallFailed + Field(f, 1);
      View().Yield();
      continue;
    }
    View().Yield();
    // Registration needs the new file in place, so it follows a successful install.
    RegisterWhenMarked(target, f);
  }
  // Removed only after the whole loop, since several entries may install from one download.
  // Removing a shared path a second time does no harm.
  for (const auto& [entry, path] : downloadOf) fs::remove(path, ec);
  if (!installFailure.empty())
    Fail(3, installFailure);
  else
    View().MarkStep(3, StepMark::kDone);
  Finish();
}

}  // namespace updater
