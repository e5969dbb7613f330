#pragma once
// What a run with a display adds to the window-less run: the error window, the start window
// and the result viewer. A run without a display has none of them.

#include <string>

namespace agent {

class RunWindows {
 public:
  virtual ~RunWindows() = default;
  // The error window with the text; it ends the program with exit code 1 after 3000 ms.
  virtual void ErrorMSG(const std::string& text) = 0;
  // Loads the start window, and shows it with the wait cursor when asked.
  virtual void LoadForm1(bool show) = 0;
  // Shows the result viewer: 0, or the error number and description when it cannot be shown.
  virtual int ShowViewer(std::string* description) = 0;
  virtual void HideForm1() = 0;
  // Whether a window keeps the program running after Main returned.
  virtual bool KeepsRunning() const = 0;
};

}  // namespace agent
