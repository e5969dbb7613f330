// The agent program: one inventory run of this PC, as its command line asks.

#include "agent/main/AgentProgram.h"

int main(int argc, char** argv) {
  return agent::ProgramMain(argc, argv);
}
