#pragma once
// Tests that look processes up or end them link ProcessWorld.cpp (LT_OWN_PROCESSES among their
// sources): the program then runs in a PID, network and host-name namespace and a /proc of its
// own, where every process it can see is one it started and every link one it made. Where no namespace can be made the program runs
// as it is; tests that look processes up skip themselves then (OwnProcessWorldMissing).

#include <string>

namespace testsupport {

// True when this test program runs in a process namespace of its own.
bool InOwnProcessWorld();

// Why the program has no world of its own, for a skip; empty when it has one.
std::string OwnProcessWorldMissing();

}  // namespace testsupport
