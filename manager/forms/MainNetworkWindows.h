#pragma once
// The network-tool windows registered with what they need of the main window: the multi-ping
// window over its unit tree and the two monitors in its form holder.

#include "platform/ctlhost/Form.h"

namespace manager {

class MDIForm1;

void RegisterMainNetworkWindows(ctlhost::FormRegistry& forms, MDIForm1& main);

}  // namespace manager
