/*
 * Asks for a server name and passes it to a send function, the default one calling SaveInfo on the
 * shared agent state. The constructor places the controls from a twips layout and connects the
 * button to Command1Click, which closes the agent's socket, sends, reports a failure and then
 * accepts the dialog. The state and the prompt are held by reference, so both must outlive the
 * window.
 */
#include "agent/forms/Form6.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "agent/core/Form1.h"
#include "agent/forms/Centre.h"
#include "agent/state/AgentState.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"

namespace agentforms {

Form6Layout Form6Geometry() {
  return {{0, 0, 4560, 1770},
          {120, 120, 4335, 1095},
          {240, 240, 1095, 255},
          {240, 480, 3855, 285},
          {3360, 1320, 1095, 375}};
}

Form6::Form6(agent::AgentState& state, ui::Prompt& prompt, QWidget* owner, Sender send)
    : QDialog(owner), state_(state), prompt_(prompt), send_(std::move(send)) {
  if (!send_) {
    // Captures the window itself, so the save context is built from the state as it stands at the
    // click, not at construction.
    send_ = [this](const std::string& server) {
      return agent::SaveInfo(state_, "", "", server,
                             agent::SaveContext(state_, &prompt_, "Lumitax"));
    };
  }
  const Form6Layout layout = Form6Geometry();
  setFont(DialogFont());
  setFixedSize(layout.client.width / 15, layout.client.height / 15);
  setModal(true);
  setWindowTitle(QString::fromStdString(strings::LoadResString(strings::kAgent, 1011)));
  frame1_ = new QGroupBox(this);
  ctlhost::SetTwipsGeometry(frame1_, layout.frame1);
  // The frame's children are placed in the window's twips, as the frame lies at its corner.
  label1_ = new QLabel(QStringLiteral("Lumitax Server:"), frame1_);
  // Qt places a child relative to its parent, so the frame's corner is subtracted: left 240 - 120
  // = 120 and top 240 - 120 = 120 twips inside the frame.
  ctlhost::SetTwipsGeometry(
      label1_, {layout.label1.left - layout.frame1.left, layout.label1.top - layout.frame1.top,
                layout.label1.width, layout.label1.height});
  // The designed width fits the designed font; the family it is drawn in runs wider, and the
  // caption must show whole.
  if (label1_->sizeHint().width() > label1_->width())
    label1_->resize(label1_->sizeHint().width(), label1_->height());
  text1_ = new QLineEdit(frame1_);
  ctlhost::SetTwipsGeometry(
      text1_, {layout.text1.left - layout.frame1.left, layout.text1.top - layout.frame1.top,
               layout.text1.width, layout.text1.height});
  command1_ =
      new QPushButton(QString::fromStdString(strings::LoadResString(strings::kAgent, 1001)), this);
  ctlhost::SetTwipsGeometry(command1_, layout.command1);
  connect(command1_, &QPushButton::clicked, this, [this] { Command1Click(); });
  CentreOnScreen(this);
}

void Form6::Command1Click() {
  const std::string server = text1_->text().toStdString();
  // With no name nothing happens: the socket stays as it was and the window stays open for input.
  if (server.empty()) return;
  state_.CloseAgentSocket();  // the upload starts with no socket open
  const agent::SaveInfoResult result = send_(server);
  // Every result but kSent gets the box, with the typed name appended to string 1013. The code
  // then goes on to accept(), so another try needs the window opened again.
  if (result != agent::SaveInfoResult::kSent) {
    prompt_.MsgBox(strings::LoadResString(strings::kAgent, 1013) + server,
                   ui::kVbOkOnly | ui::kVbExclamation, "Lumitax");
  }
  accept();
}

}  // namespace agentforms
