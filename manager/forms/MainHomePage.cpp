/*
 * Connects the home page to the main window through an adapter that answers each request from the
 * window's own controls. Registration creates one adapter and hands it to the registry by
 * reference, so the page reaches the image lists, trees and menu without holding the window's type
 * itself.
 */
#include "manager/forms/MainHomePage.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTreeWidget>

#include "common/ui/QtKeyedViews.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmHomePage.h"
#include "manager/main/MainWindowRules.h"
#include "uicontrols/zvFormHolder.h"

namespace manager {
namespace {

class MainHomePageHost : public QObject, public HomePageHost {
 public:
  // Passing the window as QObject parent gives it ownership: the bare new in RegisterMainHomePage
  // is deleted with the window.
  explicit MainHomePageHost(MDIForm1& main) : QObject(&main), main_(main) {}
  const ui::ImageList* StatusImages() const override {
    return forms::ImageListOf(main_, "ilsStatus");
  }
  const ui::ImageList* UnitImages() const override { return forms::ImageListOf(main_, "ilsZV16"); }
  bool HolderBackColor(std::uint32_t* rgb) const override {
    zv::zvFormHolder* h = main_.FormHolder(1);
    if (h == nullptr) return false;
    // The translated colour holds red in its low byte, so the outer bytes swap: 0x336699 becomes
    // 0x996633. Without a holder, *rgb is left untouched.
    const std::uint32_t bgr = TranslateColor(h->BackColor());
    *rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return true;
  }
  bool SelectMenuNode(const std::string& key) override {
    QTreeWidgetItem* item = main_.MenuTree().Item(key);
    if (item == nullptr) return false;
    main_.MenuWidget().setCurrentItem(item);
    return true;
  }
  void tvwMenu2_MouseUp(int button, int shift, float x, float y) override {
    main_.tvwMenu2_MouseUp(button, shift, x, y);
  }
  void SelectUnitByDbID(std::int32_t id) override { trees::SelectUnitByDbID(main_, id); }
  void PopupEventMenu() override {
    if (QAction* a = main_.Menu("mnu(8)"); a && a->menu()) a->menu()->popup(QCursor::pos());
  }
  QWidget* MainWidget() override { return &main_; }

 private:
  MDIForm1& main_;
};

}  // namespace

void RegisterMainHomePage(ctlhost::FormRegistry& forms, MDIForm1& main) {
  RegisterHomePage(forms, *new MainHomePageHost(main));
}

}  // namespace manager
