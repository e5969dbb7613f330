/*
 * Connects the software windows to the main window by handing each one a context of pointers and
 * callbacks. One context builder serves the totals, report and licence windows; the filter window
 * has a context of its own but the same filter pointer, and its refresh callback relists whichever
 * result windows are loaded. Printing runs either by form name, through the report services, or
 * directly with a printable form, through the context. The callbacks keep references to the main
 * window and the registry, so both must outlive the registered windows and the menu connection.
 */
#include "manager/forms/MainSoftwareWindows.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTreeWidget>

#include <memory>

#include "common/db/DbState.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmLicense.h"
#include "manager/forms/frmReport2.h"
#include "manager/forms/frmSoftFilter.h"
#include "manager/forms/frmSoftSetup.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/forms/frmSoftTotalInst.h"
#include "manager/main/MainWindowRules.h"
#include "manager/print/PrintModule.h"
#include "manager/software/UnitQueries.h"
#include "manager/software/m_Software.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/UnitTreeClicks.h"
#include "platform/fs/Folders.h"
#include "uicontrols/zvFormHolder.h"

namespace manager {
namespace {

// A missing menu, or an action without a submenu, makes this do nothing. popup() returns at once,
// so the caller carries on while the menu is still open.
void PopupMenu(MDIForm1& main, const char* key) {
  if (QAction* a = main.Menu(key); a && a->menu()) a->menu()->popup(QCursor::pos());
}

class MainReports : public commands::ReportServices {
 public:
  MainReports(ctlhost::FormRegistry& forms, MDIForm1& main) : forms_(forms), main_(main) {}
  bool PrintWithDialog(const std::string& formName) override {
    print::QtPrintDialog dialog(&main_);
    print::PrintEnv env{dialog, main_.Prompt(), [this] { main_.DoEvents(); }, {}};
    return print::PrintNamed(
        env,
        [this](const std::string& name) -> print::Printable* {
          // Get is asked only about a form that is already loaded. A name that is not loaded, or
          // whose form is not a Printable, gives null.
          return forms_.IsFormLoaded(name) ? dynamic_cast<print::Printable*>(forms_.Get(name))
                                           : nullptr;
        },
        formName);
  }

 private:
  ctlhost::FormRegistry& forms_;
  MDIForm1& main_;
};

}  // namespace

std::unique_ptr<commands::ReportServices> MakeMainReports(ctlhost::FormRegistry& forms,
                                                          MDIForm1& main) {
  return std::make_unique<MainReports>(forms, main);
}

void RegisterMainSoftwareWindows(ctlhost::FormRegistry& forms, MDIForm1& main,
                                 std::function<bool()> cacheOn) {
  // One catalogue and one filter for every software window, as the manager's state.
  software::Catalogue* catalogue = &main.SoftwareCatalogue();
  software::SoftwareFilterState* filter = &main.SoftwareFilter();
  main.SetSoftwareCacheOn(cacheOn);
  // The builder is used after this function has returned, so its locals (catalogue, filter,
  // cacheOn) are captured by value and only main by reference.
  const auto context = [&main, catalogue, filter, cacheOn] {
    SoftwareWindowContext c;
    c.prompt = &main.Prompt();
    c.images = forms::ImageListOf(main, "ilsZV16");
    c.holderBackColor = main.HolderColor();
    c.showUnitMenu = [&main](const std::string& key) { main.PopupUnitMenu(key); };
    c.selectUnit = [&main](std::int32_t id) { trees::SelectUnitByDbID(main, id); };
    c.printWithDialog = [&main](print::Printable& form) {
      print::QtPrintDialog dialog(&main);
      print::PrintEnv env{dialog, main.Prompt(), [&main] { main.DoEvents(); }, {}};
      print::PrintWithDialog(env, form);
    };
    // An empty cacheOn leaves units unset. Otherwise the source is chosen at each call and not
    // when the window is built, so switching the cache takes effect at the next read.
    if (cacheOn) {
      c.units = [&main, cacheOn]() -> std::vector<software::UnitSoftware> {
        if (cacheOn()) return software::SnapshotCache(main.SWCache());
        return software::ReadUnitSoftware(db::Db());
      };
    }
    c.catalogue = catalogue;
    c.filter = filter;
    c.setBusy = [&main](bool busy) {
      main.SetMousePointer(busy ? commands::kPointerHourglass : commands::kPointerDefault);
    };
    c.doEvents = [&main] { main.DoEvents(); };
    c.showLicenseMenu = [&main] { PopupMenu(main, "mnu(12)"); };
    c.showEditMenu = [&main](QWidget* text) { main.PopupEditMenu(text, QCursor::pos()); };
    return c;
  };
  RegisterSoftTotalForms(forms, context);
  RegisterReportForms(forms, [&main, context] {
    SoftwareReportContext c;
    c.software = context();
    c.addReportNode = [&main](const std::string& guid, const std::string& name) {
      // Any result but 0 ends here, so the report tag goes only on a node this call has added.
      if (main.MenuTree().AddNode(trees::kHomeKey, guid, name, "report2") != 0) return;
      if (QTreeWidgetItem* node = main.MenuTree().Item(guid))
        node->setData(0, trees::kNodeTagRole, QString(trees::kCustomReportTag));
    };
    return c;
  });
  RegisterLicenseForm(forms, context);
  RegisterSoftSetupForms(
      forms,
      [] {
        // Read at each call, so the folder follows the database path of the moment: /data/units.db
        // gives /data, and an empty path gives an empty folder.
        const std::filesystem::path db = db::Db().DatabasePath;
        return db.empty() ? std::filesystem::path() : db.parent_path();
      },
      main.Prompt());
  RegisterSoftFilterForms(forms, [&main, &forms, filter] {
    SoftFilterContext c;
    c.programFolder = fsys::ProgramFolder();
    // A plain value taken when the context is built; unlike the callbacks, it does not follow a
    // later change of the database.
    c.databaseOpen = db::Db().DB != nullptr;
    c.filter = filter;
    c.prompt = &main.Prompt();
    // Both lists are looked up at the time of the refresh, since either window may have been
    // loaded or unloaded since the filter window got its context.
    c.refreshLists = [&forms] {
      if (forms.IsFormLoaded("frmSoftTotalInst"))
        if (auto* w = dynamic_cast<frmSoftTotalInst*>(forms.Get("frmSoftTotalInst")))
          w->ListSoftware();
      if (forms.IsFormLoaded("frmReport2"))
        if (auto* w = dynamic_cast<frmReport2*>(forms.Get("frmReport2"))) w->ListSoftware();
    };
    return c;
  });

  // The licence list's menu: Delete removes the agreement the right click loaded.
  if (QAction* del = main.Menu("mnuLicenseListView(0)")) {
    // The connection belongs to the menu and not to a licence window, so the window is looked up
    // at each click. With main as the context object, Qt drops the connection when main is
    // destroyed.
    QObject::connect(del, &QAction::triggered, &main, [&forms] {
      if (!forms.IsFormLoaded("frmLicense")) return;
      if (auto* w = dynamic_cast<frmLicense*>(forms.Get("frmLicense"))) w->DeleteRecord();
    });
  }
}

}  // namespace manager
