/*
 * Registers the tools page and the message, about and news windows with factories that pass in
 * callbacks to the main window. The callbacks hold references to the main window and the registry,
 * so both must outlive the windows.
 */
#include "manager/forms/ToolsWindows.h"

#include "manager/commands/MainWindow.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmAbout.h"
#include "manager/forms/frmMessage.h"
#include "manager/forms/frmTools.h"
#include "manager/forms/frmUpdateInfo.h"
#include "uicontrols/zvFormHolder.h"

namespace manager {

void RegisterToolsWindows(ctlhost::FormRegistry& forms, MDIForm1& main,
                          const std::filesystem::path& programFolder) {
  forms.Register("frmTools", [&main, &forms] {
    ToolsContext c;
    c.shell = &main;
    c.showModal = [&main, &forms](const std::string& name, bool owner) {
      // A factory may yield no form; in that case nothing is shown.
      if (ctlhost::Form* form = forms.Get(name)) main.ShowModal(*form, owner);
    };
    c.executeCommand = [&main](const std::string& caption) {
      // executeCommand takes the key as a variable, so an empty one is supplied and dropped after
      // the call.
      std::string key;
      if (main.executeCommand) main.executeCommand(caption, key);
    };
    c.mainPointer = [&main](bool busy) {
      main.SetMousePointer(busy ? commands::kPointerHourglass : commands::kPointerDefault);
    };
    // Asked for at each call, so the page gets the holder's present colour, or the default while
    // holder 1 does not exist.
    c.holderBackColor = [&main]() -> std::uint32_t {
      zv::zvFormHolder* h = main.FormHolder(1);
      return h ? h->BackColor() : zv::zvFormHolder::kDefaultBackColor;
    };
    return new frmTools(std::move(c));
  });
  forms.Register("frmMessage", [&main] { return new frmMessage(main.Prompt()); });
  forms.Register("frmAbout", [] { return new frmAbout(); });
  forms.Register("frmUpdateInfo", [&main, programFolder] {
    return new frmUpdateInfo(programFolder, [&main](cEditMenu& menu, const QPoint& at) {
      main.PopupEditMenu(menu, at);
    });
  });
}

}  // namespace manager
