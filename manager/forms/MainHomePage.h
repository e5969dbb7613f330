#pragma once
// The home page over the main window: its image lists, holder colour, navigation tree, unit
// selection and event-list menu.

namespace ctlhost {
class FormRegistry;
}

namespace manager {

class MDIForm1;

// Registers frmHomePage by name for this main window, which must outlive the registry's use.
void RegisterMainHomePage(ctlhost::FormRegistry& forms, MDIForm1& main);

}  // namespace manager
