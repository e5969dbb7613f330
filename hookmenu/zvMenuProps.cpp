// The menu control's properties, icon table, persistence and late-bound members.
#include <algorithm>
#include <cctype>

#include "hookmenu/cMemDC.h"
#include "hookmenu/zvMenuControl.h"

namespace zv {

using com::DispArgs;
using com::DispKind;
using com::Error;
using com::Value;

namespace {

constexpr const char* kSource = "zvMenuControl";

// Compares without regard to case. The size test must come first, since std::equal reads as many
// characters from b as a has. The casts are needed because tolower is undefined for negative char
// values.
bool SameKey(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Used for new controls and as the default for both reading and writing the font, so the three
// can't drift apart.
const ctlhost::StdFont& DefaultFont() {
  static const ctlhost::StdFont font{"Tahoma", 8};
  return font;
}

// The User colours by name, in the order they are saved.
struct UserField {
  const char* name;
  std::uint32_t zvMenuControl::UserColours::*colour;
  bool zvMenuControl::UserColours::*flag;
};
using U = zvMenuControl::UserColours;
const std::vector<UserField>& UserFields() {
  static const std::vector<UserField> fields = {
      {"UserSelectedMenuBackColour", &U::selectedMenuBack, nullptr},
      {"UserSelectedMenuBorderColour", &U::selectedMenuBorder, nullptr},
      {"UserTopMenuBackColour", &U::topMenuBack, nullptr},
      {"UserTopMenuSelectedColour", &U::topMenuSelected, nullptr},
      {"UserTopMenuHotColour", &U::topMenuHot, nullptr},
      {"UserTopMenuHotBorderColour", &U::topMenuHotBorder, nullptr},
      {"UserMenuBorderColour", &U::menuBorder, nullptr},
      {"UserCheckBackColour", &U::checkBack, nullptr},
      {"UserCheckBorderColour", &U::checkBorder, nullptr},
      {"UserGradientOne", &U::gradientOne, nullptr},
      {"UserGradientTwo", &U::gradientTwo, nullptr},
      {"UserUseGradient", nullptr, &U::useGradient},
      {"UserUseTopMenuGradient", nullptr, &U::useTopMenuGradient},
      {"UserSelectedItemForeColour", &U::selectedItemFore, nullptr},
      {"UserSideBarColour", &U::sideBar, nullptr},
  };
  return fields;
}

// Ignores case and returns null for an unknown name. The pointer stays good, as the table is
// static and constant.
const UserField* FindUserField(const std::string& name) {
  for (const UserField& f : UserFields())
    if (SameKey(f.name, name)) return &f;
  return nullptr;
}

}  // namespace

zvMenuControl::zvMenuControl() : fontObject_(std::make_unique<FontObject>(font_)) {}

zvMenuControl::~zvMenuControl() = default;

// Tells the host that a property changed, if a callback is set. Several setters pass an empty
// name, so a listener can't rely on getting one.
void zvMenuControl::Notify(const std::string& name) const {
  if (propertyChanged) propertyChanged(name);
}

void zvMenuControl::RedrawBar() const {
  menu::DrawMenuBar(frameWindow_ ? frameWindow_ : form_);
}

void zvMenuControl::SetAutoColumn(int value) {
  // Narrows to 16 bits, the width in which the property is saved and exposed, so 40000 would be
  // kept as -25536.
  autoColumn_ = static_cast<std::int16_t>(value);
  Notify("");
}

void zvMenuControl::SetBitmapSize(int value) {
  bitmapSize_ = value;
  // The metrics are worked out again before the notification, so a listener already sees sizes
  // that match the new bitmap size.
  pvInitMetrics();
  Notify("");
}

void zvMenuControl::SetUseSystemFont(bool value) {
  useSystemFont_ = value;
  pvInitMetrics();
  Notify("");
}

// Copies the fields one at a time into the control's own font object. Passing font_ itself skips
// the copy but still rebuilds the metrics and notifies.
void zvMenuControl::SetFont(const ctlhost::StdFont& font) {
  if (&font != &font_) {
    // One rebuild for the whole copy, not one per field.
    copyingFont_ = true;
    font_.SetBold(font.Bold());
    font_.SetCharset(font.Charset());
    font_.SetItalic(font.Italic());
    font_.SetName(font.Name());
    font_.SetSize(font.Size());
    font_.SetStrikethrough(font.Strikethrough());
    font_.SetUnderline(font.Underline());
    font_.SetWeight(font.Weight());
    copyingFont_ = false;
  }
  pvInitMetrics();
  Notify("");
}

void zvMenuControl::SetDisplayShadow(bool value) {
  displayShadow_ = value;
  Notify("DisplayShadow");
}

void zvMenuControl::SetDrawStyle(int value) {
  drawStyle_ = value;
  Notify("DrawStyle");
  // Unlike the other style setters, this one asks for the menu bar to be redrawn.
  RedrawBar();
}

void zvMenuControl::SetMenuDrawStyle(int value) {
  menuDrawStyle_ = value;
  Notify("MenuDrawStyle");
}

void zvMenuControl::SetRightToLeft(bool value) {
  rightToLeft_ = value;
  Notify("RightToLeft");
}

void zvMenuControl::SetSelectDisabled(bool value) {
  selectDisabled_ = value;
  Notify("");
}

// Returns false, with the old value kept and no notification, when the name is unknown or the
// value can't be converted. The late-bound setters turn that into a type mismatch error.
bool zvMenuControl::SetUserProperty(const std::string& name, const Value& value) {
  const UserField* f = FindUserField(name);
  if (!f) return false;
  long e = 0;
  if (f->flag) {
    const bool v = value.ToBool(&e);
    if (e) return false;
    user_.*(f->flag) = v;
  } else {
    const std::int32_t v = value.ToLong(&e);
    if (e) return false;
    // Colours pass through Value as signed 32-bit numbers, and the cast keeps the bits:
    // -2147483643 is stored as 0x80000005. UserProperty makes the opposite cast.
    user_.*(f->colour) = static_cast<std::uint32_t>(v);
  }
  // Reports the name as the table spells it, whatever case the caller used.
  Notify(f->name);
  return true;
}

// An unknown name gives an empty Value, not an error.
Value zvMenuControl::UserProperty(const std::string& name) const {
  const UserField* f = FindUserField(name);
  if (!f) return {};
  if (f->flag) return Value(user_.*(f->flag));
  return Value(static_cast<std::int32_t>(user_.*(f->colour)));
}

// Sets the fifteen User values in one go, with a single redraw and no change notification. The
// arguments go by position and in a different order from UserFields, and most share one type, so a
// swapped pair would compile without complaint.
Value zvMenuControl::SetCustomAttributes(std::uint32_t topMenuBack, std::uint32_t topMenuSelected,
                                         std::uint32_t expandedMenuSelectedBack,
                                         std::uint32_t topMenuHot, std::uint32_t selectedItemBorder,
                                         std::uint32_t menuBorder, std::uint32_t sideBar,
                                         std::uint32_t checkBox, std::uint32_t checkBorder,
                                         std::uint32_t gradientOne, std::uint32_t gradientTwo,
                                         std::uint32_t topMenuHotBorder, std::uint32_t selectedFore,
                                         bool useGradient, bool useHeaderGradient) {
  user_.topMenuBack = topMenuBack;
  user_.topMenuSelected = topMenuSelected;
  user_.selectedMenuBack = expandedMenuSelectedBack;
  user_.topMenuHot = topMenuHot;
  user_.selectedMenuBorder = selectedItemBorder;
  user_.menuBorder = menuBorder;
  user_.sideBar = sideBar;
  user_.checkBack = checkBox;
  user_.checkBorder = checkBorder;
  user_.gradientOne = gradientOne;
  user_.gradientTwo = gradientTwo;
  user_.topMenuHotBorder = topMenuHotBorder;
  user_.selectedItemFore = selectedFore;
  user_.useGradient = useGradient;
  user_.useTopMenuGradient = useHeaderGradient;
  RedrawBar();
  return {};
}

// Replaces the icon for a key: old entries with the same key, in whatever case, are removed before
// the new one is added, so no duplicate stays. A null picture just removes. The key is matched
// against a control's MenuKey in pvFindIcon, not against its caption.
void zvMenuControl::SetBitmapByCaption(const std::string& controlKey, ctlhost::Picture picture,
                                       std::int64_t maskColor) {
  const std::string key = "#" + controlKey;
  icons_.erase(std::remove_if(icons_.begin(), icons_.end(),
                              [&](const IconEntry& e) { return SameKey(e.key, key); }),
               icons_.end());
  if (picture) icons_.push_back({std::move(picture), maskColor, key});
  Notify("");
}

void zvMenuControl::SetBitmap(const menu::MenuControl& control, ctlhost::Picture picture,
                              std::int64_t maskColor) {
  SetBitmapByCaption(control.MenuKey(), std::move(picture), maskColor);
}

// Takes over the whole table as it is. The keys must already carry the leading "#", or pvFindIcon
// won't match them.
void zvMenuControl::SetBitmapCollection(std::vector<IconEntry> icons) {
  icons_ = std::move(icons);
  Notify("");
}

// The pointers are borrowed from the form's menus and must not be deleted or kept beyond them. A
// form without menus gives an empty list.
std::vector<menu::MenuControl*> zvMenuControl::GetMenuControls() const {
  std::vector<menu::MenuControl*> out;
  if (const menu::FormMenus* menus = menu::FormMenusOf(form_))
    for (const auto& c : menus->Controls()) out.push_back(c.get());
  return out;
}

// Goes from item text to icon in two steps: the text finds a menu control by caption, then "#" and
// that control's MenuKey find the icon. The shortcut after the tab is dropped on both sides, so
// "&Open\tCtrl+O" is looked up as "&Open". Case and ampersands count in this comparison.
const zvMenuControl::IconEntry* zvMenuControl::pvFindIcon(const std::string& text) const {
  const std::string wanted = text.substr(0, text.find('\t'));
  for (const menu::MenuControl* c : GetMenuControls()) {
    const std::string caption = c->Caption().substr(0, c->Caption().find('\t'));
    if (caption != wanted) continue;
    const std::string key = "#" + c->MenuKey();
    for (const IconEntry& e : icons_)
      if (SameKey(e.key, key)) return &e;
    // The first control with the caption decides. If it has no icon, later controls with the same
    // caption are not tried.
    return nullptr;
  }
  return nullptr;
}

// Drops the shortcut text and one leading ampersand, then turns each double ampersand into a
// single one: "&Save && Exit\tF4" becomes "Save & Exit". A single ampersand further in stays, so
// "E&xit" is unchanged.
std::string zvMenuControl::EventCaption(const std::string& text) {
  std::string s = text.substr(0, text.find('\t'));
  if (!s.empty() && s[0] == '&') s.erase(0, 1);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') ++i;
  }
  return out;
}

// Persistence.

namespace {

// An icon as the text of a bag of its own holding "c" (colours) and "m" (mask).
std::string WriteIconBag(const ctlhost::Picture& icon) {
  const gdi::HICON handle = cMemDC::PictureIcon(*icon);
  gdi::IconInfo info;
  // An empty text stands for failure, and ReadProperties then ends up with an entry without a
  // picture unless the text parses as a bag.
  if (!handle || !gdi::GetIconInfo(handle, &info)) return {};
  gdi::DestroyIcon(handle);
  ctlhost::PropertyBag bag;
  bag.WritePicture("c", cMemDC::BitmapToPicture(info.color, 0));
  bag.WritePicture("m", cMemDC::BitmapToPicture(info.mask, 0));
  return bag.ToJson();
}

// The reverse of WriteIconBag. Returns null if the text doesn't parse or if either half is
// missing, since an icon needs both bitmaps.
ctlhost::Picture ReadIconBag(const std::string& text) {
  ctlhost::PropertyBag bag;
  if (!bag.FromJson(text)) return nullptr;
  const ctlhost::Picture colour = bag.ReadPicture("c");
  const ctlhost::Picture mask = bag.ReadPicture("m");
  if (!colour || !mask) return nullptr;
  const gdi::HBITMAP m = gdi::CreateMonoBitmap(mask->PixelWidth(), mask->PixelHeight());
  if (QImage* mi = gdi::BitmapImage(m)) *mi = mask->Image().convertToFormat(QImage::Format_RGB32);
  gdi::IconInfo info;
  info.fIcon = true;
  // The colour bitmap is borrowed from its picture and must not be deleted here. The mask bitmap
  // was created above and is deleted once the icon has been made from it.
  info.color = colour->Handle();
  info.mask = m;
  const gdi::HICON icon = gdi::CreateIconIndirect(info);
  gdi::DeleteObject(m);
  ctlhost::Picture picture = cMemDC::IconToPicture(icon);
  if (icon) gdi::DestroyIcon(icon);
  return picture;
}

}  // namespace

// Sets up a control that has no saved state. Bitmap size and font are set before Init attaches the
// container, the same order ReadProperties uses.
void zvMenuControl::InitProperties(winmsg::HWND container) {
  SetSelectDisabled(true);
  SetBitmapSize(16);
  SetUseSystemFont(true);
  SetFont(DefaultFont());
  Init(container);
  SetDrawStyle(MS_Default);
  SetDisplayShadow(true);
  SetMenuDrawStyle(DS_NORMAL);
  user_ = UserColours{};
  SetRightToLeft(false);
}

// Loads the saved state under two rules. Up to Init, a value that can't be converted is skipped
// and the member keeps what it had. From the User colours on, the first bad value ends the load
// with an error, and what was read before it stays. Most members are set directly, without
// notifications.
Error zvMenuControl::ReadProperties(const ctlhost::PropertyBag& bag, winmsg::HWND container) {
  long e = 0;
  auto readBool = [&](const char* key, bool def, bool* out) {
    // The code is shared by all the reads and is cleared before each, so that an earlier skipped
    // failure isn't taken for a new one.
    e = 0;
    const bool v = bag.ReadProperty(key, Value(def)).ToBool(&e);
    if (!e) *out = v;
    return !e;
  };
  auto readLong = [&](const char* key, std::int32_t def, std::int32_t* out) {
    e = 0;
    const std::int32_t v = bag.ReadProperty(key, Value(def)).ToLong(&e);
    if (!e) *out = v;
    return !e;
  };
  bool b = true;
  std::int32_t n = 0;
  if (readBool("SelectDisabled", true, &b)) selectDisabled_ = b;
  if (readLong("BitmapSize", 16, &n)) bitmapSize_ = n;
  // Cleared before the count is read, so a bad or zero count leaves an empty table and not the
  // former icons.
  icons_.clear();
  if (readLong("BmpCount", 0, &n)) {
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::string num = std::to_string(i);
      IconEntry entry;
      entry.picture = bag.ReadPicture("Bmp:" + num);
      if (!entry.picture) {
        const Value v = bag.ReadProperty("Bmp:" + num);
        // Icons are saved as the text of a bag of their own, other pictures directly. The direct
        // form is tried first and this is the fallback.
        if (!v.IsEmpty()) entry.picture = ReadIconBag(v.ToString());
      }
      e = 0;
      entry.mask = bag.ReadProperty("Mask:" + num, Value(0)).ToLong(&e);
      if (e) entry.mask = 0;
      // An entry saved without a key gets its number as one, so the third becomes "#3".
      // WriteProperties uses the same default.
      entry.key = bag.ReadProperty("Key:" + num, Value("#" + num)).ToString();
      icons_.push_back(std::move(entry));
    }
  }
  if (readBool("UseSystemFont", true, &b)) useSystemFont_ = b;
  // Goes through the setter for its rebuild of the metrics, so it has to come after BitmapSize and
  // UseSystemFont have been read.
  SetFont(bag.ReadFont("Font", DefaultFont()));
  if (readLong("DrawStyle", 1, &n)) drawStyle_ = n;
  if (readLong("MenuDrawStyle", 1, &n)) menuDrawStyle_ = n;
  if (readBool("DisplayShadow", true, &b)) displayShadow_ = b;
  if (readLong("AutoColumn", 0, &n)) autoColumn_ = static_cast<std::int16_t>(n);
  Init(container);
  for (const UserField& f : UserFields()) {
    e = 0;
    if (f.flag) {
      const bool v = bag.ReadProperty(f.name, Value(false)).ToBool(&e);
      if (e) return com::MakeError(e, kSource);
      user_.*(f.flag) = v;
    } else {
      const std::int32_t v = bag.ReadProperty(f.name, Value(0)).ToLong(&e);
      if (e) return com::MakeError(e, kSource);
      user_.*(f.colour) = static_cast<std::uint32_t>(v);
    }
  }
  if (!readBool("RightToLeft", false, &b)) return com::MakeError(e, kSource);
  rightToLeft_ = b;
  return {};
}

