/*
 * Creates the agent's windows when they are first needed and connects them to the shared state.
 * Loading the start window in an interactive run puts a prompt and a row list into the state; the
 * first row written there loads the viewer. The state and the viewer hold pointers into this
 * object, so the destructor takes its own back and deletes the viewer before its members go.
 */
#include "agent/forms/AgentWindows.h"

#include <QGuiApplication>

#include <exception>
#include <new>

#include "agent/collectors/Form5Window.h"
#include "agent/forms/Form1.h"
#include "agent/forms/Form3.h"
#include "agent/state/AgentState.h"
#include "common/ui/KeyedTree.h"

namespace agentforms {

namespace {
constexpr int kErrOutOfMemory = 7;
constexpr int kErrInvalidProcedureCall = 5;
}  // namespace

// The software collector's rows: the first one loads the viewer, whose list takes them all.
class AgentWindows::SoftwareRows : public ui::KeyedList {
 public:
  explicit SoftwareRows(AgentWindows& windows) : windows_(windows) {}
  int AddRow(const ui::ListRow& row) override { return List().AddRow(row); }
  int RemoveRow(const std::string& key) override { return List().RemoveRow(key); }
  // Asks without loading: while there is no viewer there are no rows, so the answer is false.
  bool HasRow(const std::string& key) const override {
    return windows_.form2_ && windows_.form2_->SoftwareList().HasRow(key);
  }
  int SetSmallIcon(const std::string& key, const std::string& icon) override {
    return List().SetSmallIcon(key, icon);
  }
  void Clear() override { List().Clear(); }

 private:
  ui::KeyedList& List() { return windows_.Viewer()->SoftwareList(); }
  AgentWindows& windows_;
};

AgentWindows::AgentWindows(agent::AgentState& state, Form2Services viewer)
    : state_(state),
      viewerServices_(std::move(viewer)),
      softwareRows_(std::make_unique<SoftwareRows>(*this)) {
  // The caller's services win; only the gaps are filled, with this object's prompt and its own
  // unloading.
  if (!viewerServices_.prompt) viewerServices_.prompt = &prompt_;
  if (!viewerServices_.unloadForms) viewerServices_.unloadForms = [this] { UnloadForms(); };
}

AgentWindows::~AgentWindows() {
  // The pointers are cleared only if they are still the ones set by LoadForm1, so a replacement
  // set by someone else survives.
  if (state_.SoftInfo.ListView2 == softwareRows_.get()) state_.SoftInfo.ListView2 = nullptr;
  if (state_.SoftInfo.Prompt == &prompt_) state_.SoftInfo.Prompt = nullptr;
  delete form2_;
  delete form3_;
  UnloadForms();
}

// The pointers are reset so that a second call, such as the destructor's after the viewer's,
// deletes nothing twice. The viewer and the error window are left alone.
void AgentWindows::UnloadForms() {
  delete form5_;
  form5_ = nullptr;
  delete form1_;
  form1_ = nullptr;
}

void AgentWindows::ErrorMSG(const std::string& text) {
  if (!form3_) form3_ = new Form3;
  form3_->ErrorMSG(text);
}

void AgentWindows::LoadForm1(bool show) {
  if (!form1_) form1_ = new Form1(state_);
  if (state_.CommandLine.empty()) {
    // An interactive run asks its question in a box, shows its search and fills the viewer.
    state_.SoftInfo.Prompt = &prompt_;
    state_.SoftInfo.ListView2 = softwareRows_.get();
    if (!form5_) form5_ = new agent::Form5Window(state_);
  }
  if (show) {
    form1_->setCursor(Qt::WaitCursor);
    form1_->show();
  }
}

Form2* AgentWindows::Viewer() {
  if (!form2_) form2_ = new Form2(state_, viewerServices_);
  return form2_;
}

int AgentWindows::ShowViewer(std::string* description) {
  if (QGuiApplication::primaryScreen() == nullptr) {
    *description = "No screen to show the result viewer on";
    return kErrInvalidProcedureCall;
  }
  // Exceptions end here and become an error number with its text. The memory case has to come
  // first, because std::bad_alloc is itself a std::exception.
  try {
    Viewer()->show();
  } catch (const std::bad_alloc&) {
    *description = "Out of memory";
    return kErrOutOfMemory;
  } catch (const std::exception& e) {
    *description = e.what();
    return kErrInvalidProcedureCall;
  }
  return 0;
}

void AgentWindows::HideForm1() {
  if (form1_) form1_->hide();
}

}  // namespace agentforms
