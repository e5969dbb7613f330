#pragma once
// The event-log message library: only the message table of the suite's event entries. Every
// message is "%1" and CR LF, so a viewer shows an entry's insertion string as its message.

#include <cstdint>

extern "C" {
// The message text of an id (1, and 1000 to 1010), or nullptr when the table has none.
const char* zvEventMessage(std::uint32_t messageId);
// The library's version block: its description and its file and product version.
const char* zvEventMsgDescription();
const char* zvEventMsgVersion();
}
