#pragma once
// The operating-system chart: the units of all groups or of one per operating-system family,
// one bar per family that has units, counted at load and at every group choice.

#include <QComboBox>

#include <string>

#include "manager/forms/frmSoftTotal.h"
#include "platform/ctlhost/Form.h"

namespace zv {
class AnimatedChart;
class zvButton;
}  // namespace zv

namespace manager {

class frmReport1 : public ctlhost::Form {
 public:
  explicit frmReport1(SoftwareWindowContext context, QWidget* parent = nullptr);

  // Counts the units per family under the group filter and draws the chart again.
  void RefreshInfo();
  void GroupChoice(int index);
  void Layout();
  const std::string& SelectedGroupGUID() const { return groupGUID_; }
  // The MaxY the last refresh handed to the chart (which rounds its axis up from it).
  double LastMaxY() const { return lastMaxY_; }

  zv::zvButton* zvButton1;
  QComboBox* cboGroups;
  zv::AnimatedChart* ActiveChart1;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  SoftwareWindowContext context_;
  std::string groupGUID_;
  double lastMaxY_ = 0;
};

}  // namespace manager
