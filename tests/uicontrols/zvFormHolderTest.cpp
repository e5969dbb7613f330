/*
 * Tests a container control that hosts one form at a time. The fixture writes the holder's events
 * and every form's unload into one log, so their order across objects can be compared. Forms made
 * by the fixture are adopted by a registry, which the tests ask whether a form is still loaded.
 * Attaching, nested attaching, detaching and destruction are checked this way, and the remaining
 * tests cover painting, saved properties, resizing and calls by dispatch identifier.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include "platform/ctlhost/Form.h"
#include "uicontrols/zvFormHolder.h"

namespace {

using ctlhost::Form;
using zv::zvFormHolder;

// A shown top-level window carrying a 200 x 300 holder, and a log of what happened.
struct Fixture {
  Fixture() {
    window.resize(400, 400);
    holder = new zvFormHolder(&window);
    holder->resize(200, 300);
    window.show();
    holder->Resize = [this] { log.push_back("Resize"); };
    holder->BeforeAttach = [this](Form*& f) { log.push_back("BeforeAttach " + f->Name()); };
    holder->AfterAttach = [this](Form*& f) { log.push_back("AfterAttach " + f->Name()); };
  }
  // The name is captured by value because the unload handler runs long after this call. The
  // pointer returned is only borrowed: it dangles once the form is unloaded.
  Form* NewForm(const std::string& name) {
    auto* f = new Form(name);
    f->AddUnloadHandler([this, name] { log.push_back("Unload " + name); });
    forms.Adopt(f);
    return f;
  }
  // The mask drops the alpha byte, leaving 0xRRGGBB.
  std::uint32_t At(int x, int y) { return holder->BackImage().pixel(x, y) & 0xFFFFFF; }
  // Declared first: the handlers write to it while the rest is torn down.
  std::vector<std::string> log;
  ctlhost::FormRegistry forms;
  // Destroyed before the registry above it, taking the holder along as its child.
  QWidget window;
  zvFormHolder* holder;
};

TEST(formholder, AttachRaisesItsEventsInOrderAndUnloadsThePreviousForm) {
  Fixture fx;
  Form* a = fx.NewForm("A");
  ASSERT_FALSE(fx.holder->Attach(a));
  Form* b = fx.NewForm("B");
  // A QPointer turns null when its object is deleted, so it can be tested safely after A is gone.
  QPointer<Form> watchA(a);
  fx.log.clear();
  ASSERT_FALSE(fx.holder->Attach(b));
  EXPECT_EQ(fx.log,
            (std::vector<std::string>{"BeforeAttach B", "Unload A", "Resize", "AfterAttach B"}));
  EXPECT_TRUE(watchA.isNull());
  EXPECT_FALSE(fx.forms.IsFormLoaded("A"));
  EXPECT_EQ(fx.holder->ChildForm(), b);
  EXPECT_EQ(b->parentWidget(), fx.holder);
  EXPECT_EQ(b->geometry(), QRect(0, 0, 200, 300));
  EXPECT_TRUE(b->isVisible());
  // Attaching the hosted form again records nothing.
  fx.log.clear();
  ASSERT_FALSE(fx.holder->Attach(b));
  EXPECT_TRUE(fx.log.empty());
}

// Attach takes the caller's pointer by reference, so a form swapped in by the handler is also seen
// in the caller's variable. The form first asked for is neither hosted nor unloaded.
TEST(formholder, ABeforeAttachHandlerCanSwapTheForm) {
  Fixture fx;
  Form* other = fx.NewForm("Other");
  fx.holder->BeforeAttach = [&](Form*& f) { f = other; };
  Form* asked = fx.NewForm("Asked");
  ASSERT_FALSE(fx.holder->Attach(asked));
  EXPECT_EQ(asked, other);
  EXPECT_EQ(fx.holder->ChildForm(), other);
  EXPECT_TRUE(fx.forms.IsFormLoaded("Asked"));
}

TEST(formholder, NoFormFailsWith91BeforeAnythingIsUnloaded) {
  Fixture fx;
  Form* a = fx.NewForm("A");
  EXPECT_FALSE(fx.holder->Attach(a));
  Form* none = nullptr;
  com::Error e = fx.holder->Attach(none);
  EXPECT_EQ(e.Number, 91);
  EXPECT_EQ(e.Source, "zvControl1.zvFormHolder");
  EXPECT_EQ(fx.holder->ChildForm(), a);
  // Nor does a handler that takes the form away.
  fx.holder->BeforeAttach = [](Form*& f) { f = nullptr; };
  Form* b = fx.NewForm("B");
  EXPECT_EQ(fx.holder->Attach(b).Number, 91);
  EXPECT_EQ(fx.holder->ChildForm(), a);
}

TEST(formholder, ANestedAttachInAYieldLeavesOneForm) {
  Fixture fx;
  Form* b = fx.NewForm("B");
  Form* c = fx.NewForm("C");
  // The zero timer fires when Attach yields to the event loop, so C is attached while the call for
  // B is still under way. The outer call must then succeed without putting B back.
  QTimer::singleShot(0, [&] { EXPECT_FALSE(fx.holder->Attach(c)); });
  ASSERT_FALSE(fx.holder->Attach(b));
  EXPECT_EQ(fx.holder->ChildForm(), c);
  EXPECT_FALSE(fx.forms.IsFormLoaded("B"));
  EXPECT_EQ(fx.forms.Forms().size(), 1u);
}

TEST(formholder, HideChildHostsHiddenUntilShowForm) {
  Fixture fx;
  fx.holder->SetHideChild(true);
  Form* a = fx.NewForm("A");
  EXPECT_FALSE(fx.holder->Attach(a));
  EXPECT_FALSE(a->isVisible());
  fx.holder->ShowForm();
  EXPECT_TRUE(a->isVisible());
  fx.holder->Detach();
  EXPECT_EQ(fx.holder->ChildForm(), nullptr);
  fx.holder->Detach();  // nothing hosted: nothing happens
}

TEST(formholder, TheDestructorUnloadsTheHostedFormOnce) {
  Fixture fx;
  Form* a = fx.NewForm("A");
  EXPECT_FALSE(fx.holder->Attach(a));
  fx.log.clear();
  // Deleting the holder by hand also removes it from the window's children, so the window does not
  // delete it again.
  delete fx.holder;
  EXPECT_EQ(fx.log, (std::vector<std::string>{"Unload A"}));
  EXPECT_TRUE(fx.forms.Forms().empty());
}

TEST(formholder, SavedKeysAndLoadedBackColour) {
  Fixture fx;
  ctlhost::PropertyBag empty, saved;
  fx.holder->ReadProperties(empty);
  fx.holder->WriteProperties(saved);
  EXPECT_EQ(saved.Keys(),
            (std::vector<std::string>{"ThemeBackgroundChild", "ThemeBackgroundType"}));
  ctlhost::PropertyBag black;
  // The loaded colour is kept as the property but does not show in the image, which still has its
  // former colour. Only the setter below paints.
  black.WriteProperty("BackColor", com::Value(0));
  fx.holder->ReadProperties(black);
  EXPECT_EQ(fx.holder->BackColor(), 0u);
  EXPECT_EQ(fx.At(10, 10), 0xD4D0C8u);
  // The property keeps red in its lowest byte, so 0x0000FF appears as the pixel 0xFF0000.
  fx.holder->SetBackColor(0x0000FF);
  EXPECT_EQ(fx.At(10, 10), 0xFF0000u);
  // 40000 is beyond 32767, the largest signed 16-bit value, and gives overflow error 6.
  EXPECT_EQ(fx.holder->SetThemeBackground(40000).Number, 6);
}

TEST(formholder, TheLightBlueBackgroundOnTheHolderAndTheHostedForm) {
  Fixture fx;
  EXPECT_EQ(fx.holder->CurrentTheme, 5);
  ASSERT_FALSE(fx.holder->SetThemeBackground(zvFormHolder::LightBlue));
  EXPECT_EQ(fx.At(10, 200), 0x799CCAu);
  EXPECT_EQ(fx.At(10, 0), 0xBFDBFFu);
  Form* a = fx.NewForm("A");
  // Set from the handler because the form is already hosted by then.
  fx.holder->AfterAttach = [&](Form*&) { fx.holder->SetThemeBackgroundChild(true); };
  EXPECT_FALSE(fx.holder->Attach(a));
  EXPECT_EQ(a->BackgroundImage().pixel(10, 200) & 0xFFFFFF, 0x799CCAu);
}

TEST(formholder, MembersByDispatchIdentifier) {
  Fixture fx;
  Form* a = fx.NewForm("A");
  com::DispArgs args{com::Value(static_cast<com::Dispatch*>(a))};
  ASSERT_FALSE(fx.holder->Invoke(0x60030003, com::DispKind::kMethod, args));
  com::Value child;
  ASSERT_FALSE(fx.holder->Invoke(0x68030000, com::DispKind::kGet, args, &child));
  EXPECT_EQ(child.ToObject(), a);
  ASSERT_FALSE(fx.holder->Let("ThemeBackgroundChild", com::Value(true)));
  EXPECT_TRUE(fx.holder->ThemeBackgroundChild());
  // One argument holding no object, which fails like a null form; the call after it passes no
  // arguments at all.
  com::DispArgs none{com::Value()};
  EXPECT_EQ(fx.holder->Invoke(0x60030003, com::DispKind::kMethod, none).Number, 91);
  com::DispArgs noArgs;
  ASSERT_FALSE(fx.holder->Invoke(0x60030004, com::DispKind::kMethod, noArgs));
  EXPECT_FALSE(fx.forms.IsFormLoaded("A"));
}

TEST(formholder, AResizeRaisesResizeOnceAndKeepsTheFormsSize) {
  Fixture fx;
  Form* a = fx.NewForm("A");
  EXPECT_FALSE(fx.holder->Attach(a));
  fx.log.clear();
  fx.holder->resize(250, 120);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"Resize"}));
  // The form was fitted to the holder when attached and does not follow later changes of size.
  EXPECT_EQ(a->size(), QSize(200, 300));
  EXPECT_EQ(fx.holder->pixelWidth(), 250);
}

}  // namespace
