/*
 * Loads the updater's settings and decides how the program starts. FormLoad first lets
 * LoadSettings fill the shared UpdaterState, then goes through check mode, the unattended run and
 * the header, in that order. CheckMode and both window exits leave through RestartPrograms, which
 * does not return, so code after such a call runs only when its condition was false.
 */
#include "updater/core/Startup.h"

#include "common/registry/Registry.h"
#include "common/text/VbFormat.h"
#include "platform/fs/Folders.h"
#include "updater/core/ProcessID.h"
#include "updater/core/Products.h"
#include "updater/core/Restart.h"
#include "updater/core/UpdateList.h"
#include "updater/core/UpdateRun.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/UpdaterView.h"
#include "updater/core/mWinInet.h"

#include <ctime>
#include <filesystem>

namespace updater {

namespace {

bool Has(const std::string& line, const char* word) {
  return line.find(word) != std::string::npos;
}

// Returns only when the list was accepted, holds updates and the user said yes; otherwise the
// process ends in here.
void CheckMode() {
  UpdaterState& s = State();
  const std::string url = UpdateListUrl();
  if (url.empty() || !UrlExists(url)) RestartPrograms(false, false);
  CheckUpdateList(true);
  // A list that failed to come or to verify is no check: the date stays for the next start.
  if (s.ListRejected) RestartPrograms(false, false);
  // Logged by the registry layer; the next start then checks again.
  (void)registry::SetRegValue(reg::kHkeyCurrentUser, kUpdaterKey, std::to_string(s.ProductIndex),
                              Today(), reg::kRegSz);
  if (!s.UpdatesFound) RestartPrograms(false, false);
  // After a no, skipStart is true, so the product's program is not started.
  if (!View().Ask(CheckQuestion(s.ProductIndex), kTitle)) RestartPrograms(true, false);
  // RunUpdate reads the list again and CheckUpdateReply appends to UpdateEntries, so entries left
  // from this check would be handled twice.
  s.UpdateEntries.clear();
}

}  // namespace

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

std::string CheckQuestion(int productIndex) {
  const Product* p = ProductAt(productIndex);
  return std::string("Nye oppdateringer av ") + (p ? p->questionName : "") +
         " finnes for nedlasting fra internett. Vil du starte internett oppdatering nå?";
}

void LoadSettings(const std::vector<std::string>& arguments) {
  UpdaterState& s = State();
  s.Arguments = arguments;
  s.CommandLine.clear();
  for (const std::string& a : arguments) s.CommandLine += (s.CommandLine.empty() ? "" : " ") + a;
  if (s.AppPath.empty()) s.AppPath = fsys::ProgramFolder();
  ReadMachineSettings();
  (void)registry::CreateRegKey(kUpdaterKey, reg::kHkeyCurrentUser);  // logged; reads give ""
  s.ProxyAddress.clear();
  const std::string connection =
      registry::GetRegValue(reg::kHkeyCurrentUser, kUpdaterKey, "Connection");
  if (!connection.empty()) s.ConnectionType = static_cast<int>(text::Val(connection));
  const std::string server =
      registry::GetRegValue(reg::kHkeyCurrentUser, kUpdaterKey, "ProxyServer");
  const std::string port = registry::GetRegValue(reg::kHkeyCurrentUser, kUpdaterKey, "ProxyPort");
  if (!port.empty() && !server.empty()) s.ProxyAddress = server + ":" + port;
  // Words are found anywhere in the joined line and by exact case: "CheckUpdates" does not set
  // SelfUpdated, because it lacks "Updated".
  const std::string& line = s.CommandLine;
  if (Has(line, "/q")) s.QuietMode = true;
  if (Has(line, "fromParent")) s.FromParent = true;
  // With several codes in the line, the last product in kProducts wins.
  for (const Product& p : kProducts)
    if (Has(line, p.code)) s.ProductIndex = p.index;
  if (Has(line, "Updated")) s.SelfUpdated = true;
  // Without a code, the product is taken from the program files present in AppPath; here too the
  // last match wins.
  if (s.ProductIndex == 0) {
    std::error_code ec;
    for (const Product& p : kProducts)
      if (std::filesystem::exists(s.AppPath / LinuxFileName(p.programFile), ec))
        s.ProductIndex = p.index;
  }
}

void FormLoad(const std::vector<std::string>& arguments) {
  LoadSettings(arguments);
  UpdaterState& s = State();
  if (Has(s.CommandLine, "CheckUpdates")) CheckMode();
  if (Has(s.CommandLine, "start")) {
    View().EnableButtons(true, false);
    View().Yield();
    // In quiet mode the run ends the process; otherwise it can return, and the header is set
    // afterwards.
    RunUpdate();
  }
  if (const Product* p = ProductAt(s.ProductIndex)) {
    View().SetHeader("Sjekker " + s.UpdateHost + " for oppdateringer av din versjon av " +
                     p->windowName);
    if (FindProcessByName(LinuxFileName(p->programFile)) != 0) s.FromParent = true;
  }
}

void Command1Click() {
  // With FromParent set, the product's program is started if it is not running. Otherwise that
  // start is skipped and product 1 is started with "/dbCheck".
  if (State().FromParent) RestartPrograms(false, false);
  RestartPrograms(true, true);
}

void FormClosed() {
  RestartPrograms(false, false);
}

}  // namespace updater
