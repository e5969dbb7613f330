// The window program: font, splash, main window and its message loop.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QSocketNotifier>

#include <cstdio>
#include <filesystem>

#include "common/ui/QtTranslations.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmSplash.h"
#include "manager/main/MainWiring.h"
#include "platform/ctlhost/Form.h"
#include "platform/fs/Folders.h"
#include "platform/jet/Walk.h"

namespace manager {
namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  // A long pass running now ends at its next row, so the close request is seen at once.
  jet::RequestStop();
  const char c = 1;
  (void)!::write(signalPipe[1], &c, 1);
}

std::string UiFontName() {
  for (const QString& family : QFontDatabase::families())
    if (family.toLower() == "segoe ui") return "Segoe UI";
  return {};
}

}  // namespace

int RunWindowProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::InstallQtTranslations();
  const std::string uiFont = UiFontName();
  // The common controls and the crash box have no counterpart here.
  ctlhost::FormRegistry forms;
  const std::filesystem::path folder = fsys::ProgramFolder();
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) program = folder / "manager";

  auto* splash = new frmSplash(forms, folder);
  splash->Show();
  splash->repaint();
  QApplication::processEvents();

  MDIForm1::Options options;
  options.programPath = program;
  options.uiFontName = uiFont;
  options.splash = splash;
  options.exit = [] {
    std::fflush(nullptr);
    std::_Exit(0);
  };
  auto* main = new MDIForm1(forms, options);
  const std::unique_ptr<MainWiring> wiring = WireMainWindow(forms, *main, {program, folder, uiFont});
  splash->SetMainWindow(main);

  // Shutdown and logoff come as SIGTERM and SIGHUP: a close request like the close box's.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    QSocketNotifier* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, main);
    QObject::connect(notifier, &QSocketNotifier::activated, main, [main] {
      char c;
      while (::read(signalPipe[0], &c, 1) > 0) {
      }
      main->close();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
  }

  main->Show();
  main->Load();
  // Asked to end while loading: the load's passes ended early, and the window closes now.
  if (jet::StopRequested()) {
    main->close();
    forms.UnloadAll();
    return 0;
  }
  const int rc = app.exec();
  // The forms go while what their hooks reach (the command environment, the reports, the
  // services above) still stands, not later at the registry's own end.
  forms.UnloadAll();
  return rc;
}

}  // namespace manager
