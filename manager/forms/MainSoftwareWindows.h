#pragma once
// The software windows in the main window: the installed-software and program totals windows,
// the licence register, the program definitions and the software filter, registered by name
// with what they need of the main window.

#include <functional>
#include <memory>

#include "manager/commands/Forms.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class MDIForm1;

// cacheOn tells whether the software cache is the catalogue's source. Also wires the licence
// list menu's Delete (mnu(12)) to the licence register's DeleteRecord.
void RegisterMainSoftwareWindows(ctlhost::FormRegistry& forms, MDIForm1& main,
                                 std::function<bool()> cacheOn);

// The main window's Print: the print dialog, then the loaded window of that name that prints
// (the program totals and installed-software windows).
std::unique_ptr<commands::ReportServices> MakeMainReports(ctlhost::FormRegistry& forms,
                                                          MDIForm1& main);

}  // namespace manager
