#pragma once
// The news window: news.rtf of the program folder in a read-only rich box whose web links
// open when clicked, with the edit menu on a right click. Its texts are fixed Norwegian.

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <filesystem>
#include <functional>
#include <memory>

#include "manager/shell/cEditMenu.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class frmUpdateInfo : public ctlhost::Form {
 public:
  // editMenu shows the main window's edit menu on the bound box at the point; empty: the
  // window's own menu of the same items.
  explicit frmUpdateInfo(const std::filesystem::path& programFolder,
                         std::function<void(cEditMenu&, const QPoint&)> editMenu = {},
                         QWidget* parent = nullptr);
  ~frmUpdateInfo() override;

  cEditMenu* EditMenu() { return editMenu_.get(); }
  // The pop-up menu that a right click shows (null when the main window's menu is used).
  QMenu* LastMenu() const { return lastMenu_; }

  QLabel* Label3;
  QLabel* Label4;
  QTextEdit* RichTextBox1;
  QPushButton* Command1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowEditMenu(const QPoint& at);
  void Closing();
  std::unique_ptr<cEditMenu> editMenu_;
  std::function<void(cEditMenu&, const QPoint&)> showMenu_;
  QMenu* lastMenu_ = nullptr;
  bool closed_ = false;
};

}  // namespace manager
