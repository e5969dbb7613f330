/*
 * Registers three network tools, each with a factory that fills a context from the main window.
 * The factories hold the window by reference and read its prompt, title and images when they run,
 * so the window must still exist then.
 */
#include "manager/forms/MainNetworkWindows.h"

#include "manager/commands/Commands.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmCiscoCPUMon.h"
#include "manager/forms/frmMultiPing.h"
#include "manager/forms/frmpdh.h"
#include "manager/main/MainWindowRules.h"
#include "platform/com/SNMPBrowser.h"
#include "uicontrols/zvFormHolder.h"

namespace manager {

void RegisterMainNetworkWindows(ctlhost::FormRegistry& forms, MDIForm1& main) {
  // Handed on as a function, not a colour, so each call asks the holder for its current back
  // colour; HolderColor gives white without a holder.
  const auto holderBack = [&main] { return main.HolderColor(); };
  RegisterMultiPingForm(forms, [&main] {
    MultiPingContext c;
    c.tvwUnits = &main.UnitTreeWidget();
    c.images = forms::ImageListOf(main, "ilsZV16");
    c.prompt = &main.Prompt();
    c.title = main.ProgramTitle();
    return c;
  });
  RegisterCiscoCPUMonForm(forms, [holderBack] {
    CiscoCPUMonContext c;
    c.createSnmp = commands::CreateSnmpBrowser;
    c.holderBackColor = holderBack;
    return c;
  });
  RegisterPdhForm(forms, [&main, holderBack] {
    PdhContext c;
    c.prompt = &main.Prompt();
    c.title = main.ProgramTitle();
    c.holderBackColor = holderBack;
    c.endApplication = [&main] { main.EndApplication(); };
    return c;
  });
}

}  // namespace manager
