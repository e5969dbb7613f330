/*
 * Registers a factory for each unit and group window, which fills a context with pointers into the
 * main window and callbacks to it. The unit list and the find pane are returned as they are; the
 * others are wrapped so that hiding them unloads them. Windows also meet through the registry: the
 * group picker is shown modally and its key read afterwards, and the unit picker works on the
 * member list of the loaded group editor. The factories keep raw pointers to the main window,
 * registry, image list and group key, so all of these must outlive them.
 */
#include "manager/forms/MainUnitWindows.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>

#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmAddToGroup.h"
#include "manager/forms/frmAddUnit.h"
#include "manager/forms/frmBrowseTreeview.h"
#include "manager/forms/frmDBTools.h"
#include "manager/forms/frmEditGroup.h"
#include "manager/forms/frmFind.h"
#include "manager/forms/frmListUnits.h"
#include "manager/main/MainWindowRules.h"
#include "manager/shell/m_Hosting.h"
#include "manager/trees/UnitTreeClicks.h"
#include "uicontrols/zvFormHolder.h"

namespace manager {
namespace {

QColor HolderBackColor(MDIForm1& main) {
  return main.HolderColor();
}

// A modal window is loaded afresh for each showing: once hidden it unloads, after the caller
// that showed it has read what it needs.
template <class W>
W* UnloadOnHide(W* form) {
  // A child of the form, so it is deleted with it. It adds no signals or slots and therefore needs
  // no Q_OBJECT, which a local class could not have.
  struct Watch : QObject {
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Hide) {
        // The Hide event arrives while the form's own hide call is still running, so Unload is
        // queued and not called here. The QPointer turns null if the form is destroyed before the
        // queued call runs. The cast relies on the filter being installed on forms only.
        QPointer<ctlhost::Form> f(static_cast<ctlhost::Form*>(watched));
        QMetaObject::invokeMethod(
            this,
            [f] {
              if (f) f->Unload();
            },
            Qt::QueuedConnection);
      }
      return false;
    }
  };
  form->installEventFilter(new Watch(form));
  return form;
}

void ShowUnitMenu(MDIForm1& main, const std::string& tag) {
  main.PopupUnitMenu(tag);
}

std::string PickGroup(ctlhost::FormRegistry& forms) {
  (void)ShowModalForm(forms, "frmBrowseTreeview");  // not shown, no group is picked
  // The key comes from a free function and not through a window pointer, because the picker
  // unloads itself once hidden.
  return BrowseTreeviewSelectedKey();
}

}  // namespace

