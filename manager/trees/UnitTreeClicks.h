#pragma once
// What a click or Enter on the unit tree does: a unit opens in the unit window, a unit folder
// sorts its units, another button pops up the menu of the node's kind. SelectUnitByDbID is how
// other windows show a unit they list.

#include <QObject>

#include <string>

class QTreeWidget;

namespace ui {
class QtKeyedTree;
}

namespace trees {

enum class PopupMenu { kUnit, kGroup, kFolder };  // mnu(7), mnu(9), mnu(11)

// The group menu's items that the clicks enable and disable.
inline constexpr int kNewGroup = 0;
inline constexpr int kDeleteGroup = 1;
inline constexpr int kPingGroup = 3;

// What the clicks need of the main window (MDIForm1); tests put a stand-in behind it.
class UnitClickHost {
 public:
  virtual ~UnitClickHost() = default;
  virtual ui::QtKeyedTree& UnitTree() = 0;
  virtual QTreeWidget& UnitTreeWidget() = 0;
  // tvwUnits.Tag: the key of the last unit opened from the tree.
  virtual void SetUnitTreeTag(const std::string& key) = 0;
  virtual void SetMenuTag(PopupMenu menu, const std::string& tag) = 0;
  virtual void SetGroupItemEnabled(int item, bool enabled) = 0;
  // Pops the menu up at the mouse position; its items run through the command dispatcher.
  virtual void Popup(PopupMenu menu) = 0;
  virtual void SetSectionChecked(int index, bool checked) = 0;  // zvBNav(index)
  virtual void zvBNav_Click(int index) = 0;
  virtual void ShowUnitSplitter() = 0;  // zvSplit2 visible
  virtual void LayoutMainWindow() = 0;
  virtual void DoEvents() = 0;
  virtual bool IsFormLoaded(const std::string& name) const = 0;
  virtual void AttachHardware() = 0;  // frmHardware into zvFormHolder1
  virtual void ShowUnitHardware(long id, bool keepOutOfRecent, bool fillAgain) = 0;
  virtual void SetMousePointer(int pointer) = 0;
};

// The tree's MouseUp with the button (Qt::MouseButton); acts on the selected node.
void UnitTreeMouseUp(UnitClickHost& host, int button);
// The tree's KeyPress: Enter (13) acts as a left click.
void UnitTreeKeyPress(UnitClickHost& host, int keyAscii);
// Opens the unit in the unit window without filling it again when it shows it already, and
// selects its node.
void SelectUnitByDbID(UnitClickHost& host, long id);

// Connects the tree's mouse and key events to the handlers above. A press of any button first
// selects the node under the mouse, so that a menu acts on the node clicked.
class UnitTreeEvents : public QObject {
 public:
  UnitTreeEvents(UnitClickHost& host, QObject* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UnitClickHost& host_;
};

}  // namespace trees
