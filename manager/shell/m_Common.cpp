/*
 * Gathers independent helpers for windows, version names, text checks and form controls; several
 * only forward to the shared text and form libraries. The control functions belong together:
 * SetFormControlList stores a form's ordered list as a dynamic property, FormControlList reads it
 * or falls back to the child objects, and FormControls keeps just the widgets.
 */
#include "manager/shell/m_Common.h"

#include <QVariant>

#include <stdexcept>

#include "common/strings/StringTables.h"
#include "common/text/TextChecks.h"
#include "platform/ctlhost/Form.h"
#include "platform/winmsg/WinMsg.h"
#include "uicontrols/zvButton.h"

namespace manager {

void SetTopMost(QWidget& window, bool on) {
  const bool wasOn = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  // A visible window already in the wanted state is left untouched; a hidden one with the right
  // flag is merely shown.
  if (wasOn != on || window.isHidden()) {
    // A change of flags hides the window; keep its place and show it without activating it.
    const QRect geometry = window.geometry();
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (wasOn != on) {
      window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
      window.setGeometry(geometry);
    }
    window.show();
  }
}

std::string WindowsPlatformName(std::uint32_t platformId) {
  switch (platformId) {
    case kVerPlatformWin32s:
      return "Windows 32s";
    case kVerPlatformWindows:
      return "Windows 95";
    case kVerPlatformWin32Nt:
      return "Windows NT";
    default:
      return "";
  }
}

std::string WindowsPlatformName() {
  const winmsg::OsVersion version = winmsg::GetVersionEx();
  // A failed call leaves the record's identifier 0.
  return WindowsPlatformName(version.ok ? static_cast<std::uint32_t>(version.platformId) : 0);
}

std::string CollapseSpaces(std::string& text) {
  return text::CollapseSpaces(text);
}

bool IsValidIPv4(std::string& text) {
  return text::IsValidIPv4(text);
}

bool IsFormLoaded(const ctlhost::FormRegistry& forms, std::string_view name) {
  return forms.IsFormLoaded(name);
}

// The first button with the caption decides, even if later ones match too. Since 0 also stands for
// "not found", a caller cannot tell that from a button whose Index is 0.
std::int16_t ButtonIndexByCaption(const std::vector<QWidget*>& controls,
                                  const std::string& caption) {
  for (QWidget* control : controls) {
    auto* button = dynamic_cast<zv::zvButton*>(control);
    if (button == nullptr || button->Caption() != caption) continue;
    const QVariant index = button->property("Index");
    if (!index.isValid()) throw std::runtime_error("Object not an array");
    return static_cast<std::int16_t>(index.toInt());
  }
  return 0;
}

// Menus, timers and other objects that are not widgets fall out at the cast; the order of the rest
// is kept.
std::vector<QWidget*> FormControls(QWidget& form) {
  std::vector<QWidget*> out;
  for (QObject* o : FormControlList(form))
    if (auto* w = qobject_cast<QWidget*>(o)) out.push_back(w);
  return out;
}

namespace {
constexpr const char* kControlsProperty = "lt_controls";
}

std::vector<QObject*> FormControlList(const QWidget& form) {
  // A valid property, even one holding an empty list, takes precedence over the child search.
  const QVariant v = form.property(kControlsProperty);
  if (v.isValid()) {
    std::vector<QObject*> out;
    for (QObject* o : v.value<QObjectList>())
      if (o != nullptr) out.push_back(o);
    return out;
  }
  // The search is recursive, so controls nested in containers are included.
  const QList<QObject*> all = form.findChildren<QObject*>();
  return {all.begin(), all.end()};
}

void SetFormControlList(QWidget& form, const std::vector<QObject*>& controls) {
  QObjectList list;
  for (QObject* o : controls) list.append(o);
  // Setting the property again replaces the earlier list as a whole.
  form.setProperty(kControlsProperty, QVariant::fromValue(list));
}

std::int16_t BoolToCheck(bool flag) {
  return flag ? 1 : 0;
}

text::Locale ManagerLocale() {
  // The locale code comes from the string table itself, so dates and numbers formatted with it
  // follow the language of the loaded strings.
  return text::LocaleFromCode(strings::LoadResString(strings::kManager, 100));
}

}  // namespace manager