// The defaults given here repeat those in ReadProperties and must be changed together with them,
// or a value left out as the default would read back as another.
Error zvMenuControl::WriteProperties(ctlhost::PropertyBag& bag) const {
  bag.WriteProperty("SelectDisabled", Value(selectDisabled_), Value(true));
  bag.WriteProperty("BitmapSize", Value(static_cast<std::int32_t>(bitmapSize_)),
                    Value(static_cast<std::int32_t>(16)));
  bag.WriteProperty("BmpCount", Value(static_cast<std::int32_t>(icons_.size())));
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    // Numbers start at 1, as the loop in ReadProperties expects: the entry at index 0 is saved as
    // "Bmp:1", "Mask:1" and "Key:1".
    const std::string num = std::to_string(i + 1);
    const IconEntry& entry = icons_[i];
    // An icon consists of a colour bitmap and a mask, so it is packed as text by WriteIconBag. An
    // entry with no picture takes the other branch and still uses up its number.
    if (entry.picture && entry.picture->type() == ctlhost::StdPicture::kIcon)
      bag.WriteProperty("Bmp:" + num, Value(WriteIconBag(entry.picture)));
    else
      bag.WritePicture("Bmp:" + num, entry.picture);
    // The mask is held in 64 bits but saved in 32, so the upper half is lost.
    bag.WriteProperty("Mask:" + num, Value(static_cast<std::int32_t>(entry.mask)),
                      Value(static_cast<std::int32_t>(0)));
    bag.WriteProperty("Key:" + num, Value(entry.key), Value("#" + num));
  }
  bag.WriteProperty("UseSystemFont", Value(useSystemFont_), Value(true));
  bag.WriteFont("Font", font_, DefaultFont());
  bag.WriteProperty("DrawStyle", Value(static_cast<std::int32_t>(drawStyle_)),
                    Value(static_cast<std::int32_t>(1)));
  bag.WriteProperty("DisplayShadow", Value(displayShadow_), Value(true));
  bag.WriteProperty("MenuDrawStyle", Value(static_cast<std::int32_t>(menuDrawStyle_)),
                    Value(static_cast<std::int32_t>(1)));
  bag.WriteProperty("AutoColumn", Value(static_cast<std::int16_t>(autoColumn_)),
                    Value(static_cast<std::int16_t>(0)));
  for (const UserField& f : UserFields()) {
    if (f.flag)
      bag.WriteProperty(f.name, Value(user_.*(f.flag)), Value(false));
    else
      bag.WriteProperty(f.name, Value(static_cast<std::int32_t>(user_.*(f.colour))),
                        Value(static_cast<std::int32_t>(0)));
  }
  bag.WriteProperty("RightToLeft", Value(rightToLeft_), Value(false));
  return {};
}

