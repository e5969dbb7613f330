/*
 * Fills the two child-form holders of the main window and runs other forms as modal dialogs.
 * WireHolders installs the holder callbacks, so it has to run before HostView if an attach is to
 * update the view items and the themed background. HostView looks a form up by name and puts a
 * placeholder in for an unknown one, while ShowModalForm turns placeholders away. Dynamic
 * properties on the form carry the marks from one call to another.
 */
#include "manager/shell/m_Hosting.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <string>

#include "platform/ctlhost/Form.h"
#include "uicontrols/zvFormHolder.h"

namespace manager {

namespace {

constexpr const char* kPlaceholderProperty = "lt_placeholder";

void FitChild(zv::zvFormHolder* holder) {
  ctlhost::Form* child = holder->ChildForm();
  if (child == nullptr) return;  // an empty holder is left alone
  child->MoveTwips(0, 0, holder->WidthTwips(), holder->HeightTwips());
}

class HideWatch : public QObject {
 public:
  explicit HideWatch(QEventLoop* loop) : loop_(loop) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) loop_->quit();
    return false;
  }

 private:
  QEventLoop* loop_;
};

}  // namespace

// The values stand in the order Delete, Find, Print, ClearFindCheck: frmHardware turns the first
// three on, and a name not listed here gets Find alone.
ViewItems ViewItemsFor(std::string_view formName) {
  if (formName == "frmHomePage") return {false, false, false, true};
  if (formName == "frmHardware") return {true, true, true, false};
  if (formName == "frmSoftTotal" || formName == "frmSoftTotalInst")
    return {false, true, true, false};
  return {false, true, false, false};
}

void WireHolders(HostWindow& window) {
  zv::zvFormHolder* one = window.FormHolder(1);
  zv::zvFormHolder* two = window.FormHolder(2);
  if (one) {
    // The callback keeps a reference to window, so window must outlive any attach the holder
    // makes.
    one->BeforeAttach = [&window](ctlhost::Form*& form) {
      if (form) window.SetViewItems(ViewItemsFor(form->Name()));
    };
  }
  for (zv::zvFormHolder* holder : {one, two}) {
    if (holder == nullptr) continue;
    holder->AfterAttach = [holder](ctlhost::Form*&) { holder->SetThemeBackgroundChild(true); };
    holder->Resize = [holder] { FitChild(holder); };
  }
}

ctlhost::Form* ViewForm(ctlhost::FormRegistry& forms, std::string_view name) {
  if (ctlhost::Form* form = forms.Get(name)) return form;
  auto* placeholder = new ctlhost::Form(std::string(name));
  placeholder->setProperty(kPlaceholderProperty, true);
  forms.Adopt(placeholder);
  return placeholder;
}

bool IsPlaceholder(const ctlhost::Form& form) {
  return form.property(kPlaceholderProperty).toBool();
}

com::Error NotRegistered(std::string_view name) {
  return {429, std::string(name), "The form " + std::string(name) + " is not registered"};
}

void MarkUnloadWhenClosed(ctlhost::Form& form) {
  form.setProperty("lt_unload_when_closed", true);
}

void MarkLoadRefused(ctlhost::Form& form) {
  form.setProperty("lt_load_refused", true);
}

void MakeDialogOf(ctlhost::Form& form, QWidget* owner) {
  if (owner == nullptr) {
    // The program's main window, when it has one.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &form && w->objectName() == "MDIForm1" && w->isVisible()) owner = w;
  }
  // A form that already has this owner keeps its place and flags, so showing it again does not
  // centre it anew.
  if (owner == nullptr || form.parentWidget() == owner) return;
  // Placement is read before setParent, which can change the position of the window.
  const bool placed = form.testAttribute(Qt::WA_Moved);
  const QPoint at = form.pos();
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  // setParent replaces the whole set of window flags, so staying on top has to be carried over by
  // hand.
  if (form.windowFlags() & Qt::WindowStaysOnTopHint) flags |= Qt::WindowStaysOnTopHint;
  form.setParent(owner, flags);
  if (placed) {
    form.move(at);
  } else {
    // Centred over its owner.
    const QRect o = owner->frameGeometry();
    form.move(o.center() - QPoint(form.width() / 2, form.height() / 2));
  }
}

com::Error ShowModalForm(ctlhost::FormRegistry& forms, std::string_view name, QWidget* owner) {
  ctlhost::Form* form = forms.Get(name);
  if (form == nullptr || IsPlaceholder(*form)) return NotRegistered(name);
  // Tested after Get, since loading the form is what can set this mark. The refusal comes back as
  // an empty error, not as a failure.
  if (form->property("lt_load_refused").toBool()) {
    form->Unload();
    return {};
  }
  MakeDialogOf(*form, owner);
  // The form can be destroyed during Show or inside the loop; the pointer then turns null and the
  // later steps are skipped.
  QPointer<ctlhost::Form> guarded(form);
  form->setWindowModality(Qt::ApplicationModal);
  form->Show();
  // Runs until the form is hidden or gone; the event filter sees the hide.
  QEventLoop loop;
  HideWatch watch(&loop);
  form->installEventFilter(&watch);
  QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  // Show may return with the form already hidden or destroyed. A quit sent before exec has no
  // effect, so entering the loop then would wait for a hide that has already happened.
  if (guarded && guarded->isVisible()) loop.exec();
  if (guarded) guarded->removeEventFilter(&watch);
  // A window whose close only hides it goes now, so that its next show loads it afresh.
  if (guarded && !guarded->isVisible() && guarded->property("lt_unload_when_closed").toBool())
    guarded->Unload();
  return {};
}

com::Error HostView(HostWindow& window, int holder, std::string_view name) {
  zv::zvFormHolder* h = window.FormHolder(holder);
  if (h == nullptr) return {com::kErrObjectNotSet, std::string(name), "No such holder"};
  ctlhost::Form* form = ViewForm(window.Forms(), name);
  return h->Attach(form);
}

void DetachHolders(HostWindow& window) {
  for (int n : {1, 2})
    if (zv::zvFormHolder* h = window.FormHolder(n)) h->Detach();
}

}  // namespace manager
