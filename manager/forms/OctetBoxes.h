#pragma once
// The eight address boxes of the discovery window and the start-up wizard: boxes 0-3 hold the
// first address, 4-7 the last; 4-6 mirror 0-2, so only the last octet of the range differs.
// Typing takes digits and "." only, moves on after the third digit or a "." and keeps the focus
// in a box whose number is above 255.

#include <QObject>

#include <string>

class QLineEdit;
class QWidget;

namespace manager {

class OctetBoxes : public QObject {
 public:
  // boxes[0..7]; after: the control that follows box 7 in the tab order.
  OctetBoxes(QLineEdit* const (&boxes)[8], QWidget* after, QObject* parent);

  QLineEdit* Box(int index) const { return boxes_[index]; }
  std::string Text(int index) const;
  // Boxes 0-3 (first) or 4-7 joined by ".", each text as it stands.
  std::string Address(bool last) const;
  void SetEnabled(bool on, bool withMirrors);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int IndexOf(QObject* o) const;
  // The next control in the boxes' tab order: 0, 1, 2, 3, 7, then `after`.
  QWidget* NextOf(int index) const;
  bool KeyPress(int index, QEvent* event);

  QLineEdit* boxes_[8];
  QWidget* after_;
};

// The number a box's text begins with, as the runtime's Val reads it (empty is 0).
double OctetValue(const std::string& text);

}  // namespace manager
