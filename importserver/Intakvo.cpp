// The import server: one unattended import run, then the process ends.

#include "importserver/DBBase.h"

int main() {
  return intakvo::Main();
}
