#pragma once
// The software search window: the folder being searched above the files found so far. Its
// state lives in AgentState::Form5 in every run; an interactive run also shows it through a
// view (Form5Window), which mirrors that state.

#include <string>

#include "agent/state/AgentState.h"

namespace agent {

inline constexpr const char* kForm5Caption = "Zenvolta Software Inventory";

// What a shown window does with the state's changes.
class SoftwareWindowView {
 public:
  virtual ~SoftwareWindowView() = default;
  virtual void ShowWindow() = 0;
  virtual void HideWindow() = 0;
  virtual void SetFolder(const std::string& folder) = 0;  // Label1
  virtual void AddFile(const std::string& path) = 0;      // lstFoundFiles
};

struct Form5Place {
  int left = 0;
  int top = 0;
};
// Where the window puts itself when it loads, in twips: against the right edge of the screen,
// its bottom 500 twips above the screen's.
Form5Place Form5Placement(int screenWidth, int screenHeight, int width, int height);

// Loads the window once (its first use); showing and hiding load it too.
void LoadForm5(AgentState& state);
void ShowForm5(AgentState& state);
void HideForm5(AgentState& state);
void SetForm5Folder(AgentState& state, const std::string& folder);
void AddFoundFile(AgentState& state, const std::string& path);

// The user closes the window: it stays loaded but hidden, and the search stops at the start
// of its next folder. The files found so far stay in the list.
void Form5CloseRequest(AgentState& state);

}  // namespace agent
