// The manager program.

#include "manager/main/m_Main.h"

int main(int argc, char** argv) {
  return manager::Main(argc, argv);
}
