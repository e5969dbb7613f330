#pragma once
// The unit query, system-state and duplicate windows registered by name with what they need of
// the main window.

#include <memory>

#include "manager/commands/Forms.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class MDIForm1;

void RegisterMainReportWindows(ctlhost::FormRegistry& forms, MDIForm1& main);

// The main window's report services with the unit window's "Export to File": the HTML save
// dialog owned by frmHardware and its data list written as the system report page; printing
// goes on to the services given.
std::unique_ptr<commands::ReportServices> WithSystemReport(
    std::unique_ptr<commands::ReportServices> services, ctlhost::FormRegistry& forms,
    MDIForm1& main);

}  // namespace manager
