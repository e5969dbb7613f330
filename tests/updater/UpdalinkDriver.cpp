// The updater without its window, for the tests: what the window would show goes to the file
// named by ZENVOLTA_VIEW_LOG, one line per change; the check's question is answered by
// ZENVOLTA_VIEW_ANSWER ("yes" or anything else for No). After the load it closes as the window
// would.

#include "updater/core/ProgressBar.h"
#include "updater/core/Startup.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/UpdaterView.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class LogView : public updater::UpdaterView {
 public:
  LogView() {
    const char* path = std::getenv("ZENVOLTA_VIEW_LOG");
    out_ = path ? std::fopen(path, "a") : nullptr;
    if (!out_) out_ = stderr;
  }
  void MarkStep(int row, updater::StepMark mark) override {
    static const char* const kNames[] = {"current", "done", "failed"};
    Line("step " + std::to_string(row) + " " + kNames[static_cast<int>(mark)]);
  }
  void SetStatus(const std::string& text) override { Line("status " + text); }
  void SetSize(const std::string& text) override { last_size_ = text; }
  void SetHeader(const std::string& text) override { Line("header " + text); }
  void ShowBar(int bar, const updater::ProgressBar& state) override {
    (bar == 1 ? bar1_ : bar2_) = std::to_string(state.Value()) + "/" + std::to_string(state.Max());
  }
  void Animate(bool playing) override { Line(playing ? "animate on" : "animate off"); }
  void EnableButtons(bool a, bool b) override {
    Line(std::string("buttons ") + (a ? "1" : "0") + (b ? "1" : "0"));
  }
  void SetCommand1Caption(const std::string& text) override { Line("caption " + text); }
  void Inform(const std::string& text, const std::string& title) override {
    Line("inform " + title + ": " + text);
  }
  bool Ask(const std::string& text, const std::string&) override {
    Line("ask " + text);
    const char* a = std::getenv("ZENVOLTA_VIEW_ANSWER");
    return a && std::string(a) == "yes";
  }
  void Yield() override {}
  [[noreturn]] void EndProgram(int exitCode) override {
    Line("size " + last_size_);
    Line("bars " + bar1_ + " " + bar2_);
    Line("end " + std::to_string(exitCode));
    std::fflush(out_);
    std::exit(exitCode);
  }

 private:
  void Line(const std::string& s) {
    std::fprintf(out_, "%s\n", s.c_str());
    std::fflush(out_);
  }
  std::FILE* out_;
  std::string last_size_, bar1_, bar2_;
};

}  // namespace

int main(int argc, char** argv) {
  static LogView view;
  updater::State().View = &view;
  updater::FormLoad(std::vector<std::string>(argv + 1, argv + argc));
  updater::FormClosed();
}
