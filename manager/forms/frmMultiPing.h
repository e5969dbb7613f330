#pragma once
// The multi-ping window, modal over the main window: the units of the branch selected in the
// unit tree, ticked ones pinged one after the other, each outcome written into the list.

#include <QColor>

#include <cstdint>
#include <functional>
#include <string>

#include "manager/nettools/m_ICMP.h"
#include "platform/ctlhost/Form.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class ImageList;
class Prompt;
}  // namespace ui

namespace manager {

struct MultiPingContext {
  QTreeWidget* tvwUnits = nullptr;        // the main window's unit tree
  const ui::ImageList* images = nullptr;  // ilsZV16
  ui::Prompt* prompt = nullptr;
  std::string title;  // the message boxes' title
  // One echo; nettools::PingAddress unless a test gives its own.
  std::function<std::int32_t(const std::string&, nettools::EchoReply&)> ping;
};

class frmMultiPing : public ctlhost::Form {
 public:
  explicit frmMultiPing(MultiPingContext context, QWidget* parent = nullptr);

  // Fills the list from the tree selection, in tree order.
  void ShowUnits();
  void Command4_Click();  // Check all
  void Command1_Click();  // Uncheck all
  void Command2_Click();  // Start Ping / Stop Ping
  void Command3_Click();  // Close

  bool Running() const { return running_; }
  QTreeWidget* ListView1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;

  // Called between the steps of a run (tests use it to stop it).
  std::function<void()> onStep;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void AddUnit(const QTreeWidgetItem* node);
  void Run();
  void EndRun(bool started, bool stopped, const std::string& error);
  void DoEvents();
  void SetResult(QTreeWidgetItem* line, const std::string& text, const QColor& color);

  MultiPingContext context_;
  bool running_ = false;
};

void RegisterMultiPingForm(ctlhost::FormRegistry& forms, std::function<MultiPingContext()> context);

}  // namespace manager
