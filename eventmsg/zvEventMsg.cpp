/*
 * Looks up event texts by id and hands out string literals, which callers must not free.
 */
#include "eventmsg/zvEventMsg.h"

namespace {
constexpr const char* kInsertionOnly = "%1\r\n";
}

extern "C" {

__attribute__((visibility("default"))) const char* zvEventMessage(std::uint32_t messageId) {
  // Both bounds are included: 1010 gets the text, 1011 falls through to nullptr.
  if (messageId == 1 || (messageId >= 1000 && messageId <= 1010)) return kInsertionOnly;
  return nullptr;
}

__attribute__((visibility("default"))) const char* zvEventMsgDescription() {
  return "Eventlog Message DLL";
}

__attribute__((visibility("default"))) const char* zvEventMsgVersion() {
  return "1.0.0.1";
}
}