// The late-bound members, as the type library numbers them.
const com::DispatchTable& zvMenuControl::Table() const {
  using C = zvMenuControl;
  // Built once, on the first call, and shared by all controls. The handlers must therefore take
  // the control from their first argument and capture nothing that belongs to one instance.
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    auto boolProp = [&t](const char* name, long id, bool (C::*get)() const, void (C::*set)(bool)) {
      t.Add(name, id, DispKind::kGet, com::PropGet<C>([get](C& c) { return (c.*get)(); }));
      t.Add(name, id, DispKind::kLet,
            com::PropLet<C, bool>([set](C& c, bool v) { (c.*set)(v); }, kSource));
    };
    auto longProp = [&t](const char* name, long id, int (C::*get)() const, void (C::*set)(int)) {
      t.Add(name, id, DispKind::kGet,
            com::PropGet<C>([get](C& c) { return static_cast<std::int32_t>((c.*get)()); }));
      t.Add(name, id, DispKind::kLet,
            com::PropLet<C, std::int32_t>([set](C& c, std::int32_t v) { (c.*set)(v); }, kSource));
    };
    auto userProp = [&t](const char* name, long id) {
      // A copy for the handlers to capture, since they are kept in the table long after this
      // helper has returned.
      const std::string n = name;
      t.Add(name, id, DispKind::kGet, [n](com::Dispatch& d, DispArgs&, Value* r) {
        *r = static_cast<C&>(d).UserProperty(n);
        return Error{};
      });
      t.Add(name, id, DispKind::kLet, [n](com::Dispatch& d, DispArgs& a, Value*) {
        if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, kSource);
        // SetUserProperty gives no reason for a failure. The names passed here are fixed, so a
        // value that won't convert is the expected cause.
        if (!static_cast<C&>(d).SetUserProperty(n, a[0]))
          return com::MakeError(com::kErrTypeMismatch, kSource);
        return Error{};
      });
    };
    t.Add("AutoColumn", 0x6803001D, DispKind::kGet,
          com::PropGet<C>([](C& c) { return static_cast<std::int16_t>(c.AutoColumn()); }));
    // Written out by hand because the value is 16 bits wide, while longProp exposes 32.
    t.Add("AutoColumn", 0x6803001D, DispKind::kLet,
          com::PropLet<C, std::int16_t>([](C& c, std::int16_t v) { c.SetAutoColumn(v); }, kSource));
    longProp("BitmapSize", 0x6803001C, &C::BitmapSize, &C::SetBitmapSize);
    boolProp("DisplayShadow", 0x6803001A, &C::DisplayShadow, &C::SetDisplayShadow);
    longProp("DrawStyle", 0x68030019, &C::DrawStyle, &C::SetDrawStyle);
    // Hands out the control's own font object, not a copy made for the caller.
    t.Add("Font", 0x68030018, DispKind::kGet, [](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(static_cast<com::Dispatch*>(static_cast<C&>(d).fontObject_.get()));
      return Error{};
    });
    t.Add("Font", 0x68030018, DispKind::kSet, [](com::Dispatch& d, DispArgs& a, Value*) {
      if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, kSource);
      // Accepts the control's own kind of font object. Another object, or none, gives the
      // object-not-set error.
      auto* f = dynamic_cast<FontObject*>(a[0].ToObject());
      if (!f) return com::MakeError(com::kErrObjectNotSet, kSource);
      static_cast<C&>(d).SetFont(f->font());
      return Error{};
    });
    t.Add("Init", 0x6003001F, DispKind::kMethod, [](com::Dispatch& d, DispArgs& a, Value*) {
      if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, kSource);
      long e = 0;
      const std::int32_t hwnd = a[0].ToLong(&e);
      if (e) return com::MakeError(e, kSource);
      static_cast<C&>(d).Init(hwnd);
      return Error{};
    });
    longProp("MenuDrawStyle", 0x68030014, &C::MenuDrawStyle, &C::SetMenuDrawStyle);
    boolProp("RightToLeft", 0x68030011, &C::RightToLeft, &C::SetRightToLeft);
    boolProp("SelectDisabled", 0x68030010, &C::SelectDisabled, &C::SetSelectDisabled);
    // Menu (a menu control), Pic (a picture), MaskColor (optional).
    auto bitmap = [](bool byCaption) {
      return [byCaption](com::Dispatch& d, DispArgs& a, Value*) -> Error {
        if (a.size() < 2 || a.size() > 3) return com::MakeError(com::kErrWrongArguments, kSource);
        std::int64_t mask = kDefaultMask;
        long e = 0;
        if (a.size() == 3 && !a[2].IsEmpty()) mask = a[2].ToLong(&e);
        if (e) return {};  // skipped, as every failure here
        auto* pic = dynamic_cast<PictureObject*>(a[1].ToObject());
        // A second argument that isn't a picture object becomes a null picture, which removes the
        // icon the menu had.
        ctlhost::Picture picture = pic ? pic->picture() : nullptr;
        C& c = static_cast<C&>(d);
        if (byCaption) {
          // The text is passed on as the key without its "#", which SetBitmapByCaption adds.
          c.SetBitmapByCaption(a[0].ToString(), picture, mask);
        } else if (auto* m = dynamic_cast<menu::MenuControl*>(a[0].ToObject())) {
          c.SetBitmap(*m, picture, mask);
        }
        return {};
      };
    };
    t.Add("SetBitmap", 0x6003003D, DispKind::kMethod, bitmap(false));
    t.Add("SetBitmapByCaption", 0x6003003E, DispKind::kMethod, bitmap(true));
    t.Add("SetCustomAttributes", 0x6003003F, DispKind::kMethod,
          [](com::Dispatch& d, DispArgs& a, Value* r) {
            if (a.size() != 15) return com::MakeError(com::kErrWrongArguments, kSource);
            long e = 0;
            std::uint32_t c[13];
            // All fifteen arguments, 13 colours and then 2 flags, are converted before the setter
            // is called, so one bad argument leaves the colours as they were.
            for (int i = 0; i < 13; ++i) {
              c[i] = static_cast<std::uint32_t>(a[i].ToLong(&e));
              if (e) return com::MakeError(e, kSource);
            }
            const bool g1 = a[13].ToBool(&e);
            if (e) return com::MakeError(e, kSource);
            const bool g2 = a[14].ToBool(&e);
            if (e) return com::MakeError(e, kSource);
            const Value v = static_cast<C&>(d).SetCustomAttributes(c[0], c[1], c[2], c[3], c[4],
                                                                   c[5], c[6], c[7], c[8], c[9],
                                                                   c[10], c[11], c[12], g1, g2);
            // The caller may pass no place for the result, so the pointer is tested first.
            if (r) *r = v;
            return Error{};
          });
    userProp("UserCheckBackColour", 0x6803000F);
    userProp("UserCheckBorderColour", 0x6803000E);
    userProp("UserGradientOne", 0x6803000D);
    userProp("UserGradientTwo", 0x6803000C);
    userProp("UserMenuBorderColour", 0x6803000B);
    userProp("UserSelectedItemForeColour", 0x6803000A);
    userProp("UserSelectedMenuBackColour", 0x68030009);
    userProp("UserSelectedMenuBorderColour", 0x68030008);
    userProp("UserSideBarColour", 0x68030007);
    userProp("UserTopMenuBackColour", 0x68030006);
    userProp("UserTopMenuHotBorderColour", 0x68030005);
    userProp("UserTopMenuHotColour", 0x68030004);
    userProp("UserTopMenuSelectedColour", 0x68030003);
    userProp("UserUseGradient", 0x68030002);
    userProp("UserUseTopMenuGradient", 0x68030001);
    boolProp("UseSystemFont", 0x68030000, &C::UseSystemFont, &C::SetUseSystemFont);
    t.AddEvent("Highlight", 1).AddEvent("CustomDrawItemFont", 2);
    t.AddEvent("CustomDrawItemHoverFont", 3);
    return t;
  }();
  return table;
}

}  // namespace zv
