#pragma once
// The tools page: the manager's inventory and database utilities as one list of links, each
// with an icon button that does the same. Hosted in the main window's child-form holder.

#include <QLabel>

#include <array>
#include <functional>
#include <string>

#include "platform/ctlhost/Form.h"

namespace db {
class DbShell;
}
namespace zv {
class zvButton;
}

namespace manager {

struct ToolsContext {
  // Boxes, the open dialog and the trees of the main window.
  db::DbShell* shell = nullptr;
  // Shows the form of that name modally (owned by the main window when the flag is set).
  std::function<void(const std::string& form, bool mainOwner)> showModal;
  // The command dispatcher with a caption as shown.
  std::function<void(const std::string& caption)> executeCommand;
  // The main window's mouse pointer: true the hourglass.
  std::function<void(bool busy)> mainPointer;
  // The BackColor of the main window's child-form holder, as a colour value.
  std::function<std::uint32_t()> holderBackColor;
};

// The string number of each link's caption, top to bottom.
inline constexpr std::array<int, 8> kToolsLinks = {2101, 1639, 2102, 601, 1458, 1464, 1468, 2508};

class frmTools : public ctlhost::Form {
 public:
  explicit frmTools(ToolsContext context, QWidget* parent = nullptr);

  // A click on Label(i) or zvButton(i); other indexes do nothing.
  void Link_Click(int index);

  QLabel* Label1;
  std::array<QLabel*, 8> Label{};
  std::array<zv::zvButton*, 8> zvButton{};
  zv::zvButton* zvButton1 = nullptr;
  std::array<QLabel*, 2> headLine{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ToolsContext context_;
};

}  // namespace manager
