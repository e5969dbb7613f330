#pragma once
// Read notifications for a socket through the thread's event loop: the handler runs when a
// datagram can be read, while a wait lets messages run or when the thread is idle. Needs a
// Qt event dispatcher on the thread (a QCoreApplication on the main thread).

#include <chrono>
#include <functional>
#include <memory>

#include "platform/net/Sockets.h"

namespace snmpbrowser {

class ReceiveWindow {
 public:
  explicit ReceiveWindow(std::function<void()> onReadable);
  ~ReceiveWindow();
  ReceiveWindow(const ReceiveWindow&) = delete;
  ReceiveWindow& operator=(const ReceiveWindow&) = delete;

  // Attaches the socket in place of any earlier one.
  void Attach(net::SocketHandle s);
  // Stops the notifications; call before the socket is closed.
  void Detach();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Lets pending messages run, then waits for more at most slice; returns as soon as
// something was handled, so a wait wakes when an answer arrives.
void LetMessagesRun(std::chrono::milliseconds slice);

}  // namespace snmpbrowser
