#pragma once
// Tests that look processes up or end them link ProcessWorld.cpp (LT_OWN_PROCESSES among their
// sources): the program then runs in a PID namespace and a /proc of its own, where every
// process it can see is one it started. Where no namespace can be made its tests are skipped.

namespace testsupport {

// True when this test program runs in a process namespace of its own.
bool InOwnProcessWorld();

}  // namespace testsupport
