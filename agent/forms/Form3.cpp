/*
 * Shows an error text in a small fixed window whose constructor already displays it and starts the
 * countdown, so ErrorMSG only fills in the text and neither restarts nor extends the time before
 * the end function runs.
 */
#include "agent/forms/Form3.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include "agent/forms/Centre.h"
#include "common/strings/StringTables.h"

namespace agentforms {

Form3Layout Form3Geometry() {
  return {{0, 0, 3495, 1215}, {120, 120, 3255, 975}};
}

Form3::Form3(std::function<void()> end)
    : text1_(new QPlainTextEdit(this)), timer1_(new QTimer(this)) {
  const Form3Layout layout = Form3Geometry();
  setFont(DialogFont());
  setFixedSize(layout.client.width / 15, layout.client.height / 15);
  ctlhost::SetTwipsGeometry(text1_, layout.text1);
  setWindowTitle(QString::fromStdString(strings::LoadResString(strings::kAgent, 1010)));
  timer1_->setSingleShot(true);
  // A coarse timer may tick up to 5 % early; the window must stay its full 3000 ms.
  timer1_->setTimerType(Qt::PreciseTimer);
  timer1_->setInterval(3000);
  // Filled in before the connect, because a timeout that called an empty std::function would throw
  // std::bad_function_call.
  if (!end) end = [] { QCoreApplication::exit(1); };
  connect(timer1_, &QTimer::timeout, this, std::move(end));
  CentreOnScreen(this);
  show();
  timer1_->start();
}

void Form3::ErrorMSG(const std::string& text) {
  text1_->setPlainText(QString::fromStdString(text));
}

}  // namespace agentforms
