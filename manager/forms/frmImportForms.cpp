/*
 * Makes the import windows for the form registry, running Load on each as it is created, and
 * places them and shows them modally. A Load that returns false marks its window as refused.
 */
#include "manager/forms/frmImportForms.h"

#include <type_traits>

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "manager/forms/frmDBImport.h"
#include "manager/forms/frmImport.h"
#include "manager/forms/frmImportRules.h"
#include "manager/shell/m_Hosting.h"
#include "platform/ctlhost/Form.h"

namespace manager {

namespace {

// Form_Load runs when the window is first asked for; one that closed itself in its load is
// marked, and its modal show unloads it instead.
template <class W>
ctlhost::Form* Loaded(W* window) {
  MarkUnloadWhenClosed(*window);
  // Chosen at compile time, as frmImportRules::Load returns nothing and frmImport::Load a bool.
  if constexpr (std::is_void_v<decltype(window->Load())>) {
    window->Load();
  } else if (!window->Load()) {
    MarkLoadRefused(*window);
  }
  return window;
}

}  // namespace

void RegisterImportForms(ctlhost::FormRegistry& forms, const ImportFormsContext& context) {
  // The context is copied into each entry, so the caller's own may go away.
  forms.Register("frmImport", [context] { return Loaded(new frmImport(context)); });
  forms.Register("frmImportRules", [context] { return Loaded(new frmImportRules(context)); });
  forms.Register("frmDBImport", [context] { return Loaded(new frmDBImport(context)); });
}

void PlaceImportWindow(ctlhost::Form& form) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // A window 308 high on a screen 1080 high gets 540 - 205.33, cut to 334.
  form.move((area.width() - form.width()) / 2,
            static_cast<int>(area.height() / 2 - form.height() / 1.5));
}

void ShowImportWindowModal(ctlhost::Form& form) {
  // Turns null if the form is deleted while events run, which ends the loop and skips Unload.
  QPointer<ctlhost::Form> alive(&form);
  form.setWindowModality(Qt::ApplicationModal);
  form.show();
  QEventLoop loop;
  while (alive && alive->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (alive) alive->Unload();
}

}  // namespace manager
