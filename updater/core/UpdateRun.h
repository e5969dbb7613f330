#pragma once
// The update run behind "Start": programs and services stopped, the list read, the collected
// files fetched, checked and installed, the services started again.

namespace updater {

// Texts of the run.
inline constexpr const char* kDoneText = "Ferdig med oppdatering";
inline constexpr const char* kFailedText = "Oppdateringen ble ikke fullført";
inline constexpr const char* kDownloadFailed = "Kunne ikke laste ned ";
inline constexpr const char* kInstallFailed = "Kunne ikke oppdatere ";

void RunUpdate();

// Starts, in the order server, import, web agent, each service the run stopped and has not
// started again; with `withWebAgent` false the web agent is left for later.
void StartStoppedServices(bool withWebAgent);

}  // namespace updater
