/*
 * Registers the program's forms and connects them to the main window, the database and the command
 * dispatcher. The forms receive callbacks and pointers that lead back into the main window and
 * into the returned MainWiring. A command goes from the main window's executeCommand hook to the
 * dispatcher with the shared environment, which also carries the report writers. The result must
 * therefore stay alive as long as a form or the main window can still call these hooks.
 */
#include "manager/main/MainWiring.h"

#include "common/db/DbState.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/MainHomePage.h"
#include "manager/forms/MainNetworkWindows.h"
#include "manager/forms/MainReportWindows.h"
#include "manager/forms/MainSoftwareWindows.h"
#include "manager/forms/MainUnitWindows.h"
#include "manager/forms/ToolsWindows.h"
#include "manager/forms/frmDiscovery.h"
#include "manager/forms/frmHardware.h"
#include "manager/forms/frmImportForms.h"
#include "manager/forms/frmOptions.h"
#include "manager/forms/frmWizard.h"
#include "manager/options/ServicePanel.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/ctlhost/Form.h"

namespace manager {

std::unique_ptr<MainWiring> WireMainWindow(ctlhost::FormRegistry& forms, MDIForm1& main,
                                           const WiringOptions& options) {
  // Held on the heap because pointers to its members are handed out below; they stay valid when
  // the unique_ptr passes to the caller.
  auto w = std::make_unique<MainWiring>();
  const std::filesystem::path& program = options.program;
  const std::filesystem::path& folder = options.folder;
  const std::string& uiFont = options.uiFontName;
  RegisterMainHomePage(forms, main);

  manager::HardwareServices hardware;
  // Looks the database up at each call, so a database opened or exchanged after the wiring is the
  // one used.
  hardware.database = [] { return db::Db().DB.get(); };
  hardware.host = &main;
  hardware.ilsStatus = forms::ImageListOf(main, "ilsStatus");
  hardware.ilsZV16 = forms::ImageListOf(main, "ilsZV16");
  hardware.editMenu = [&main](manager::cEditMenu& menu, const QPoint& at) {
    main.PopupEditMenu(menu, at);
  };
  manager::RegisterHardwareForm(forms, hardware);

  // The discovery window and the start-up wizard.
  const std::string programName = program.stem().string();
  // The name and folder are captured by value because programName is a local that ends with this
  // function; main is captured by reference and must outlive the form's use of it.
  RegisterDiscoveryForm(forms, [&main, programName, folder] {
    DiscoveryContext c;
    c.prompt = &main.Prompt();
    c.programName = programName;
    c.loadTreeView = [&main] { main.LoadTreeView(); };
    c.refreshIcons = [&main] { main.RefreshIcons(); };
    c.endApplication = [&main] { main.EndApplication(); };
    // Joining an empty path adds a trailing separator, so /opt/suite becomes /opt/suite/.
    c.scan.programFolder = (folder / "").string();
    return c;
  });
  RegisterWizardForm(forms, [&main, programName, folder] {
    WizardContext c;
    c.prompt = &main.Prompt();
    c.programName = programName;
    c.programFolder = folder;
    return c;
  });

  commands::CommandEnv& env = w->env;
  env.main = &main;
  env.db = &db::Db();
  env.cache = &main.SWCache();
  env.swCacheOn = &w->swCacheOn;
  // The main window and the environment point to one flag, so a change through either is seen by
  // both.
  main.swCacheOn = &w->swCacheOn;
  env.editGroupKey = &w->editGroupKey;
  env.programFolder = folder;
  env.programName = program.stem().string();
  env.snmpBrowser = commands::CreateSnmpBrowser;
  env.wmiBrowser = commands::CreateWmiBrowser;
  // Captures the flag's address rather than w, which is a local, and reads the current value at
  // each call.
  RegisterMainSoftwareWindows(forms, main, [on = &w->swCacheOn] { return *on; });
  manager::OptionsContext optionsContext;
  optionsContext.prompt = &main.Prompt();
  optionsContext.programName = env.programName;
  // Finds the form in the middle holder at the time of the call; Get is reached only for a form
  // that is loaded.
  optionsContext.hostedForm = [&main]() -> QWidget* {
    const std::string name = main.ChildFormName(commands::Holder::kMiddle);
    return name.empty() || !main.Forms().IsFormLoaded(name) ? nullptr : main.Forms().Get(name);
  };
  optionsContext.servicePanel = options::MakeServicePanelHook;
  manager::RegisterOptionsForm(forms, optionsContext);
  RegisterMainUnitWindows(forms, main, &w->editGroupKey);
  RegisterMainNetworkWindows(forms, main);
  RegisterToolsWindows(forms, main, folder);
  ImportFormsContext importContext;
  importContext.shell = &main;
  importContext.programFolder = folder.string();
  importContext.uiFontName = uiFont;
  importContext.smallIcons = forms::ImageListOf(main, "ilsZV16");
  importContext.executeCommand = [&main](const std::string& caption) {
    std::string key;
    // The main window's hook is assigned further down, so it is looked up on each call and tested
    // first. The key that comes back is dropped.
    if (main.executeCommand) main.executeCommand(caption, key);
  };
  RegisterImportForms(forms, importContext);
  RegisterMainReportWindows(forms, main);
  w->reports = WithSystemReport(MakeMainReports(forms, main), forms, main);
  env.reports = w->reports.get();
  // env refers to the member of the heap object, so the capture remains valid after this function
  // returns, for as long as the MainWiring lives.
  main.executeCommand = [&env](const std::string& text, std::string& key) {
    std::string second;
    commands::ExecuteCommand(env, text, second, key);
  };
  return w;
}

}  // namespace manager
