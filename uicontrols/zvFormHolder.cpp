/*
 * Hosts one form at a time inside a drawn control and paints a theme background behind it and, on
 * request, on the form itself. Attaching unloads the previous form, makes the new one a child
 * widget, sizes it to the holder and shows it, with callbacks before and after. The property
 * setters store a value, announce it and repaint through Redraw. Callbacks and event processing
 * run other code in the middle of these steps, so the child pointer and handle are kept consistent
 * before such code can run. A dispatch table offers the same operations to late-bound callers.
 */
#include "uicontrols/zvFormHolder.h"

#include <QCoreApplication>

#include "platform/ctlhost/Window.h"

namespace zv {

namespace {

constexpr const char* kSource = "zvControl1.zvFormHolder";

// Runs queued events, so an Attach or Detach may happen inside this call; pointers to forms must
// be checked again afterwards.
void Yield() { QCoreApplication::processEvents(); }

}  // namespace

zvFormHolder::zvFormHolder(QWidget* parent) : DrawnControl(parent) {
  InitThemeColors(hDC(), &CurrentTheme, &Colors);
  Measure();
}

// Detach runs while the members still exist. Left to Qt, the child widget would be destroyed with
// its parent without Unload being called.
zvFormHolder::~zvFormHolder() { Detach(); }

void zvFormHolder::Measure() {
  PixelWidth = width();
  PixelHeight = height();
}

void zvFormHolder::RaiseResize() {
  if (Resize) Resize();
}

// The form is taken by reference because BeforeAttach may replace or clear it, hence the second
// null test. Attaching the form already held succeeds without raising an event.
com::Error zvFormHolder::Attach(ctlhost::Form*& frmChild) {
  if (!frmChild) return com::MakeError(com::kErrObjectNotSet, kSource);
  if (frmChild->hWnd() == ChildHwnd) return {};
  if (BeforeAttach) BeforeAttach(frmChild);
  if (!frmChild) return com::MakeError(com::kErrObjectNotSet, kSource);
  // A handler that put the hosted form back asks for nothing new.
  if (frmChild == Child.data()) return {};
  // The guarded pointer turns null if the form is destroyed during Unload, a callback or event
  // processing; frmChild would be left dangling.
  QPointer<ctlhost::Form> form(frmChild);
  Redraw();
  if (Child) {
    ctlhost::Form* old = Child.data();
    // Cleared before Unload, so that a Detach or Attach re-entered from there finds no child and
    // does not unload the same form twice.
    Child = nullptr;
    ChildHwnd = 0;
    old->Unload();
  }
  if (!form) return com::MakeError(com::kErrObjectNotSet, kSource);
  form->setVisible(false);
  form->setParent(this);
  form->MoveTwips(0, 0, WidthTwips(), HeightTwips());
  // Read after setParent, since Qt may recreate a widget's native window when its parent changes,
  // and the test at the top of Attach compares this handle.
  ChildHwnd = form->hWnd();
  Child = form.data();
  // Child is already set here, so a Resize handler can reach the new form.
  RaiseResize();
  if (form && !HideChildFlag) form->Show();
  Yield();
  // An Attach or Detach run meanwhile may have unloaded the form; it then has the last word.
  if (!form) return {};
  // A local copy is passed, so a handler that assigns to its argument changes neither Child nor
  // the caller's variable.
  ctlhost::Form* ref = form.data();
  if (AfterAttach) AfterAttach(ref);
  Yield();
  Redraw();
  return {};
}

void zvFormHolder::Detach() {
  if (!Child) return;
  ctlhost::Form* old = Child.data();
  Child = nullptr;
  ChildHwnd = 0;
  old->Unload();
}

void zvFormHolder::ShowForm() {
  if (Child) Child->Show();
}

// Paints with the holder's measurements, not the child's, and tests neither BackgroundType nor
// BackgroundChild; a direct call paints even when both are off.
void zvFormHolder::DrawBackgroundChild() {
  if (!Child) return;
  PaintThemeBackground(Colors, PixelWidth, PixelHeight, Child->hDC());
  Child->update();
}

// Type 0 leaves the holder's own surface without the theme background, but the child is still
// painted if BackgroundChild is set.
void zvFormHolder::Redraw() {
  Measure();
  Cls();
  if (BackgroundType != 0) PaintThemeBackground(Colors, PixelWidth, PixelHeight, hDC());
  if (Child && BackgroundChild) DrawBackgroundChild();
  update();
}

void zvFormHolder::SetBackColor(std::uint32_t value) {
  BackColorValue = value;
  PropertyChanged("BackColor");
  SetSurfaceColor(value);
  Redraw();
}

// Pending events run first, so the result may differ from the child held when the call began, or
// be null.
ctlhost::Form* zvFormHolder::ChildForm() {
  Yield();
  return Child.data();
}

com::Error zvFormHolder::SetChildForm(ctlhost::Form* form) {
  com::Error e = Attach(form);
  Yield();
  return e;
}

// The range is tested before narrowing to 16 bits: 32768 returns the overflow error and leaves the
// stored type, the notification and the drawing untouched.
com::Error zvFormHolder::SetThemeBackground(long value) {
  if (value < -32768 || value > 32767) return com::MakeError(com::kErrOverflow, kSource);
  BackgroundType = static_cast<std::int16_t>(value);
  PropertyChanged("ThemeBackgroundType");
  Redraw();
  return {};
}

void zvFormHolder::SetThemeBackgroundChild(bool value) {
  BackgroundChild = value;
  PropertyChanged("ThemeBackgroundChild");
  Redraw();
}

// Measured before the callback so that handlers see the new size; Redraw measures again in case a
// handler changed it.
void zvFormHolder::OnResized() {
  Measure();
  RaiseResize();
  Redraw();
}

// A value that fails to convert leaves its field as it was. Fields are assigned directly, so
// loading announces no property change and repaints once.
void zvFormHolder::ReadProperties(const ctlhost::PropertyBag& bag) {
  long e = 0;
  const bool child = bag.ReadProperty("ThemeBackgroundChild", com::Value(false)).ToBool(&e);
  if (!e) BackgroundChild = child;
  const std::int16_t type = bag.ReadProperty("ThemeBackgroundType", com::Value(0)).ToInteger(&e);
  if (!e) BackgroundType = type;
  const std::int32_t color = bag.ReadProperty("BackColor", com::Value(kDefaultBackColor)).ToLong(&e);
  // The colour is kept but the surface keeps its own until BackColor is written.
  if (!e) BackColorValue = static_cast<std::uint32_t>(color);
  Redraw();
}

void zvFormHolder::WriteProperties(ctlhost::PropertyBag& bag) const {
  bag.WriteProperty("ThemeBackgroundChild", com::Value(BackgroundChild));
  bag.WriteProperty("ThemeBackgroundType", com::Value(BackgroundType));
  // This default must stay the same as the one ReadProperties falls back on.
  bag.WriteProperty("BackColor", com::Value(static_cast<std::int32_t>(BackColorValue)),
                    com::Value(kDefaultBackColor));
}

const com::DispatchTable& zvFormHolder::Table() const {
  using com::DispArgs;
  using com::DispKind;
  using com::Error;
  using com::Value;
  // Built once and shared by all holders, so each entry works on the object passed in. The helper
  // lambdas are captured by copy because the builder's locals are gone when entries run.
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    auto self = [](com::Dispatch& d) -> zvFormHolder& { return static_cast<zvFormHolder&>(d); };
    auto one = [](DispArgs& a) { return a.size() == 1; };
    auto wrong = [] { return com::MakeError(com::kErrWrongArguments, kSource); };
    t.Add("CurrentTheme", 0x4003000A, DispKind::kGet, [=](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(static_cast<std::int32_t>(self(d).CurrentTheme));
      return Error{};
    });
    t.Add("CurrentTheme", 0x4003000A, DispKind::kLet, [=](com::Dispatch& d, DispArgs& a, Value*) {
      if (!one(a)) return wrong();
      long e = 0;
      const long v = a[0].ToLong(&e);
      if (e) return com::MakeError(e, kSource);
      self(d).CurrentTheme = v;
      return Error{};
    });
    t.Add("hWnd", 0x68030002, DispKind::kGet, [=](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(static_cast<std::int32_t>(self(d).hWnd()));
      return Error{};
    });
    auto attach = [=](com::Dispatch& d, DispArgs& a, Value*) {
      if (!one(a)) return wrong();
      com::Dispatch* o = a[0].ToObject();
      if (!o) return com::MakeError(com::kErrObjectNotSet, kSource);
      auto* form = dynamic_cast<ctlhost::Form*>(o);
      if (!form) return com::MakeError(com::kErrNoMember, kSource);
      Error e = self(d).Attach(form);
      // Written back even when Attach fails, so the caller sees the form BeforeAttach substituted,
      // or none if it was cleared.
      a[0] = Value(static_cast<com::Dispatch*>(form));
      return e;
    };
    t.Add("Attach", 0x60030003, DispKind::kMethod, attach);
    t.Add("Detach", 0x60030004, DispKind::kMethod, [=](com::Dispatch& d, DispArgs&, Value*) {
      self(d).Detach();
      return Error{};
    });
    t.Add("BackColor", 0x68030001, DispKind::kGet, [=](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(static_cast<std::int32_t>(self(d).BackColor()));
      return Error{};
    });
    t.Add("BackColor", 0x68030001, DispKind::kLet, [=](com::Dispatch& d, DispArgs& a, Value*) {
      if (!one(a)) return wrong();
      long e = 0;
      const std::int32_t v = a[0].ToLong(&e);
      if (e) return com::MakeError(e, kSource);
      // The signed number is reinterpreted bit for bit: -2147483630 becomes 0x80000012.
      self(d).SetBackColor(static_cast<std::uint32_t>(v));
      return Error{};
    });
    t.Add("ChildForm", 0x68030000, DispKind::kGet, [=](com::Dispatch& d, DispArgs&, Value* r) {
      ctlhost::Form* f = self(d).ChildForm();
      *r = f ? Value(static_cast<com::Dispatch*>(f)) : Value();
      return Error{};
    });
    t.Add("ChildForm", 0x68030000, DispKind::kSet, [=](com::Dispatch& d, DispArgs& a, Value* r) {
      Error e = attach(d, a, r);
      QCoreApplication::processEvents();
      return e;
    });
    t.Add("HideChild", 0x68030005, DispKind::kGet, [=](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(self(d).HideChild());
      return Error{};
    });
    t.Add("HideChild", 0x68030005, DispKind::kLet, [=](com::Dispatch& d, DispArgs& a, Value*) {
      if (!one(a)) return wrong();
      long e = 0;
      const bool v = a[0].ToBool(&e);
      if (e) return com::MakeError(e, kSource);
      self(d).SetHideChild(v);
      return Error{};
    });
    t.Add("ShowForm", 0x60030009, DispKind::kMethod, [=](com::Dispatch& d, DispArgs&, Value*) {
      self(d).ShowForm();
      return Error{};
    });
    t.Add("DrawBackgroundChild", 0x60030012, DispKind::kMethod,
          [=](com::Dispatch& d, DispArgs&, Value*) {
            self(d).DrawBackgroundChild();
            return Error{};
          });
    t.Add("ThemeBackground", 0x6803000A, DispKind::kGet, [=](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(static_cast<std::int16_t>(self(d).ThemeBackground()));
      return Error{};
    });
    t.Add("ThemeBackground", 0x6803000A, DispKind::kLet, [=](com::Dispatch& d, DispArgs& a, Value*) {
      if (!one(a)) return wrong();
      long e = 0;
      const long v = a[0].ToLong(&e);
      if (e) return com::MakeError(e, kSource);
      // The setter's own error is passed on: 40000 fits a long but is refused there.
      return self(d).SetThemeBackground(v);
    });
    t.Add("ThemeBackgroundChild", 0x6803000B, DispKind::kGet,
          [=](com::Dispatch& d, DispArgs&, Value* r) {
            *r = Value(self(d).ThemeBackgroundChild());
            return Error{};
          });
    t.Add("ThemeBackgroundChild", 0x6803000B, DispKind::kLet,
          [=](com::Dispatch& d, DispArgs& a, Value*) {
            if (!one(a)) return wrong();
            long e = 0;
            const bool v = a[0].ToBool(&e);
            if (e) return com::MakeError(e, kSource);
            self(d).SetThemeBackgroundChild(v);
            return Error{};
          });
    t.AddEvent("Resize", 1).AddEvent("BeforeAttach", 2).AddEvent("AfterAttach", 3);
    return t;
  }();
  return table;
}

}  // namespace zv
