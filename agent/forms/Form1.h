#pragma once
// The start window: the status text over the progress bar on the window's picture. It shows
// what the run keeps in AgentState::Form1 and follows its changes.

#include <vector>

#include "agent/forms/CProgressBar.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/Form.h"

class QLabel;

namespace agent {
struct AgentState;
}

namespace agentforms {

class PictureBox;

struct Form1Layout {
  ctlhost::TwipsRect client;
  ctlhost::TwipsRect picture2;
  ctlhost::TwipsRect picture1;
  ctlhost::TwipsRect label2;
};
// The window's client area and its controls in twips.
Form1Layout Form1Geometry();

// The bar's colours on this window: light blue blocks on white.
constexpr std::uint32_t kForm1BarFore = 0xF5BFA0;
constexpr std::uint32_t kForm1BarBack = 0xFFFFFF;

// The product's name on the window's picture, kept this many pixels off the window's edge.
inline constexpr const char* kBannerText = "Zenvolta Lumitax Agent";
constexpr int kBannerMargin = 6;

class Form1 : public ctlhost::Form {
 public:
  // The load: binds the bar to Picture1 (maximum 19 while the progress display is active),
  // centres the window and follows the state from now on.
  explicit Form1(agent::AgentState& state);
  ~Form1() override;

  // Shows the state's status text and bar value.
  void Sync();

  CProgressBar& ProgressBar() { return bar_; }
  PictureBox* Picture1() const { return picture1_; }
  QLabel* Label2() const { return label2_; }

 private:
  void DrawBackground();
  agent::AgentState& state_;
  CProgressBar bar_;
  PictureBox* picture1_;
  PictureBox* picture2_;
  QLabel* label2_;
};

}  // namespace agentforms
