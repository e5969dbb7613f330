/*
 * Shows the number of units per operating-system family as a bar chart, for one group or for all
 * of them. The constructor loads the controls, restores a remembered group and draws the chart
 * once. After that a user's choice in the group list runs through GroupChoice, which updates the
 * group filter and calls RefreshInfo to count again. Resizing only moves the controls and leaves
 * the counts alone.
 */
#include "manager/forms/frmReport1.h"

#include <QResizeEvent>

#include "common/db/DbState.h"
#include "manager/forms/FormLoader.h"
#include "manager/reports/SoftwareQuery.h"
#include "manager/shell/m_Localize.h"
#include "manager/software/GroupList.h"
#include "uicontrols/AnimatedChart.h"
#include "uicontrols/zvButton.h"

namespace manager {

frmReport1::frmReport1(SoftwareWindowContext context, QWidget* parent)
    : ctlhost::Form("frmReport1", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  cboGroups = forms::ControlAs<QComboBox>(*this, "cboGroups");
  ActiveChart1 = dynamic_cast<zv::AnimatedChart*>(forms::Control(*this, "ActiveChart1"));
  groupGUID_.clear();
  swwin::FillGroupList(cboGroups);
  cboGroups->setCurrentIndex(-1);
  const std::vector<std::string> entries = software::GroupListEntries(db::Db().rsGroups.get());
  if (const auto at = software::RememberedEntry(entries);
      at && !software::CurrentGroupName().empty()) {
    // setCurrentIndex does not emit activated, so the filter has to be applied by calling
    // GroupChoice here.
    cboGroups->setCurrentIndex(static_cast<int>(*at));
    GroupChoice(static_cast<int>(*at));
  }
  QObject::connect(cboGroups, &QComboBox::activated, this, [this](int i) { GroupChoice(i); });
  Layout();
  RefreshInfo();
}

void frmReport1::GroupChoice(int index) {
  software::ChooseGroup(db::Db().rsGroups.get(), cboGroups->itemText(index).toStdString(),
                        groupGUID_);
  RefreshInfo();
}

void frmReport1::RefreshInfo() {
  // Errors are ignored here: a statement that fails is skipped and the next one runs.
  (void)ActiveChart1->SetIntersectMajor(1000);
  (void)ActiveChart1->Clear();
  lastMaxY_ = 0;
  db::DbState& state = db::Db();
  // The chart and lastMaxY_ are already reset at this point, so without a units recordset the
  // window shows an empty chart and not the previous group's bars.
  if (!state.rsUnits2) return;
  const reports::OsCounts counts = reports::CountOsFamilies(state, groupGUID_);
  for (const reports::OsBar& bar : counts.bars)
    ActiveChart1->AddItem({bar.itemId, bar.description, bar.label, bar.value});
  lastMaxY_ = counts.maxY;
  (void)ActiveChart1->SetMaxY(counts.maxY);
}

void frmReport1::Layout() {
  using namespace swwin;
  PlaceTwips(zvButton1, 0, 50, WidthTwips(this) - 200, HeightTwips(this) - 100);
  // The frame must be placed first, because the other two controls are measured from its new
  // width. A form 6200 twips wide gives a frame of 6000, a chart of 5970, and a group list 2010
  // wide starting at 3960.
  const int w = WidthTwips(zvButton1);
  PlaceTwips(ActiveChart1, 10, 397, w - 30, HeightTwips(zvButton1) - 420);
  PlaceTwips(cboGroups, w - WidthTwips(cboGroups) - 30, 30, WidthTwips(cboGroups),
             HeightTwips(cboGroups));
}

void frmReport1::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

}  // namespace manager
