#pragma once
// The menu controls of a form: named entries (a Name, an Index inside a control array, a
// Caption with "&" for the mnemonic and a tab before the shortcut text, Checked, Enabled,
// Visible) in the form's control order, each under a parent entry or on the bar. They build
// the form's menu bar; a change of a control after that shows in the built menu at once.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/menu/Menu.h"

namespace menu {

class FormMenus;

class MenuControl : public com::Dispatch {
 public:
  const std::string& Name() const { return name_; }
  // -1 when the control is no member of a control array.
  int Index() const { return index_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  MenuControl* Parent() const { return parent_; }
  // Name, or Name ":" Index for a member of a control array.
  std::string MenuKey() const;
  // The command the built menu sends for this control (its place in the form, from 1).
  UINT CommandId() const { return id_; }
  bool IsSeparator() const { return caption_ == "-"; }

  std::function<void()> Click;

  const com::DispatchTable& Table() const override;

 private:
  friend class FormMenus;
  void Changed(bool rebuild);
  FormMenus* owner_ = nullptr;
  MenuControl* parent_ = nullptr;
  std::string name_;
  int index_ = -1;
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  UINT id_ = 0;
};

class FormMenus {
 public:
  FormMenus() = default;
  ~FormMenus();
  FormMenus(const FormMenus&) = delete;
  FormMenus& operator=(const FormMenus&) = delete;

  // A new control at the end of the form's order, under parent (null: on the bar).
  MenuControl& Add(std::string name, std::string caption, MenuControl* parent = nullptr,
                   int index = -1);
  const std::vector<std::unique_ptr<MenuControl>>& Controls() const { return controls_; }
  // Null when none has that name and index.
  MenuControl* Find(std::string_view name, int index = -1) const;
  MenuControl* ByCommand(UINT id) const;
  std::vector<MenuControl*> Children(const MenuControl* parent) const;

  // A bar of the visible top-level controls; a control with children opens a pop-up of them,
  // "-" is a separator. The caller owns the menu.
  HMENU BuildBar() const;
  // Gives the window a newly built bar (the one built before is destroyed) and keeps it in
  // step with later changes of the controls.
  void Attach(HWND hwnd);
  HWND Window() const { return window_; }
  // Runs the control's Click; false for no such command.
  bool Command(UINT id) const;

 private:
  friend class MenuControl;
  void Fill(HMENU menu, const MenuControl* parent) const;
  void Update(const MenuControl& control);
  void Rebuild();
  std::vector<std::unique_ptr<MenuControl>> controls_;
  HWND window_ = 0;
  HMENU bar_ = 0;
};

// The menu controls of a form's window, for controls placed on the form; null when none.
void SetFormMenus(HWND hwnd, FormMenus* menus);
FormMenus* FormMenusOf(HWND hwnd);

}  // namespace menu
