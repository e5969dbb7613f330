/*
 * Holds the menu controls of a form and keeps the menu bar built from them in step. A setter
 * stores its value and calls Changed, which has the owner patch the one item (Update) or, when an
 * item appears, vanishes or changes kind, build the whole bar anew (Rebuild). Before Attach there
 * is no window and no bar, so changes are just stored. A command identifier from the menu leads
 * back through ByCommand to the control and its Click.
 */
#include "platform/menu/MenuControls.h"

#include <map>

namespace menu {

namespace {

// The pointers are not owned; the destructor of FormMenus takes its own entry out.
std::map<HWND, FormMenus*>& Registry() {
  static std::map<HWND, FormMenus*> registry;
  return registry;
}

constexpr const char* kSource = "Menu";

}  // namespace

std::string MenuControl::MenuKey() const {
  return index_ >= 0 ? name_ + ":" + std::to_string(index_) : name_;
}

void MenuControl::Changed(bool rebuild) {
  if (!owner_) return;
  if (rebuild)
    owner_->Rebuild();
  else
    owner_->Update(*this);
}

void MenuControl::SetCaption(const std::string& caption) {
  // Compared before caption_ is overwritten, since IsSeparator reads it. "File" to "Edit" patches
  // the item; "File" to "-" changes its kind and needs a rebuild.
  const bool kindChanged = (caption == "-") != IsSeparator();
  caption_ = caption;
  Changed(kindChanged);
}

void MenuControl::SetChecked(bool value) {
  checked_ = value;
  Changed(false);
}

void MenuControl::SetEnabled(bool value) {
  enabled_ = value;
  Changed(false);
}

void MenuControl::SetVisible(bool value) {
  const bool changed = value != visible_;
  visible_ = value;
  // A hidden control has no item that Update could patch, so showing or hiding it takes a rebuild.
  if (changed) Changed(true);
}

const com::DispatchTable& MenuControl::Table() const {
  using com::DispKind;
  using M = MenuControl;
  // Built once and shared by the controls; the lambdas get the control as an argument. The get and
  // let of a property share one number.
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    t.Add("Name", 1, DispKind::kGet, com::PropGet<M>([](M& m) { return m.Name(); }));
    t.Add("Index", 2, DispKind::kGet,
          com::PropGet<M>([](M& m) { return static_cast<std::int32_t>(m.Index()); }));
    t.Add("Caption", 3, DispKind::kGet, com::PropGet<M>([](M& m) { return m.Caption(); }));
    t.Add(
        "Caption", 3, DispKind::kLet,
        com::PropLet<M, std::string>([](M& m, const std::string& v) { m.SetCaption(v); }, kSource));
    t.Add("Checked", 4, DispKind::kGet, com::PropGet<M>([](M& m) { return m.Checked(); }));
    t.Add("Checked", 4, DispKind::kLet,
          com::PropLet<M, bool>([](M& m, bool v) { m.SetChecked(v); }, kSource));
    t.Add("Enabled", 5, DispKind::kGet, com::PropGet<M>([](M& m) { return m.Enabled(); }));
    t.Add("Enabled", 5, DispKind::kLet,
          com::PropLet<M, bool>([](M& m, bool v) { m.SetEnabled(v); }, kSource));
    t.Add("Visible", 6, DispKind::kGet, com::PropGet<M>([](M& m) { return m.Visible(); }));
    t.Add("Visible", 6, DispKind::kLet,
          com::PropLet<M, bool>([](M& m, bool v) { m.SetVisible(v); }, kSource));
    t.AddEvent("Click", 1);
    return t;
  }();
  return table;
}

FormMenus::~FormMenus() {
  if (window_) {
    // Another FormMenus may have been attached to the window since; its entry must stay.
    if (FormMenusOf(window_) == this) SetFormMenus(window_, nullptr);
    // Taken off the window first, so the redraw that SetMenu asks for happens before the handle
    // dies.
    if (GetMenu(window_) == bar_) SetMenu(window_, 0);
  }
  if (bar_) DestroyMenu(bar_);
}

MenuControl& FormMenus::Add(std::string name, std::string caption, MenuControl* parent, int index) {
  auto c = std::make_unique<MenuControl>();
  c->owner_ = this;
  c->parent_ = parent;
  c->name_ = std::move(name);
  c->index_ = index;
  c->caption_ = std::move(caption);
  // The first control gets 1, the third 3. ByCommand uses id - 1 as the index, so controls must
  // not be removed or reordered.
  c->id_ = static_cast<UINT>(controls_.size() + 1);
  controls_.push_back(std::move(c));
  // The control lives on the heap, so the reference stays valid when the vector grows.
  MenuControl& added = *controls_.back();
  if (bar_) Rebuild();
  return added;
}

