#include "manager/shell/m_Hosting.h"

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

com::Error ShowModalForm(ctlhost::FormRegistry& forms, std::string_view name) {
  ctlhost::Form* form = forms.Get(name);
  if (form == nullptr || IsPlaceholder(*form)) return NotRegistered(name);
  QPointer<ctlhost::Form> guarded(form);
  form->setWindowModality(Qt::ApplicationModal);
  form->Show();
  // Runs until the form is hidden or gone; the event filter sees the hide.
  QEventLoop loop;
  HideWatch watch(&loop);
  form->installEventFilter(&watch);
  QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (guarded && guarded->isVisible()) loop.exec();
  if (guarded) guarded->removeEventFilter(&watch);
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
