/*
 * Checks the edit menu object on a single-line box and a rich text box. SetObject names the box,
 * the Can functions say which entries are enabled, and the actions then change that box. The boxes
 * answer window messages through an attached procedure, which the last test addresses directly.
 * Several tests go through the application's clipboard, so what is on it carries over from one
 * step to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTextEdit>

#include "manager/shell/TextBoxMessages.h"
#include "manager/shell/cEditMenu.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/Window.h"

namespace {

// A key press that reaches a box counts.
class KeyCounter : public QObject {
 public:
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++presses;
    // False lets the event go on to the box, so counting does not change what the box does.
    return false;
  }
};

struct Boxes {
  Boxes() {
    line = new QLineEdit("alpha beta", &form);
    rich = new QTextEdit(&form);
    rich->setPlainText("gamma delta");
    // The flag tells the procedure which kind of box it serves. It decides the class name and the
    // messages the box answers, as the last test shows.
    manager::AttachTextBoxProcedure(*line, false);
    manager::AttachTextBoxProcedure(*rich, true);
  }
  // The form is the parent of both boxes and deletes them with itself, so the two pointers are
  // valid as long as this object.
  ctlhost::Form form{"frmUnit"};
  QLineEdit* line;
  QTextEdit* rich;
};

void SelectRich(QTextEdit* box, int from, int to) {
  QTextCursor c = box->textCursor();
  // The first call sets the anchor and the second moves the cursor away from it. From 6 to 11 in
  // gamma delta, this selects delta.
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  box->setTextCursor(c);
}

TEST(editmenu, CutAndCopyNeedASelectionAndCutAnUnlockedBox) {
  Boxes b;
  manager::cEditMenu menu;
  for (QWidget* box : {static_cast<QWidget*>(b.line), static_cast<QWidget*>(b.rich)}) {
    menu.SetObject(box);
    EXPECT_FALSE(menu.CanCut());
    EXPECT_FALSE(menu.CanCopy());
  }
  b.line->setSelection(0, 5);
  // Locking a box keeps its selection, so copying stays possible while cutting does not.
  b.line->setReadOnly(true);
  menu.SetObject(b.line);
  EXPECT_TRUE(menu.CanCopy());
  EXPECT_FALSE(menu.CanCut());
  menu.Cut();  // a locked box keeps its text
  EXPECT_EQ(b.line->text(), "alpha beta");
  b.line->setReadOnly(false);
  EXPECT_TRUE(menu.CanCut());
  menu.Cut();
  EXPECT_EQ(b.line->text(), " beta");
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
  // Position 5 is the end of the five characters left, so the word cut before is added at the end.
  b.line->setCursorPosition(5);
  menu.Paste();
  EXPECT_EQ(b.line->text(), " betaalpha");
  SelectRich(b.rich, 6, 11);
  menu.SetObject(b.rich);
  menu.Copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "delta");
}

TEST(editmenu, PasteNeedsTextOnTheClipboard) {
  Boxes b;
  manager::cEditMenu menu;
  menu.SetObject(b.line);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // A clipboard that holds just a picture is not empty, yet offers nothing to paste into a text
  // box.
  QApplication::clipboard()->setImage(picture);
  EXPECT_FALSE(menu.CanPaste());
  QApplication::clipboard()->setText("x");
  EXPECT_TRUE(menu.CanPaste());
  QApplication::clipboard()->clear();
  EXPECT_FALSE(menu.CanPaste());
}

TEST(editmenu, UndoWithoutHistoryDoesNothingAndDeleteIsUndone) {
  Boxes b;
  manager::cEditMenu menu;
  menu.SetObject(b.line);
  EXPECT_FALSE(menu.CanUndo());
  menu.Undo();
  EXPECT_EQ(b.line->text(), "alpha beta");
  // The arguments are start and length, so this selects the blank and beta.
  b.line->setSelection(5, 5);
  menu.Delete(true);
  EXPECT_EQ(b.line->text(), "alpha");
  EXPECT_TRUE(menu.CanUndo());
  menu.Undo();
  EXPECT_EQ(b.line->text(), "alpha beta");

  menu.SetObject(b.rich);
  EXPECT_FALSE(menu.CanUndo());
  SelectRich(b.rich, 0, 6);
  menu.Delete(true);
  EXPECT_EQ(b.rich->toPlainText(), "delta");
  menu.Undo();
  EXPECT_EQ(b.rich->toPlainText(), "gamma delta");
  // Without the undo flag the deletion stays.
  SelectRich(b.rich, 0, 6);
  menu.Delete(false);
  EXPECT_EQ(b.rich->toPlainText(), "delta");
  // The deletion made without the flag also leaves nothing to undo, so an Undo afterwards cannot
  // bring the text back.
  EXPECT_FALSE(menu.CanUndo());
}

TEST(editmenu, SelectAllOnTheRichBoxTouchesNoKey) {
  Boxes b;
  KeyCounter keys;
  // The filter sees key events before the box does, so a select-all done by a simulated keystroke
  // would be counted.
  b.rich->installEventFilter(&keys);
  manager::cEditMenu menu;
  menu.SetObject(b.rich);
  menu.SelectAll();
  EXPECT_EQ(b.rich->textCursor().selectedText(), "gamma delta");
  EXPECT_EQ(keys.presses, 0);
  // Another box gets Ctrl+A as the focused window's keystroke.
  b.form.show();
  b.line->setFocus();
  QApplication::processEvents();
  menu.SetObject(b.line);
  menu.SelectAll();
  // Some platforms do not give the test window the focus. The keystroke then has no sure target,
  // so the result is checked only when the box has it.
  if (QApplication::focusWidget() == b.line) {
    EXPECT_EQ(b.line->selectedText(), "alpha beta");
  }
}

TEST(editmenu, TheBoxesAnswerTheirMessagesAndPassOthersOn) {
  Boxes b;
  const auto line = ctlhost::WindowHandle(b.line);
  EXPECT_EQ(winmsg::GetClassName(line), manager::kTextBoxClass);
  EXPECT_EQ(winmsg::GetClassName(ctlhost::WindowHandle(b.rich)), manager::kRichTextClass);
  winmsg::Text text;
  text.text = "ø";
  b.line->setSelection(0, 5);
  winmsg::SendMessage(line, manager::kEmReplaceSel, 1, text.lparam());
  EXPECT_EQ(b.line->text(), "ø beta");
  // The rich box's own messages are not the text box's.
  EXPECT_EQ(winmsg::SendMessage(line, manager::kEmSetEventMask, 0, manager::kEnmLink), 0);
  // The mask sent just before was not stored: the text box gives 0 for both messages.
  EXPECT_EQ(winmsg::SendMessage(line, manager::kEmGetEventMask, 0, 0), 0);
  const auto rich = ctlhost::WindowHandle(b.rich);
  // Setting returns the former mask, here 0, and the next call reads back the new one.
  EXPECT_EQ(winmsg::SendMessage(rich, manager::kEmSetEventMask, 0, 0x11), 0);
  EXPECT_EQ(winmsg::SendMessage(rich, manager::kEmGetEventMask, 0, 0), 0x11);
  manager::TextRange range;
  range.chrg = {6, 11};
  // Room for four includes the closing zero, so three of the five characters in the range fit:
  // delta comes back as del, with 3 as the count.
  range.bufferSize = 4;
  EXPECT_EQ(winmsg::SendMessage(rich, manager::kEmGetTextRange, 0, range.lparam()), 3);
  EXPECT_EQ(range.text, "del");
}

}  // namespace