MenuControl* FormMenus::Find(std::string_view name, int index) const {
  for (const auto& c : controls_)
    if (c->name_ == name && c->index_ == index) return c.get();
  return nullptr;
}

MenuControl* FormMenus::ByCommand(UINT id) const {
  return id >= 1 && id <= controls_.size() ? controls_[id - 1].get() : nullptr;
}

std::vector<MenuControl*> FormMenus::Children(const MenuControl* parent) const {
  std::vector<MenuControl*> out;
  for (const auto& c : controls_)
    if (c->parent_ == parent) out.push_back(c.get());
  return out;
}

void FormMenus::Fill(HMENU menu, const MenuControl* parent) const {
  for (MenuControl* c : Children(parent)) {
    // The recursion starts below this line, so a hidden control takes its whole subtree out of the
    // menu.
    if (!c->visible_) continue;
    MenuItemInfo info;
    info.fMask = kMiimFType | kMiimState | kMiimId | kMiimString | kMiimSubMenu;
    info.wID = c->id_;
    if (c->IsSeparator()) {
      info.fType = kMftSeparator;
    } else {
      info.text = c->caption_;
      info.fState = (c->checked_ ? kMfsChecked : 0) | (c->enabled_ ? 0 : kMfsGrayed);
      // Hidden children count too: they still make the control a submenu.
      if (!Children(c).empty()) {
        info.hSubMenu = CreatePopupMenu();
        Fill(info.hSubMenu, c);
      }
    }
    InsertMenuItem(menu, static_cast<UINT>(GetMenuItemCount(menu)), true, info);
  }
}

HMENU FormMenus::BuildBar() const {
  const HMENU bar = CreateMenu();
  Fill(bar, nullptr);
  return bar;
}

void FormMenus::Attach(HWND hwnd) {
  window_ = hwnd;
  SetFormMenus(hwnd, this);
  Rebuild();
}

// The order matters: the new bar takes the brush while the old one still exists, the window
// switches over, and then the old bar and its submenus are destroyed.
void FormMenus::Rebuild() {
  if (!window_) return;
  const HMENU old = bar_;
  bar_ = BuildBar();
  // The new bar keeps the old one's background.
  MenuInfo info;
  info.fMask = kMimBackground;
  if (old && GetMenuInfo(old, &info) && info.hbrBack) SetMenuInfo(bar_, info);
  SetMenu(window_, bar_);
  if (old) DestroyMenu(old);
}

void FormMenus::Update(const MenuControl& c) {
  if (!bar_) return;
  MenuItemInfo info;
  info.fMask = kMiimState;
  // Fails for a control that is hidden or lies under a hidden one, which has nothing to patch.
  if (!GetMenuItemInfo(bar_, c.id_, false, &info)) return;
  // Other state bits stay: an open bar item (0x80) that gets checked becomes 0x88.
  info.fState = (info.fState & ~(kMfsChecked | kMfsGrayed)) | (c.checked_ ? kMfsChecked : 0) |
                (c.enabled_ ? 0 : kMfsGrayed);
  // An owner-drawn item keeps its look; its own text lives with whoever drew it.
  MenuItemInfo type;
  type.fMask = kMiimFType;
  GetMenuItemInfo(bar_, c.id_, false, &type);
  if (!(type.fType & kMftOwnerDraw)) {
    info.fMask |= kMiimString;
    info.text = c.caption_;
  }
  SetMenuItemInfo(bar_, c.id_, false, info);
  DrawMenuBar(window_);
}

bool FormMenus::Command(UINT id) const {
  MenuControl* c = ByCommand(id);
  if (!c) return false;
  // Click may be unset, and the command still counts as handled. The enabled state is not looked
  // at here; the menu loop refuses grayed items before it executes one.
  if (c->Click) c->Click();
  return true;
}

void SetFormMenus(HWND hwnd, FormMenus* menus) {
  if (menus)
    Registry()[hwnd] = menus;
  else
    Registry().erase(hwnd);
}

FormMenus* FormMenusOf(HWND hwnd) {
  auto it = Registry().find(hwnd);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace menu
