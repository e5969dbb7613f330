// The discovery program: runs the discovery jobs that are due, or the one handed over, into the
// import database, then the process ends.

#include <QCoreApplication>

#include "discovery/m_LTXDiscovery.h"

int main(int argc, char** argv) {
  // The browser objects let events run while they wait for an answer.
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  return ltxdiscovery::Main(argc, argv);
}
