#include "snmpbrowser/ReceiveWindow.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <thread>

namespace snmpbrowser {

struct ReceiveWindow::Impl {
  std::function<void()> onReadable;
  QSocketNotifier* notifier = nullptr;
  int inHandler = 0;

  void Drop() {
    if (!notifier) return;
    notifier->setEnabled(false);
    // A notifier must not be deleted from inside its own signal; the loop does it then.
    if (inHandler > 0) {
      notifier->deleteLater();
    } else {
      delete notifier;
    }
    notifier = nullptr;
  }
};

ReceiveWindow::ReceiveWindow(std::function<void()> onReadable) : impl_(std::make_unique<Impl>()) {
  impl_->onReadable = std::move(onReadable);
}

ReceiveWindow::~ReceiveWindow() {
  // At thread exit the event loop may be gone already; the notifier then goes with it.
  if (impl_->notifier && QCoreApplication::instance()) {
    impl_->notifier->setEnabled(false);
    delete impl_->notifier;
  }
}

void ReceiveWindow::Attach(net::SocketHandle s) {
  impl_->Drop();
  if (s == net::kInvalidSocket || !QAbstractEventDispatcher::instance()) return;
  impl_->notifier = new QSocketNotifier(s, QSocketNotifier::Read);
  Impl* impl = impl_.get();
  QObject::connect(impl_->notifier, &QSocketNotifier::activated, [impl] {
    ++impl->inHandler;
    impl->onReadable();
    --impl->inHandler;
  });
}

void ReceiveWindow::Detach() {
  impl_->Drop();
}

void LetMessagesRun(std::chrono::milliseconds slice) {
  if (!QAbstractEventDispatcher::instance()) {
    std::this_thread::sleep_for(slice);
    return;
  }
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(slice);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace snmpbrowser
