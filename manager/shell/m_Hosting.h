#pragma once
// The views of the main window live in its two child-form holders: the toolbar and menu items
// follow the view that holder 1 takes in, both holders paint their themed background behind a
// child once they held one, and keep the child at their full inner size. A view whose form is
// not built yet is hosted as an empty placeholder of its name.

#include <string_view>

#include "platform/com/Value.h"

class QWidget;

namespace ctlhost {
class Form;
class FormRegistry;
}  // namespace ctlhost
namespace zv {
class zvFormHolder;
}

namespace manager {

// Which of the view-bound items are on: Delete (zvBmnu(1), mnuEdit(0)), Find (zvBmnu(2),
// mnuEdit(2)), Print (zvBmnu(3), mnuFile(4)); clearFindCheck also clears the Find button.
struct ViewItems {
  bool Delete = false;
  bool Find = false;
  bool Print = false;
  bool ClearFindCheck = false;
  bool operator==(const ViewItems&) const = default;
};
ViewItems ViewItemsFor(std::string_view formName);

// What the main window gives the hosting.
class HostWindow {
 public:
  virtual ~HostWindow() = default;
  virtual ctlhost::FormRegistry& Forms() = 0;
  // 1 the content area, 2 the side panel; null for any other number.
  virtual zv::zvFormHolder* FormHolder(int number) = 0;
  virtual void SetViewItems(const ViewItems& items) = 0;
};

// The holders' BeforeAttach, AfterAttach and Resize handlers.
void WireHolders(HostWindow& window);

// The loaded form of that name, made on first use; an empty placeholder when no form of that
// name is registered yet.
ctlhost::Form* ViewForm(ctlhost::FormRegistry& forms, std::string_view name);
bool IsPlaceholder(const ctlhost::Form& form);
// What a modal show or a member call of a placeholder answers.
com::Error NotRegistered(std::string_view name);

// Marks a form whose close only hides it: its modal show unloads it once it is closed.
void MarkUnloadWhenClosed(ctlhost::Form& form);

// Marks a form that closed itself in its load: its modal show unloads it and shows nothing.
void MarkLoadRefused(ctlhost::Form& form);

// Makes the form a dialog of owner (null: the program's main window, when one is shown):
// centred over it unless the form placed itself, only a close button, kept above it.
void MakeDialogOf(ctlhost::Form& form, QWidget* owner);

// Shows the form of that name modally, as a dialog of owner, and returns once it is hidden or
// unloaded; a form not registered (or a placeholder) answers NotRegistered and shows nothing.
com::Error ShowModalForm(ctlhost::FormRegistry& forms, std::string_view name,
                         QWidget* owner = nullptr);

// Hosts the view of that name in the holder; errors of the attach come back.
com::Error HostView(HostWindow& window, int holder, std::string_view name);

// At the end: holder 1, then holder 2, unload their children.
void DetachHolders(HostWindow& window);

}  // namespace manager
