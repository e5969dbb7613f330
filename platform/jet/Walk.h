#pragma once
// One way for every pass over a recordset's rows to end: at the end of the rows, at the first
// move that fails (the row is never read twice, the move's status is the pass's), or at the
// next row once the process was asked to end (3059).

#include <type_traits>

#include "platform/jet/Recordset.h"
#include "platform/jet/Status.h"

namespace jet {

// Asks every pass of the process to end at its next row: the passes give 3059. Safe in a
// signal handler.
void RequestStop();
bool StopRequested();
// Lets passes run again (a test's next case).
void ClearStop();
// 3059 once a stop was asked, else success.
Status CheckStop();

// Calls body for the current row and each row after it. body returns void, a bool (false ends
// the pass with success) or a Status (an error ends the pass with it). The result is the first
// error of a move or of body, 3059 after a stop, else success.
template <class Body>
[[nodiscard]] Status Walk(Recordset& rs, Body&& body) {
  Status st;
  while (!rs.Eof()) {
    if (st = CheckStop(); !st.ok()) return st;
    using R = decltype(body());
    if constexpr (std::is_void_v<R>) {
      body();
    } else if constexpr (std::is_same_v<R, bool>) {
      if (!body()) return Status();
    } else {
      if (st = body(); !st.ok()) return st;
    }
    if (st = rs.MoveNext(); !st.ok()) return st;
  }
  return Status();
}

// Walk from the first row: an empty recordset is a pass over no rows.
template <class Body>
[[nodiscard]] Status WalkAll(Recordset& rs, Body&& body) {
  if (Status st = rs.MoveFirst(); !st.ok()) {
    return st.Number() == kNoCurrentRecord ? Status() : st;
  }
  return Walk(rs, static_cast<Body&&>(body));
}

}  // namespace jet
