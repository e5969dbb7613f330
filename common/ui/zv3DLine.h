#pragma once
// The etched separator placed on dialogs: a dark line with a light one below it, as wide as
// the control and always 50 twips high. The two programs place the lines at different heights.

#include <QWidget>

namespace ui {

class zv3DLine : public QWidget {
 public:
  // One line shape, in twips.
  struct Line {
    int x1 = 0;
    int x2 = 4560;
    int y = 0;
  };
  // Line tops of the manager's copy and of the updater's.
  static constexpr int kManagerLine1 = 5;
  static constexpr int kUpdaterLine1 = 0;

  explicit zv3DLine(QWidget* parent = nullptr, int line1Top = kManagerLine1);

  const Line& Line1() const { return line1_; }
  const Line& Line2() const { return line2_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Line line1_;
  Line line2_;
};

}  // namespace ui
