/*
 * Program entry point: passes the command line to updalink::Main and returns its result.
 */
#include "updater/window/Main.h"

int main(int argc, char** argv) {
  return updalink::Main(argc, argv);
}