void RegisterMainUnitWindows(ctlhost::FormRegistry& forms, MDIForm1& main,
                             std::string* editGroupKey) {
  MDIForm1* m = &main;
  ctlhost::FormRegistry* registry = &forms;
  // Resolved once and copied into the factories, so every window made later shares this one image
  // list.
  const ui::ImageList* images = forms::ImageListOf(main, "ilsZV16");

  forms.Register("frmListUnits", [m, images] {
    ListUnitsContext c;
    c.images = images;
    c.holderBackColor = HolderBackColor(*m);
    c.showUnitMenu = [m](const std::string& tag) { ShowUnitMenu(*m, tag); };
    c.selectUnit = [m](std::int32_t id) { trees::SelectUnitByDbID(*m, id); };
    c.selectedNodeKey = [m] { return m->SelectedMenuKey(); };
    return new frmListUnits(c);
  });
  forms.Register("frmBrowseTreeview",
                 [images] { return UnloadOnHide(new frmBrowseTreeview(images)); });
  forms.Register("frmDBTools", [m, images, registry]() -> ctlhost::Form* {
    // A refusal yields a null form, so whoever asks the registry for this window must be ready for
    // null. The explicit return type is there because the two returns differ in type.
    if (!DBToolsCanOpen(m->Prompt())) return nullptr;
    DBToolsContext c;
    c.prompt = &m->Prompt();
    c.images = images;
    c.cache = &m->SWCache();
    c.views = m;
    c.pickGroup = [registry] { return PickGroup(*registry); };
    c.showListMenu = [m] {
      if (QAction* a = m->Menu("mnu(13)"); a && a->menu()) a->menu()->popup(QCursor::pos());
    };
    c.loadTreeView = [m] { m->LoadTreeView(); };
    return UnloadOnHide(new frmDBTools(c));
  });
  forms.Register("frmAddToGroup", [images, registry] {
    // Points into the open group editor, so the editor must be loaded before the picker is made
    // and must outlive it. Without a loaded editor the picker gets null.
    ui::KeyedList* members = nullptr;
    if (registry->IsFormLoaded("frmEditGroup"))
      if (auto* editor = dynamic_cast<frmEditGroup*>(registry->Get("frmEditGroup")))
        members = &editor->Members();
    return UnloadOnHide(new frmAddToGroup(images, members));
  });
  forms.Register("frmEditGroup", [m, images, registry, editGroupKey] {
    EditGroupContext c;
    c.prompt = &m->Prompt();
    c.images = images;
    c.cache = &m->SWCache();
    c.tree = &m->UnitTree();
    // The pointer is handed on and not the text, so a key the dispatcher sets after registration
    // still reaches the editor.
    c.editGroupKey = editGroupKey;
    c.pickUnits = [registry](frmEditGroup& editor) {
      // Over the editor, not the main window beside it; not shown, no unit is added.
      (void)ShowModalForm(*registry, "frmAddToGroup", &editor);
    };
    return UnloadOnHide(new frmEditGroup(c));
  });
  forms.Register("frmAddUnit", [m] {
    AddUnitContext c;
    c.prompt = &m->Prompt();
    c.inputBox = [m](const std::string& prompt, const std::string& title,
                     const std::string& value) -> std::optional<std::string> {
      bool ok = false;
      const QString answer =
          QInputDialog::getText(m, QString::fromStdString(title), QString::fromStdString(prompt),
                                QLineEdit::Normal, QString::fromStdString(value), &ok);
      // Cancel gives nullopt, which keeps it apart from OK on an empty box, which gives an empty
      // string.
      if (!ok) return std::nullopt;
      return answer.toStdString();
    };
    c.loadTreeView = [m] { m->LoadTreeView(); };
    c.showUnitAgain = [m](std::int32_t id) {
      // Shows the unit again only where the hardware window is already loaded; a change to a unit
      // does not open that window.
      if (m->IsFormLoaded(std::string_view("frmHardware"))) m->ShowUnitHardware(id, true, true);
    };
    return UnloadOnHide(new frmAddUnit(c));
  });
  forms.Register("frmFind", [m, images] {
    FindContext c;
    c.images = images;
    c.holderBackColor = HolderBackColor(*m);
    c.selectUnit = [m](std::int32_t id) { trees::SelectUnitByDbID(*m, id); };
    c.showUnitMenu = [m](const std::string& key) { ShowUnitMenu(*m, key); };
    c.closePane = [m] {
      // Drawing is locked so that hiding the pane and the new layout appear as one change. A
      // return added between the two lock calls would leave the main window frozen.
      m->LockMainWindowUpdate(true);
      m->SetHolderVisible(commands::Holder::kSide, false);
      m->LayoutMainWindow();
      // The button is found by its caption, so string 1407 must match the text on the toolbar.
      const int find = m->ToolbarIndexByCaption(strings::LoadResString(strings::kManager, 1407));
      m->SetToolbarChecked(find, false);
      m->LockMainWindowUpdate(false);
    };
    return new frmFind(c);
  });

  // The stale-unit list's menu hands the clicked caption to the window.
  for (int i = 0; i <= 6; ++i) {
    QAction* item = main.Menu("mnuDBMainListView(" + std::to_string(i) + ")");
    if (item == nullptr) continue;
    // The window is looked up and the caption read at the click, so the connection survives the
    // window being unloaded and passes on the caption the item has at that moment.
    QObject::connect(item, &QAction::triggered, &main, [registry, item] {
      if (!registry->IsFormLoaded("frmDBTools")) return;
      if (auto* w = dynamic_cast<frmDBTools*>(registry->Get("frmDBTools")))
        w->MenuExec(item->text().toStdString());
    });
  }
}

}  // namespace manager
