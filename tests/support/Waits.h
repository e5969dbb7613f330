#pragma once
// Bounded waits for events of other processes: a text in a file, a child's end.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace testsupport {

// Waits at most ms for the file to hold the text; whether it does.
bool WaitForFileText(const std::filesystem::path& p, std::string_view text, int ms);

// Reaps a child: true when it ended within the wait, its wait status in *status when given;
// otherwise it is killed (and reaped) and the answer is false, so that a test that expected an
// end fails instead of hanging.
bool EndedWithin(pid_t pid, int seconds, int* status = nullptr);

// Waits at most seconds for a child to be stopped by a signal; false when it ended (and was
// reaped) or the wait ran out.
bool StoppedWithin(pid_t pid, int seconds);

}  // namespace testsupport
