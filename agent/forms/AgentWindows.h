#pragma once
// The agent's windows in a run with a display: the error window, the start window, the
// software search window and the result viewer, which is loaded at its first use (the first
// program row of the software inventory, else the hand-over at the end of the run).

#include <memory>
#include <string>

#include "agent/core/RunWindows.h"
#include "agent/forms/Form2.h"
#include "common/ui/MessageBoxPrompt.h"

namespace agent {
class Form5Window;
struct AgentState;
}  // namespace agent

namespace agentforms {

class Form1;
class Form3;

class AgentWindows : public agent::RunWindows {
 public:
  explicit AgentWindows(agent::AgentState& state, Form2Services viewer = {});
  ~AgentWindows() override;

  void ErrorMSG(const std::string& text) override;
  void LoadForm1(bool show) override;
  int ShowViewer(std::string* description) override;
  void HideForm1() override;
  bool KeepsRunning() const override { return form3_ != nullptr || form2_ != nullptr; }

  // The viewer, loaded on first use.
  Form2* Viewer();
  Form1* StartWindow() const { return form1_; }
  Form3* ErrorWindow() const { return form3_; }

 private:
  class SoftwareRows;
  void UnloadForms();
  agent::AgentState& state_;
  Form2Services viewerServices_;
  ui::MessageBoxPrompt prompt_;
  std::unique_ptr<SoftwareRows> softwareRows_;
  Form1* form1_ = nullptr;
  Form2* form2_ = nullptr;
  Form3* form3_ = nullptr;
  agent::Form5Window* form5_ = nullptr;
};

}  // namespace agentforms
