#pragma once
// The edit actions of the text pop-up on one bound text box, carried out by the box's own edit
// messages, and whether each of them can be done now.

#include <QPointer>
#include <QWidget>

namespace manager {

class cEditMenu {
 public:
  // Binds the box the other operations work on (a text box or a rich text box).
  void SetObject(QWidget* box);

  void Cut();
  void Copy();
  void Paste();
  void Undo();
  // Replaces the selection with nothing; undoable when the flag is set.
  void Delete(bool canUndo);
  void SelectAll();

  bool CanCut() const;
  bool CanCopy() const;
  // Text on the clipboard (8-bit, Unicode or OEM text); a picture alone does not count.
  bool CanPaste() const;
  bool CanUndo() const;

 private:
  long Send(unsigned msg, long wParam = 0, long lParam = 0) const;
  int SelLength() const;
  bool Locked() const;
  QPointer<QWidget> object_;
};

}  // namespace manager
