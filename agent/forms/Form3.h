#pragma once
// The error window: one error text, and the end of the agent three seconds after it loaded.

#include <QDialog>

#include <functional>

#include "platform/ctlhost/DrawnControl.h"

class QPlainTextEdit;
class QTimer;

namespace agentforms {

struct Form3Layout {
  ctlhost::TwipsRect client;
  ctlhost::TwipsRect text1;
};
Form3Layout Form3Geometry();

class Form3 : public QWidget {
 public:
  // end runs when the timer ticks; by default it ends the event loop with exit code 1.
  explicit Form3(std::function<void()> end = {});
  void ErrorMSG(const std::string& text);
  QPlainTextEdit* Text1() const { return text1_; }
  QTimer* Timer1() const { return timer1_; }

 private:
  QPlainTextEdit* text1_;
  QTimer* timer1_;
};

}  // namespace agentforms
