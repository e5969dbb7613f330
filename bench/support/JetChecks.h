#pragma once
// A bench's database calls: a setup step that fails ends the program (its figures would mean
// nothing), a step of the timed loop that fails marks the run as failed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/jet/Status.h"

namespace benchjet {

inline void Must(const jet::Status& st) {
  if (st.ok()) return;
  std::fprintf(stderr, "bench setup: %d %s\n", st.Number(), st.Description().c_str());
  std::abort();
}

inline void Check(benchmark::State& state, const jet::Status& st) {
  if (!st.ok()) state.SkipWithError(st.Description().c_str());
}

}  // namespace benchjet
