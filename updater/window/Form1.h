#pragma once
// The updater's main window: the header, the four steps of the run with their markers, the
// status and size lines, the two bars and the buttons. It is the run's view.

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "updater/core/UpdaterView.h"

class QLabel;
class QPushButton;

namespace ui {
class Prompt;
class zv3DLine;
}  // namespace ui

namespace updalink {

class ProgressBar;
class cAnimControl;

class Form1 : public QWidget, public updater::UpdaterView {
 public:
  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  // The load with the program's arguments (argv[1..]); may end the program.
  void Load(const std::vector<std::string>& arguments);

  // The run's view.
  void MarkStep(int row, updater::StepMark mark) override;
  void SetStatus(const std::string& text) override;
  void SetSize(const std::string& text) override;
  void SetHeader(const std::string& text) override;
  void ShowBar(int bar, const updater::ProgressBar& state) override;
  void Animate(bool playing) override;
  void EnableButtons(bool command1, bool command2) override;
  void SetCommand1Caption(const std::string& text) override;
  void Inform(const std::string& text, const std::string& title) override;
  bool Ask(const std::string& text, const std::string& title) override;
  void Yield() override;
  [[noreturn]] void EndProgram(int exitCode) override;

  // Message boxes go here (a real box unless replaced).
  void SetPrompt(std::unique_ptr<ui::Prompt> prompt);
  // Instead of leaving the process, tests get the exit code here.
  std::function<void(int)> ended;

  // The controls, for tests.
  ProgressBar* Bar(int index) const { return index == 1 ? bar1_ : bar2_; }
  QLabel* StepLabel(int row) const { return lblStat_[static_cast<std::size_t>(row)]; }
  QLabel* StepMarker(int row) const { return picStat_[static_cast<std::size_t>(row)]; }
  QPushButton* Button(int index) const;
  QWidget* AnimationHost() const { return picAVI_; }
  cAnimControl* Animation() const { return anim_.get(); }
  ui::zv3DLine* Line(int index) const { return index == 1 ? line1_ : line2_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Label2 and the connecting step with the server's name of the settings.
  void ShowServer();
  void Command3Click();
  void Picture1Resize();

  QWidget* picture1_ = nullptr;
  QWidget* picAVI_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QLabel* lblSize_ = nullptr;
  std::array<QLabel*, 4> picStat_{};
  std::array<QLabel*, 4> lblStat_{};
  ProgressBar* bar1_ = nullptr;
  ProgressBar* bar2_ = nullptr;
  ui::zv3DLine* line1_ = nullptr;
  ui::zv3DLine* line2_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  std::unique_ptr<cAnimControl> anim_;
  std::unique_ptr<ui::Prompt> prompt_;
  QElapsedTimer sinceYield_;
  bool loading_ = false;
  bool ending_ = false;
};

}  // namespace updalink
