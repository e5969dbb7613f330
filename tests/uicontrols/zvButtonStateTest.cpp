/*
 * Exercises the button control by three routes: synthetic Qt events sent straight to it, direct
 * calls to its setters, and late-bound calls by name or dispatch identifier. Tests that need a
 * visible button build a Fixture, whose handlers append what they receive to one log, so comparing
 * the log checks which events were raised and in what order. The hover and sound tests also
 * replace a hook outside the button, and put it back before they end because the hook refers to
 * their locals.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ctlhost/LateBound.h"
#include "platform/ctlhost/Sound.h"
#include "platform/ctlhost/Window.h"
#include "platform/fs/Folders.h"
#include "tests/support/TestSupport.h"
#include "uicontrols/zvButton.h"

namespace {

using zv::zvButton;

// The button is a child of the window and is deleted with it. Members are destroyed in reverse
// order, so the log, declared before the window, still exists if a handler runs during that
// teardown.
struct Fixture {
  Fixture() {
    window.resize(300, 200);
    button = new zvButton(&window);
    // The display name comes before InitProperties because the caption's default is taken from it.
    button->ambient().DisplayName = "zvButton1";
    button->InitProperties();
    button->setGeometry(10, 10, 100, 24);
    window.show();
    // The handlers are attached after the geometry is set and the window shown, so a test starts
    // with an empty log.
    button->Click = [this] { log.push_back("Click"); };
    // The number logged is the mouse button: 1 for the left one, 2 for the right one.
    button->MouseDown = [this](std::int16_t& b, std::int16_t&, float&, float&) {
      log.push_back("MouseDown " + std::to_string(b));
    };
    button->MouseUp = [this](std::int16_t& b, std::int16_t&, float&, float&) {
      log.push_back("MouseUp " + std::to_string(b));
    };
    button->MouseIn = [this](std::int16_t&) { log.push_back("MouseIn"); };
    button->MouseOut = [this](std::int16_t&) { log.push_back("MouseOut"); };
  }
  // The point is in the button's own coordinates, so with the 100 by 24 face an x of 150 lies
  // outside. A release reports no button as held, since the one released is already up, while a
  // press reports its own. sendEvent delivers synchronously: the handlers have run when this
  // returns.
  void Mouse(QEvent::Type type, Qt::MouseButton b, QPointF at) {
    QMouseEvent e(type, at, button->mapToGlobal(at), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(button, &e);
  }
  // Goes directly to the button, so a test does not depend on the window really having the
  // keyboard focus.
  void Key(QEvent::Type type, int key, const QString& text = {}) {
    QKeyEvent e(type, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(button, &e);
  }
  std::vector<std::string> log;
  QWidget window;
  zvButton* button;
};

// A caption too long for its face is drawn smaller, but the font saved is the one designed.
TEST(zvbutton_state, ALongCaptionIsDrawnSmallerAndSavedInItsDesignedFont) {
  Fixture fx;
  fx.button->Font().SetSize(14);
  fx.button->SetCaption("A caption far too long for a button of a hundred pixels");
  fx.button->Refresh();
  // Checked first because the saved size proves nothing unless the caption was in fact shrunk.
  ASSERT_LT(fx.button->DrawingFont().Size(), 14);
  ctlhost::PropertyBag bag;
  fx.button->WriteProperties(bag);
  EXPECT_EQ(bag.ReadFont("Font", ctlhost::StdFont{}).Size(), 14);
}

// Three sets of values meet here: what InitProperties gives a new control, what WriteProperties
// leaves out as default, and what ReadProperties assumes for a missing key. The last two must
// agree with each other, but differ from the first: a new control has PictureSize 2, which is
// written, while a missing key reads as 1.
TEST(zvbutton_state, ANewControlSavesTheValuesThatDifferFromTheDefaults) {
  Fixture fx;
  ctlhost::PropertyBag bag;
  fx.button->WriteProperties(bag);
  EXPECT_EQ(bag.ReadProperty("Office2003Border").ToString(), "False");
  // The fallback "x" would come back if the key were missing, so this also proves that the key was
  // written.
  EXPECT_EQ(bag.ReadProperty("SoundOver", com::Value("x")).ToString(), "");
  EXPECT_EQ(bag.ReadProperty("SoundClick", com::Value("x")).ToString(), "");
  EXPECT_EQ(bag.ReadProperty("PictureSize").ToLong(), 2);
  EXPECT_EQ(bag.ReadProperty("Caption").ToString(), "");  // the display name is the default
  // A new control's back colour is the theme's, which differs from the stored default.
  EXPECT_EQ(bag.ReadProperty("BackColor").ToLong(), 0xFFDBBF);
  // This is the stored default itself, so the key is left out, and the control loaded below gets
  // the same colour back without it.
  fx.button->SetBackColor(0xFEECDD);
  ctlhost::PropertyBag plain;
  fx.button->WriteProperties(plain);
  EXPECT_FALSE(plain.Has("BackColor"));
  zvButton loaded;
  // The returned error tests false when nothing went wrong; otherwise its Number says what did.
  ASSERT_FALSE(loaded.ReadProperties(plain));
  EXPECT_EQ(loaded.BackColor(), 0xFEECDDu);
  EXPECT_FALSE(loaded.Office2003Border());
  EXPECT_EQ(loaded.PictureSize(), 2);
  // A missing key reads its default.
  zvButton fresh;
  ASSERT_FALSE(fresh.ReadProperties(ctlhost::PropertyBag()));
  EXPECT_TRUE(fresh.Office2003Border());
  EXPECT_EQ(fresh.SoundClick(), ".\\resources\\click.wav");
  EXPECT_EQ(fresh.PictureSize(), 1);
  // A value of the wrong type ends the load with 13.
  ctlhost::PropertyBag bad;
  bad.WriteProperty("Alignment", com::Value("left"));
  EXPECT_EQ(fresh.ReadProperties(bad).Number, 13);
}

// A doubled ampersand is a literal one and a single ampersand marks the character after it. In
// "&&&x" the first two form a pair and the third marks x. The key is reported in lower case,
// beyond ASCII too: Ø gives ø.
TEST(zvbutton_state, AccessKeys) {
  struct Case {
    const char* caption;
    const char* key;
  } cases[] = {{"Sa&ve", "v"}, {"&&Save", ""}, {"&&Sa&ve", "v"}, {"Save&", ""},
               {"&", ""},      {"S", ""},      {"&&&x", "x"},     {"&Øl", "ø"}};
  Fixture fx;
  for (const Case& c : cases) {
    fx.button->SetCaption(c.caption);
    EXPECT_EQ(fx.button->AccessKeys(), c.key) << c.caption;
  }
}

// The log runs on through three press and release pairs and is compared once. It fixes that Click
// comes before the MouseUp of the same release, and that MouseUp is raised even when the release
// falls outside.
TEST(zvbutton_state, MouseTransitions) {
  Fixture fx;
  fx.button->SetSoundClick("");
  fx.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
  EXPECT_TRUE(fx.button->pressed());
  fx.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
  EXPECT_FALSE(fx.button->pressed());
  // Right button: no pressed look and no click.
  fx.Mouse(QEvent::MouseButtonPress, Qt::RightButton, {5, 5});
  EXPECT_FALSE(fx.button->pressed());
  fx.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, {5, 5});
  // Released outside: unpressed, no click.
  fx.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
  fx.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {150, 5});
  EXPECT_FALSE(fx.button->pressed());
  EXPECT_EQ(fx.log, (std::vector<std::string>{"MouseDown 1", "Click", "MouseUp 1", "MouseDown 2",
                                              "MouseUp 2", "MouseDown 1", "MouseUp 1"}));
  // A frame raises nothing.
  fx.button->SetOffice2003ButtonType(zvButton::Frame);
  // Cleared after the type is set, so only what the following events raise is counted.
  fx.log.clear();
  fx.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
  fx.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
  fx.Mouse(QEvent::MouseMove, Qt::NoButton, {6, 6});
  EXPECT_TRUE(fx.log.empty());
}

// The end of a hover is found by polling: each tick asks which window is under the cursor. The
// test calls the tick itself and moves the cursor by changing a variable, with no leave event
// sent.
TEST(zvbutton_state, HoverEndsWhenAnotherWindowIsUnderTheCursor) {
  Fixture fx;
  long under = fx.button->hWnd();
  // The function captures a local by reference, so assigning to it later changes the answer. The
  // hook must be cleared before the test returns; the checks in between are EXPECTs, which do not
  // leave the test early.
  ctlhost::SetWindowUnderCursor([&] { return under; });
  fx.Mouse(QEvent::MouseMove, Qt::NoButton, {5, 5});
  EXPECT_TRUE(fx.button->hover());
  fx.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
  fx.button->OverTimerTick();
  EXPECT_TRUE(fx.button->hover());
  under = 0;
  fx.button->OverTimerTick();
  EXPECT_FALSE(fx.button->hover());
  EXPECT_TRUE(fx.button->pressed());  // pressed again when the mouse comes back
  EXPECT_EQ(fx.log, (std::vector<std::string>{"MouseIn", "MouseDown 1", "MouseOut"}));
  ctlhost::SetWindowUnderCursor({});
}

// The presets are applied one after another to the same button, so what one leaves untouched is
// still visible under the next. Sizes are in twips, 15 to a pixel: 375 is 25 pixels and 255 is 17.
TEST(zvbutton_state, StylePresets) {
  Fixture fx;
  fx.button->SetCaption("Go");
  fx.button->SetOffice2003ButtonType(zvButton::CommandBar);
  EXPECT_EQ(fx.button->RoundCorner(), zvButton::Both);
  // The preset drops the caption "Go" set above.
  EXPECT_EQ(fx.button->Caption(), "");
  EXPECT_EQ(fx.button->HeightTwips(), 375);
  fx.button->SetOffice2003ButtonType(zvButton::xButton);
  EXPECT_EQ(fx.button->HeightTwips(), 255);
  EXPECT_EQ(fx.button->WidthTwips(), 255);
  EXPECT_TRUE(fx.button->Office2003Border());
  EXPECT_EQ(fx.button->RoundCorner(), zvButton::Both);  // left as it was
  fx.button->SetOffice2003ButtonType(zvButton::Label);
  EXPECT_EQ(fx.button->RoundCorner(), zvButton::RoundNone);
  fx.button->SetOffice2003ButtonType(zvButton::MenuButton);
  EXPECT_EQ(fx.button->WidthTwips(), 360);
  // The separator widens the menu button by 90 twips, or 6 pixels, from 360 to 450.
  fx.button->SetMenuSeperator(true);
  EXPECT_EQ(fx.button->WidthTwips(), 450);
  fx.button->SetOffice2003ButtonType(zvButton::Label2003);
  EXPECT_TRUE(fx.button->Font().Bold());
}

// With sizeDefault the width follows the picture and is 32 while there is none. A fixed preset
// wins over the picture: the 48 pixel image then counts as 16.
TEST(zvbutton_state, PictureSizes) {
  Fixture fx;
  fx.button->SetPictureSize(zvButton::sizeDefault);
  EXPECT_EQ(fx.button->PictureWidth(), 32);
  QImage img(48, 48, QImage::Format_RGB32);
  // A new QImage of a given size holds uninitialised pixels, so it is filled before use.
  img.fill(0xFF00FF00u);
  fx.button->SetPicture(ctlhost::StdPicture::FromImage(img));
  EXPECT_EQ(fx.button->PictureWidth(), 48);
  EXPECT_EQ(fx.button->PictureHeight(), 48);
  fx.button->SetPictureSize(zvButton::size16x16);
  EXPECT_EQ(fx.button->PictureHeight(), 16);
}

TEST(zvbutton_state, AThemeChangeHandlerCanSetTheTheme) {
  Fixture fx;
  std::int32_t back = 0;
  // Both arguments are references. The handler receives theme 5 and writes 3, and the button
  // adopts what it finds there afterwards. The colour is copied out, so a handler that never ran
  // would leave 0 and fail the last check.
  fx.button->ThemeChange = [&](com::Value& id, std::int32_t& b) {
    back = b;
    EXPECT_EQ(id.ToLong(), 5);
    id = com::Value(3);
  };
  QEvent change(QEvent::StyleChange);
  QCoreApplication::sendEvent(fx.button, &change);
  EXPECT_EQ(fx.button->CurrentTheme, 3);
  EXPECT_EQ(back, 0xFFE8D6);  // start of the label colours
}

// A click by keyboard is raised on the whole press and release of the space bar, and without
// MouseDown or MouseUp, as the log shows.
TEST(zvbutton_state, SpaceClicksOnceAndEndsUnpressed) {
  Fixture fx;
  fx.button->SetSoundClick("");
  fx.Key(QEvent::KeyPress, Qt::Key_Space, " ");
  EXPECT_TRUE(fx.button->pressed());
  fx.Key(QEvent::KeyRelease, Qt::Key_Space, " ");
  EXPECT_FALSE(fx.button->pressed());
  EXPECT_EQ(fx.log, (std::vector<std::string>{"Click"}));
  // The next press shows pressed again; another key clicks nothing.
  fx.Key(QEvent::KeyPress, Qt::Key_Space, " ");
  EXPECT_TRUE(fx.button->pressed());
  fx.Key(QEvent::KeyRelease, Qt::Key_Space, " ");
  fx.Key(QEvent::KeyPress, Qt::Key_A, "a");
  fx.Key(QEvent::KeyRelease, Qt::Key_A, "a");
  EXPECT_EQ(fx.log, (std::vector<std::string>{"Click", "Click"}));
}

// Keys pressed before the space bar leave it working: each case ends with a space click.
TEST(zvbutton_state, OtherKeysBeforeSpaceLeaveItClicking) {
  const std::vector<std::vector<std::pair<int, QString>>> cases = {
      {{Qt::Key_Return, "\r"}},
      {{Qt::Key_A, "a"}, {Qt::Key_Tab, "\t"}},
      {{Qt::Key_Shift, ""}, {Qt::Key_Space, " "}, {Qt::Key_B, "b"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // A new button for each case keeps one key sequence from affecting the next.
    Fixture fx;
    fx.button->SetSoundClick("");
    std::size_t clicks = 0;
    for (const auto& [key, text] : cases[i]) {
      fx.Key(QEvent::KeyPress, key, text);
      fx.Key(QEvent::KeyRelease, key, text);
      // A space inside the sequence clicks too. The third case contains one, so two clicks are
      // expected at the end; the other cases expect one.
      if (key == Qt::Key_Space) ++clicks;
      EXPECT_FALSE(fx.button->pressed());
    }
    fx.Key(QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(fx.button->pressed());
    fx.Key(QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_FALSE(fx.button->pressed());
    EXPECT_EQ(fx.log, std::vector<std::string>(clicks + 1, "Click"));
  }
}

// The focus leaves while the space bar is down: its release goes elsewhere and clicks nothing
// here, and the space bar works again when the focus comes back.
TEST(zvbutton_state, FocusLostWithTheSpaceBarDownLeavesItWorking) {
  Fixture fx;
  fx.button->SetSoundClick("");
  fx.Key(QEvent::KeyPress, Qt::Key_Space, " ");
  ASSERT_TRUE(fx.button->pressed());
  // The event is sent directly, so the button sees a loss of focus without another widget taking
  // it.
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(fx.button, &out);
  EXPECT_FALSE(fx.button->pressed());
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(fx.button, &in);
  fx.Key(QEvent::KeyPress, Qt::Key_Space, " ");
  EXPECT_TRUE(fx.button->pressed());
  fx.Key(QEvent::KeyRelease, Qt::Key_Space, " ");
  EXPECT_FALSE(fx.button->pressed());
  // Two presses but one Click: the first press was ended by the focus leaving, and only the second
  // got its release.
  EXPECT_EQ(fx.log, (std::vector<std::string>{"Click"}));
}

// Records each request instead of playing it. Entries at the same index of the two vectors belong
// to the same call, and true reports success to the caller.
class FakePlayer : public ctlhost::SoundPlayer {
 public:
  bool PlayFile(const std::filesystem::path& f, bool async) override {
    played.push_back(f);
    asyncs.push_back(async);
    return true;
  }
  std::vector<std::filesystem::path> played;
  std::vector<bool> asyncs;
};

// The property holds a relative path with backslashes. The button must resolve it against the
// program folder, not the current directory, and ask for asynchronous play.
TEST(zvbutton_state, AClickPlaysTheClickSoundOfTheProgramFolder) {
  const auto folder = fsys::ProgramFolder() / "resources";
  std::filesystem::create_directories(folder);
  testsupport::WriteFile(folder / "click.wav", "RIFF");
  // Declared before the fixture so that it outlives the button that plays through it.
  FakePlayer fake;
  ctlhost::SetSoundPlayer(&fake);
  Fixture fx;
  fx.button->SetSoundClick(".\\resources\\click.wav");
  fx.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
  fx.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
  // Taken out before the ASSERT below, which could leave the test early with the hook still
  // pointing at a destroyed local.
  ctlhost::SetSoundPlayer(nullptr);
  ASSERT_EQ(fake.played.size(), 1u);
  EXPECT_EQ(fake.played[0], folder / "click.wav");
  EXPECT_TRUE(fake.asyncs[0]);
  std::filesystem::remove(folder / "click.wav");
}

// Identifiers and names reach the same members, and names match whatever their case. Values are
// converted to the member's type: 12 becomes the string "12", while "maybe" has no Boolean meaning
// and gives error 13.
TEST(zvbutton_state, MembersByDispatchIdentifier) {
  Fixture fx;
  com::DispArgs caption{com::Value("&Open")};
  ASSERT_FALSE(fx.button->Invoke(0x68030010, com::DispKind::kLet, caption));
  EXPECT_EQ(fx.button->AccessKeys(), "o");
  ASSERT_FALSE(fx.button->Let("SoundOver", com::Value(12)));
  com::Value over;
  ASSERT_FALSE(fx.button->Get("soundover", &over));
  EXPECT_EQ(over.type(), com::Value::Type::kString);
  EXPECT_EQ(over.ToString(), "12");
  EXPECT_EQ(fx.button->Table().IdOfName("ThemeChange"), 11);
  EXPECT_EQ(fx.button->Let("Checked", com::Value("maybe")).Number, 13);
}

// What hosts drive late-bound besides the plain values: the font object, the three pictures
// and the colour record, by dispatch identifier.
TEST(zvbutton_state, FontPicturesAndColourRecordLateBound) {
  Fixture fx;
  fx.button->SetCaption("A");  // fits at any of the sizes below, so it is drawn in the font set
  com::DispArgs none;
  com::Value font;
  ASSERT_FALSE(fx.button->Invoke(0xFFFFFE00, com::DispKind::kGet, none, &font));
  ASSERT_NE(font.ToObject(), nullptr);
  // The font handed out is the button's own: a change reaches the drawing font.
  ASSERT_FALSE(font.ToObject()->Let("Size", com::Value(14)));
  ASSERT_FALSE(font.ToObject()->Let("Bold", com::Value(true)));
  EXPECT_EQ(fx.button->Font().Size(), 14);
  EXPECT_EQ(fx.button->DrawingFont().Size(), 14);
  EXPECT_TRUE(fx.button->DrawingFont().Bold());
  // A set copies name, size and styles from another font.
  ctlhost::StdFont other{"Arial", 10};
  other.SetItalic(true);
  ctlhost::FontObject otherObject(other);
  com::DispArgs fontArg{com::Value(static_cast<com::Dispatch*>(&otherObject))};
  ASSERT_FALSE(fx.button->Invoke(0xFFFFFE00, com::DispKind::kSet, fontArg));
  EXPECT_EQ(fx.button->DrawingFont().Name(), "Arial");
  EXPECT_EQ(fx.button->DrawingFont().Size(), 10);
  EXPECT_TRUE(fx.button->DrawingFont().Italic());
  // Bold was switched on above, so this shows that a set replaces the styles instead of adding to
  // them.
  EXPECT_FALSE(fx.button->DrawingFont().Bold());

  QImage img(48, 48, QImage::Format_RGB32);
  img.fill(0xFF00FF00u);
  ctlhost::PictureObject picture(ctlhost::StdPicture::FromImage(img));
  com::Dispatch* const pictureArg = &picture;
  // Without this preset the width would stay fixed and could not show that the picture arrived.
  fx.button->SetPictureSize(zvButton::sizeDefault);
  for (long id : {0x6803000E, 0x6803000A, 0x68030012}) {
    com::DispArgs arg{com::Value(pictureArg)};
    ASSERT_FALSE(fx.button->Invoke(id, com::DispKind::kSet, arg)) << id;
  }
  EXPECT_EQ(fx.button->Picture(), picture.picture());
  EXPECT_EQ(fx.button->PictureWidth(), 48);
  EXPECT_EQ(fx.button->PictureHover(), picture.picture());
  EXPECT_EQ(fx.button->MouseIcon(), picture.picture());
  // A get hands out a picture object: what one button gives, another takes.
  for (long id : {0x6803000E, 0x6803000A, 0x68030012}) {
    com::Value got;
    ASSERT_FALSE(fx.button->Invoke(id, com::DispKind::kGet, none, &got)) << id;
    ASSERT_TRUE(got.IsObject()) << id;
    // The value only promises a dispatch object; the concrete type is needed to reach the picture
    // inside.
    auto* object = dynamic_cast<ctlhost::PictureObject*>(got.ToObject());
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object->picture(), picture.picture()) << id;
  }
  {
    Fixture second;
    com::Value got;
    ASSERT_FALSE(fx.button->Get("Picture", &got));
    ASSERT_FALSE(second.button->Let("Picture", got));
    EXPECT_EQ(second.button->Picture(), picture.picture());
    EXPECT_EQ(second.button->PictureWidth(), 32);  // its own size preset stays
  }
  // Nothing: no picture, the original size 32 again.
  ASSERT_FALSE(fx.button->Let("Picture", com::Value(static_cast<com::Dispatch*>(nullptr))));
  EXPECT_EQ(fx.button->Picture(), nullptr);
  EXPECT_EQ(fx.button->PictureWidth(), 32);
  {
    // An absent picture is still returned as an object value, with a null pointer in it, so
    // IsObject alone does not tell that there is a picture.
    com::Value got;
    ASSERT_FALSE(fx.button->Get("Picture", &got));
    EXPECT_TRUE(got.IsObject());
    EXPECT_EQ(got.ToObject(), nullptr);
  }
  // A picture object passed where a font is expected is refused with error 91.
  com::DispArgs font2{com::Value(pictureArg)};
  EXPECT_EQ(fx.button->Invoke(0xFFFFFE00, com::DispKind::kSet, font2).Number, 91);

  // The colour record, field by field as GetButtonColor fills it.
  com::Value record;
  ASSERT_FALSE(fx.button->Invoke(0x60030050, com::DispKind::kMethod, none, &record));
  ASSERT_NE(record.ToObject(), nullptr);
  const zv::tMenuColorType expected = fx.button->GetButtonColor();
  // Walks nested records by name. For MenuButton, Back, StartColor, the first two steps return
  // objects and move on to them, while the last returns a number, which leaves the object alone
  // and becomes the result.
  auto field = [](com::Dispatch* o, const std::vector<std::string>& path) {
    com::Value v;
    for (const std::string& name : path) {
      EXPECT_FALSE(o->Get(name, &v)) << name;
      if (v.ToObject()) o = v.ToObject();
    }
    return v.ToLong();
  };
  EXPECT_EQ(field(record.ToObject(), {"MenuButton", "Back", "StartColor"}),
            expected.MenuButton.Back.StartColor);
  EXPECT_EQ(field(record.ToObject(), {"MenuButton", "Back", "StopColor"}),
            expected.MenuButton.Back.StopColor);
  EXPECT_EQ(field(record.ToObject(), {"NavigationButton", "Frame", "StartColor"}),
            expected.NavigationButton.Frame.StartColor);
  EXPECT_EQ(field(record.ToObject(), {"ToolBar", "Back", "StartColor"}),
            expected.ToolBar.Back.StartColor);
  EXPECT_EQ(field(record.ToObject(), {"ToolBar", "Press", "StopColor"}), 0);  // not filled
  EXPECT_EQ(field(record.ToObject(), {"DefaultBackColor"}), expected.DefaultBackColor);
  // Guards the checks above: if these colours were equal, mixed-up fields could pass unnoticed.
  EXPECT_NE(expected.MenuButton.Back.StopColor, expected.NavigationButton.Frame.StartColor);
}

}  // namespace
