#pragma once
// The Save-to-server window: the name or address of the server service, and Save, which
// uploads the unit record there. A record that did not go out gets a box; the window closes
// after every send.

#include <QDialog>

#include <functional>
#include <string>

#include "agent/exchange/SaveInfo.h"
#include "platform/ctlhost/DrawnControl.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace agent {
struct AgentState;
}

namespace agentforms {

struct Form6Layout {
  ctlhost::TwipsRect client, frame1, label1, text1, command1;
};
Form6Layout Form6Geometry();

class Form6 : public QDialog {
 public:
  using Sender = std::function<agent::SaveInfoResult(const std::string& server)>;
  // send defaults to SaveInfo with the folder and the path empty.
  Form6(agent::AgentState& state, ui::Prompt& prompt, QWidget* owner = nullptr, Sender send = {});
  QLabel* Label1() const { return label1_; }
  QLineEdit* Text1() const { return text1_; }
  QPushButton* Command1() const { return command1_; }
  void Command1Click();

 private:
  agent::AgentState& state_;
  ui::Prompt& prompt_;
  Sender send_;
  QGroupBox* frame1_;
  QLabel* label1_;
  QLineEdit* text1_;
  QPushButton* command1_;
};

}  // namespace agentforms
