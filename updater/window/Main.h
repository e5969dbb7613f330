#pragma once
// The program's entry: one instance per user, then the main window.

#include <string>
#include <vector>

namespace updalink {

// Takes the user's instance lock (Updalink.lock in the user's private runtime folder); false
// when another instance holds it. The lock lives until the process ends.
bool TakeInstanceLock();

// Stands for the platform's registration of the extended combo box: nothing to do here.
void InitCommonControls();

// Everything after the instance test: the window shown and loaded, the message loop.
int Main(int argc, char** argv);

}  // namespace updalink
