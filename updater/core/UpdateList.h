#pragma once
// The update list: fetched for the product, its signature checked, split into entries, and the
// entries whose installed file differs or is missing collected.

#include "updater/core/ListFormat.h"

#include <string>
#include <string_view>

namespace updater {

// The list's address: http://<host>/update/update.asp?swid=<code>; "" for product 0 or no
// usable host.
std::string UpdateListUrl();

// "http://" and the host when it is "host[:port]" of letters, digits, "-" and "." with a port
// of 1 to 65535; "" otherwise.
std::string ServerRoot();

// Fills UpdateLines, UpdateLineCount, UpdatesFound, UpdateTotalBytes and appends to
// UpdateEntries. checkOnly starts at line 3 (lines 0 to 2 belong to the updater itself).
void CheckUpdateList(bool checkOnly);

// The same on a reply already fetched (tests, and CheckUpdateList itself).
void CheckUpdateReply(std::string_view reply, bool checkOnly);

}  // namespace updater
