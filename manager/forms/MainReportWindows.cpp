/*
 * Supplies the report windows and the system report with what they need of the main window. One
 * part wraps an existing report service, passing printing through and exporting the loaded
 * hardware window's list as HTML. The other builds a context of values and callbacks that three
 * report windows share; the callbacks keep a reference to the main window, which must outlive
 * them.
 */
#include "manager/forms/MainReportWindows.h"

#include <QInputDialog>
#include <QTreeWidget>

#include <system_error>

#include "common/reports/Reports.h"

#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmDuplicate.h"
#include "manager/forms/frmReport.h"
#include "manager/forms/frmReport3.h"
#include "manager/main/MainWindowRules.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/UnitTreeClicks.h"
#include "uicontrols/zvFormHolder.h"

namespace manager {
namespace {

class SystemReportServices : public commands::ReportServices {
 public:
  SystemReportServices(std::unique_ptr<commands::ReportServices> inner,
                       ctlhost::FormRegistry& forms, MDIForm1& main)
      : inner_(std::move(inner)), forms_(forms), main_(main) {}
  bool PrintWithDialog(const std::string& formName) override {
    // Without an inner service this reports false and nothing is printed.
    return inner_ && inner_->PrintWithDialog(formName);
  }
  std::string SaveHtmlDialog() override {
    ctlhost::Form* unit = forms_.IsFormLoaded("frmHardware") ? forms_.Get("frmHardware") : nullptr;
    return manager::SaveHtmlDialog(unit != nullptr ? static_cast<QWidget*>(unit) : &main_);
  }
  // Exports what the hardware window shows at the moment: columns 0 and 1 of its top-level rows,
  // child rows left out. If the window isn't loaded or has no such list, it returns false before
  // anything is written.
  bool WriteSystemReportHtml(const std::string& path) override {
    ctlhost::Form* unit = forms_.IsFormLoaded("frmHardware") ? forms_.Get("frmHardware") : nullptr;
    auto* list = unit ? forms::ControlAs<QTreeWidget>(*unit, "lvwUnitData") : nullptr;
    if (list == nullptr) return false;
    std::vector<reports::CaptionValue> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows.push_back({list->topLevelItem(i)->text(0).toStdString(),
                      list->topLevelItem(i)->text(1).toStdString()});
    return reports::WriteSystemReportHtmlFile(
        path, rows, main_.Prompt(), [this](const std::filesystem::path& page) {
          // A non-zero result is an error number, shown as text in a message box. The callback
          // returns nothing, so a viewer that fails to start is reported only there.
          if (const int err = reports::OpenInViewer(page))
            main_.Prompt().MsgBox("xdg-open: " + std::generic_category().message(err),
                                  ui::kVbCritical, "");
        });
  }

 private:
  std::unique_ptr<commands::ReportServices> inner_;
  ctlhost::FormRegistry& forms_;
  MDIForm1& main_;
};

}  // namespace

std::unique_ptr<commands::ReportServices> WithSystemReport(
    std::unique_ptr<commands::ReportServices> services, ctlhost::FormRegistry& forms,
    MDIForm1& main) {
  return std::make_unique<SystemReportServices>(std::move(services), forms, main);
}

void RegisterMainReportWindows(ctlhost::FormRegistry& forms, MDIForm1& main) {
  // Colour and width are copied when the context is built, while the lambdas consult the window
  // each time they are called.
  const auto context = [&main] {
    ReportWindowContext c;
    c.prompt = &main.Prompt();
    c.images = forms::ImageListOf(main, "ilsZV16");
    c.holderBackColor = main.HolderColor();
    // Converts pixels to twips at 15 per pixel, so a 400-pixel holder gives 6000. Without a holder
    // the context keeps its default width.
    if (zv::zvFormHolder* holder = main.FormHolder(1)) c.holderWidthTwips = holder->width() * 15;
    c.showUnitMenu = [&main](const std::string& key) { main.PopupUnitMenu(key); };
    c.selectUnit = [&main](std::int32_t id) { trees::SelectUnitByDbID(main, id); };
    c.hourglass = [&main](bool busy) {
      main.SetMousePointer(busy ? commands::kPointerHourglass : commands::kPointerDefault);
    };
    c.doEvents = [&main] { main.DoEvents(); };
    // Cancelling yields an empty name, the same as confirming an empty box, so the caller can't
    // tell the two apart.
    c.askReportName = [&main] {
      const QString name = QInputDialog::getText(
          &main, QString::fromStdString(strings::LoadResString(strings::kManager, 1704)),
          QString::fromStdString(strings::LoadResString(strings::kManager, 1703)));
      return name.toStdString();
    };
    c.addReportNode = [&main](const std::string& guid, const std::string& name) {
      ui::QtKeyedTree& tree = main.MenuTree();
      if (!tree.HasNode(trees::kHomeKey)) return;
      // The node goes under the home node with the guid as its key. The tag is set only after
      // AddNode returns 0, so a refused add never retags a node already under that key.
      if (tree.AddNode(trees::kHomeKey, guid, name, "report2") != 0) return;
      tree.Item(guid)->setData(0, trees::kNodeTagRole, QString(trees::kCustomReportTag));
    };
    c.saveExport = [](QWidget* owner, QTreeWidget* list, std::string& title) -> std::string {
      ReportList* l = owner ? forms::ListViewOf(*owner, list->objectName().toStdString()) : nullptr;
      return l ? SaveExportDialog(owner, *l, title) : std::string();
    };
    c.closeSidePane = [&main] {
      main.LockMainWindowUpdate(true);
      main.SetHolderVisible(commands::Holder::kSide, false);
      main.LayoutMainWindow();
      // The button is looked up by its caption, string 1407, so the toolbar must carry that same
      // text. Updates stay locked until the pane, layout and button agree, and the unlock must
      // follow on every path.
      main.SetToolbarChecked(
          main.ToolbarIndexByCaption(strings::LoadResString(strings::kManager, 1407)), false);
      main.LockMainWindowUpdate(false);
    };
    return c;
  };
  RegisterReportForm(forms, context);
  RegisterReport3Form(forms, context);
  RegisterDuplicateForm(forms, context);
}

}  // namespace manager
