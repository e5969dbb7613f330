// The window program: font, splash, main window and its message loop.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QSocketNotifier>

#include <cstdio>
#include <filesystem>

#include "common/db/DbState.h"
#include "manager/commands/Commands.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/MainHomePage.h"
#include "manager/forms/MainNetworkWindows.h"
#include "manager/forms/MainReportWindows.h"
#include "manager/forms/MainSoftwareWindows.h"
#include "manager/forms/MainUnitWindows.h"
#include "manager/forms/frmDiscovery.h"
#include "manager/forms/ToolsWindows.h"
#include "manager/forms/frmHardware.h"
#include "manager/forms/frmOptions.h"
#include "manager/forms/frmSplash.h"
#include "manager/forms/frmWizard.h"
#include "manager/main/m_Main.h"
#include "manager/options/ServicePanel.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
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
  RegisterMainHomePage(forms, *main);
  splash->SetMainWindow(main);

  manager::HardwareServices hardware;
  hardware.database = [] { return db::Db().DB.get(); };
  hardware.host = main;
  hardware.ilsStatus = forms::ImageListOf(*main, "ilsStatus");
  hardware.ilsZV16 = forms::ImageListOf(*main, "ilsZV16");
  hardware.editMenu = [main](manager::cEditMenu& menu, const QPoint& at) {
    main->PopupEditMenu(menu, at);
  };
  manager::RegisterHardwareForm(forms, hardware);

  // The discovery window and the start-up wizard.
  const std::string programName = program.stem().string();
  RegisterDiscoveryForm(forms, [main, programName, folder] {
    DiscoveryContext c;
    c.prompt = &main->Prompt();
    c.programName = programName;
    c.loadTreeView = [main] { main->LoadTreeView(); };
    c.refreshIcons = [main] { main->RefreshIcons(); };
    c.scan.programFolder = (folder / "").string();
    return c;
  });
  RegisterWizardForm(forms, [main, programName, folder] {
    WizardContext c;
    c.prompt = &main->Prompt();
    c.programName = programName;
    c.programFolder = folder;
    return c;
  });

  bool swCacheOn = false;
  std::string editGroupKey;
  commands::CommandEnv env;
  env.main = main;
  env.db = &db::Db();
  env.cache = &main->SWCache();
  env.swCacheOn = &swCacheOn;
  env.editGroupKey = &editGroupKey;
  env.programFolder = folder;
  env.programName = program.stem().string();
  env.snmpBrowser = commands::CreateSnmpBrowser;
  env.wmiBrowser = commands::CreateWmiBrowser;
  RegisterMainSoftwareWindows(forms, *main, [&swCacheOn] { return swCacheOn; });
  manager::OptionsContext optionsContext;
  optionsContext.prompt = &main->Prompt();
  optionsContext.programName = env.programName;
  optionsContext.hostedForm = [main]() -> QWidget* {
    const std::string name = main->ChildFormName(commands::Holder::kMiddle);
    return name.empty() || !main->Forms().IsFormLoaded(name) ? nullptr : main->Forms().Get(name);
  };
  optionsContext.servicePanel = options::MakeServicePanelHook;
  manager::RegisterOptionsForm(forms, optionsContext);
  RegisterMainUnitWindows(forms, *main, &editGroupKey);
  RegisterMainNetworkWindows(forms, *main);
  RegisterToolsWindows(forms, *main, folder);
  RegisterMainReportWindows(forms, *main);
  const std::unique_ptr<commands::ReportServices> reports =
      WithSystemReport(MakeMainReports(forms, *main), forms, *main);
  env.reports = reports.get();
  main->executeCommand = [&env](const std::string& text, std::string& key) {
    std::string second;
    commands::ExecuteCommand(env, text, second, key);
  };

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
