#include "wmibrowser/EDID.h"

namespace wmibrowser {

std::string ReadMonitorEDID() { return {}; }

std::string DecodeEDID(std::string&, std::string&, std::int16_t&) { return {}; }

}  // namespace wmibrowser
