#pragma once
// Services of this machine by unit name: their state, start and stop, without waiting. Backed by
// systemd through systemctl, or, when ZENVOLTA_SERVICES_DIR names a folder, by a fake kept in
// files there (tests): <unit>.state holds the state number, and services.log gets one line
// "start <unit>" or "stop <unit>" for every request the fake accepts. An accepted start makes
// the unit run at once, or take the state that <unit>.starts holds (a start still pending, or
// a unit that stops again). An accepted stop stops it at once, or, when <unit>.stops holds a
// number of milliseconds, leaves it stop pending for that long.

#include <string>

namespace svc {

// The platform's service states.
inline constexpr int kUnknown = 0;
inline constexpr int kStopped = 1;
inline constexpr int kStartPending = 2;
inline constexpr int kStopPending = 3;
inline constexpr int kRunning = 4;
inline constexpr int kContinuePending = 5;
inline constexpr int kPausePending = 6;
inline constexpr int kPaused = 7;

// The unit's state, 0 when it is not installed or cannot be asked.
int QueryState(const std::string& unit);

// Asks for the start; true when accepted (false for a unit that is not installed, already
// runs or is still stopping, or when the request is refused).
[[nodiscard]] bool Start(const std::string& unit);

// Asks for the stop; the state answered (stop pending) when accepted, 0 otherwise (not
// installed, already stopped, refused).
[[nodiscard]] int Stop(const std::string& unit);

}  // namespace svc
