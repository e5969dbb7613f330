#pragma once
// The platform's message text of a system error number (as FormatMessage gives it, ending in
// CR LF), or "" when it has none.

#include <string>

namespace ctlhost {

std::string SystemMessage(long error);

}  // namespace ctlhost
