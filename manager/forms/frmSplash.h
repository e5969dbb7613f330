#pragma once
// The start-up window: shown topmost while the manager starts, closed by its timer two seconds
// after the main window's load enables it; then it checks whether the what's-new document
// changed since the user last saw it and shows it if so.

#include <filesystem>
#include <functional>
#include <string>

#include <QPointer>

#include "platform/ctlhost/Form.h"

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

class frmSplash : public ctlhost::Form {
 public:
  // forms: where frmUpdateInfo is found; programFolder: where news.rtf lies.
  frmSplash(ctlhost::FormRegistry& forms, std::filesystem::path programFolder);
  ~frmSplash() override;

  // The window its closing enables (MDIForm1).
  void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
  // What the main window's load does once it is built: the close comes 2000 ms later.
  void EnableTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Tick();
  void PaintArtwork();
  void EnableMain();
  ctlhost::FormRegistry& forms_;
  std::filesystem::path programFolder_;
  QPointer<QWidget> mainWindow_;
  bool ticked_ = false;
};

// Shows the form modally once no other modal window is open.
void ShowWhenNoModalWindow(ctlhost::FormRegistry& forms, const std::string& name);

}  // namespace manager
