/*
 * Records the state of the software search window in state.Form5 and passes each change on to the
 * view in SoftInfo.Window, if there is one. A run without a window therefore collects the same
 * folder and file list. Each change marks the form as loaded and is stored before the view hears
 * of it.
 */
#include "agent/collectors/Form5.h"

namespace agent {

namespace {

constexpr int kBottomGapTwips = 500;

SoftwareWindowView* View(AgentState& state) {
  return state.SoftInfo.Window;
}

}  // namespace

Form5Place Form5Placement(int screenWidth, int screenHeight, int width, int height) {
  // On a screen of 15360 by 11520 twips, a window of 6000 by 4200 gets left 9360 and top 6820.
  return {screenWidth - width, screenHeight - height - kBottomGapTwips};
}

void LoadForm5(AgentState& state) {
  state.Form5.Loaded = true;
}

void ShowForm5(AgentState& state) {
  LoadForm5(state);
  state.Form5.Visible = true;
  if (auto* v = View(state)) v->ShowWindow();
}

void HideForm5(AgentState& state) {
  LoadForm5(state);
  state.Form5.Visible = false;
  if (auto* v = View(state)) v->HideWindow();
}

void SetForm5Folder(AgentState& state, const std::string& folder) {
  LoadForm5(state);
  state.Form5.Label1 = folder;
  if (auto* v = View(state)) v->SetFolder(folder);
}

void AddFoundFile(AgentState& state, const std::string& path) {
  LoadForm5(state);
  state.Form5.lstFoundFiles.push_back(path);
  if (auto* v = View(state)) v->AddFile(path);
}

void Form5CloseRequest(AgentState& state) {
  HideForm5(state);
  state.SoftInfo.SearchRunning = false;
}

}  // namespace agent
