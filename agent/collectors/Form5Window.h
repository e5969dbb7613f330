#pragma once
// The software search window of an interactive run: the frame with the folder being searched
// above the list of the files found. Closing it stops the search and only hides it.

#include <QSize>
#include <QWidget>

#include "agent/collectors/Form5.h"

class QGroupBox;
class QLabel;
class QListWidget;

namespace agent {

class Form5Window : public QWidget, public SoftwareWindowView {
 public:
  // Becomes the state's window and shows what the state holds; placed at the screen's right
  // edge, 500 twips above its bottom.
  explicit Form5Window(AgentState& state, QWidget* parent = nullptr);
  ~Form5Window() override;

  void ShowWindow() override;
  void HideWindow() override;
  void SetFolder(const std::string& folder) override;
  void AddFile(const std::string& path) override;

  QGroupBox* Frame1() const { return frame_; }
  QLabel* Label1() const { return label_; }
  QListWidget* lstFoundFiles() const { return list_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Place();
  AgentState& state_;
  QGroupBox* frame_;
  QLabel* label_;
  QListWidget* list_;
  QSize placedFrame_;
};

}  // namespace agent
