/*
 * Tests the control host: property storage, fonts, pictures, sound, forms and their registry,
 * drawn controls and property pages. Forms carry the most rules. A registry makes a form through
 * its factory on first use, and unloading runs the form's handlers and destroys the widget, either
 * at once or when the event loop next runs. Two tests replace process-wide hooks, for the sound
 * player and for the window under the cursor, by ones that refer to locals, and clear them before
 * they return. The widgets need a QApplication to exist before these tests start.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <memory>

#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/ctlhost/PropertyPage.h"
#include "platform/ctlhost/Sound.h"
#include "platform/ctlhost/StdFont.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/ctlhost/Window.h"
#include "platform/fs/Folders.h"
#include "tests/support/TestSupport.h"

namespace {

using ctlhost::PropertyBag;
using com::Value;

TEST(PropertyBagTest, KeysWithoutCaseInOrderAndDefaultsNotStored) {
  PropertyBag bag;
  // Equal to its default, so nothing is stored. BackColor on the next line is stored although it
  // is 0, because what counts is the difference from the default.
  bag.WriteProperty("Style", Value(3), Value(3));
  bag.WriteProperty("BackColor", Value(0), Value(16706781));
  bag.WriteProperty("Caption", Value("Go"), Value(""));
  bag.WriteProperty("Enabled", Value(false), Value(true));
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"BackColor", "Caption", "Enabled"}));
  // The 5 would come back if the lookup minded case.
  EXPECT_EQ(bag.ReadProperty("BACKCOLOR", Value(5)).ToLong(), 0);
  // Nothing is stored under this name, so the 3 is the caller's own default.
  EXPECT_EQ(bag.ReadProperty("Style", Value(3)).ToLong(), 3);
  // Writing the default later drops the stored value; order of the rest stays.
  bag.WriteProperty("caption", Value(""), Value(""));
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"BackColor", "Enabled"}));
}

TEST(PropertyBagTest, JsonKeepsTypesFontsAndPictures) {
  PropertyBag bag;
  // The sign bit is set, so this is a negative Long, and it has to come back negative from the
  // text.
  bag.WriteProperty("Long", Value(static_cast<std::int32_t>(0x80000012)));
  bag.WriteProperty("Int", Value(static_cast<std::int16_t>(-5)));
  bag.WriteProperty("Flag", Value(true));
  bag.WriteProperty("Text", Value("æøå"));
  ctlhost::StdFont font("Tahoma", 9, true);
  bag.WriteFont("Font", font, ctlhost::StdFont());
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(0xFF123456u);
  bag.WritePicture("Picture", ctlhost::StdPicture::FromImage(img));
  // A second bag does the reading, so nothing can come from values still held by the first.
  PropertyBag back;
  ASSERT_TRUE(back.FromJson(bag.ToJson()));
  EXPECT_EQ(back.Keys(), bag.Keys());
  // The type is checked as well as the value: Long and Integer are both whole numbers, and the
  // text must keep them apart.
  EXPECT_EQ(back.ReadProperty("Long").type(), Value::Type::kLong);
  EXPECT_EQ(back.ReadProperty("Long").ToLong(), static_cast<std::int32_t>(0x80000012));
  EXPECT_EQ(back.ReadProperty("Int").type(), Value::Type::kInteger);
  EXPECT_EQ(back.ReadProperty("Flag").ToBool(), true);
  EXPECT_EQ(back.ReadProperty("Text").ToString(), "æøå");
  EXPECT_TRUE(back.ReadFont("Font", ctlhost::StdFont()).SameAs(font));
  auto pic = back.ReadPicture("Picture");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->PixelWidth(), 3);
  // One exact pixel, which a lossy image format could not promise.
  EXPECT_EQ(pic->Image().pixel(1, 1), 0xFF123456u);
  std::string why;
  // Well-formed JSON, but not in the form the bag writes, so it is refused with a reason.
  EXPECT_FALSE(back.FromJson("{\"a\":1}", &why));
  EXPECT_FALSE(why.empty());
  // The refused text must not have cleared what the bag held before.
  EXPECT_TRUE(back.Has("Text"));
}

TEST(StdFontTest, SettersTellListenersOnlyOfChanges) {
  ctlhost::StdFont f;
  std::vector<std::string> heard;
  const int token = f.AddListener([&](const std::string& p) { heard.push_back(p); });
  f.SetBold(true);
  // Already bold, so nobody is told. The italic change below comes after the listener is removed,
  // and neither shows up in the list.
  f.SetBold(true);
  f.SetSize(10);
  f.SetName("Tahoma");
  f.RemoveListener(token);
  f.SetItalic(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"Bold", "Size", "Name"}));
  // The name is mapped to a substitute family for drawing.
  EXPECT_EQ(f.ToQFont().family().toStdString(), "Liberation Sans");
  // 10 points at 96 dots per inch are 10 * 96 / 72 = 13.3 pixels, taken as 13.
  EXPECT_EQ(f.ToQFont().pixelSize(), 13);
}

TEST(StdPictureTest, HimetricSizesAndTypes) {
  QImage img(48, 16, QImage::Format_ARGB32);
  img.fill(0u);
  auto icon = ctlhost::StdPicture::FromImage(img, ctlhost::StdPicture::kIcon);
  EXPECT_EQ(icon->type(), ctlhost::StdPicture::kIcon);
  // Himetric units are hundredths of a millimetre, 2540 to the inch. At 96 pixels to the inch, 48
  // pixels give 1270, and 16 give 423.3, stored as 423.
  EXPECT_EQ(icon->Width(), 1270);
  EXPECT_EQ(icon->Height(), 423);
  EXPECT_EQ(ctlhost::StdPicture::ToPixels(icon->Width()), 48);
  EXPECT_NE(icon->Handle(), 0u);
  ctlhost::StdPicture empty;
  EXPECT_EQ(empty.type(), ctlhost::StdPicture::kNone);
  EXPECT_EQ(empty.Handle(), 0u);
}

// Notes each path it is handed and reports success, so the test needs no sound device and can see
// which names got as far as the player.
class FakePlayer : public ctlhost::SoundPlayer {
 public:
  bool PlayFile(const std::filesystem::path& f, bool) override {
    played.push_back(f);
    return true;
  }
  std::vector<std::filesystem::path> played;
};

TEST(SoundTest, RelativeNamesLieInTheProgramFolderAndOnlyRegularFilesPlay) {
  FakePlayer fake;
  ctlhost::SetSoundPlayer(&fake);
  const auto folder = fsys::ProgramFolder() / "sound-test";
  // A folder with the ending of a sound file: existing under the right name is not enough to be
  // played.
  std::filesystem::create_directories(folder / "dir.wav");
  testsupport::WriteFile(folder / "a.wav", "RIFF");
  // The name uses backslashes and is relative, yet the player must receive the full path of the
  // file in the program folder.
  EXPECT_TRUE(ctlhost::PlaySound(".\\sound-test\\a.wav", ctlhost::kSndAsync | ctlhost::kSndFilename));
  EXPECT_FALSE(ctlhost::PlaySound(".\\sound-test\\dir.wav", ctlhost::kSndFilename));
  EXPECT_FALSE(ctlhost::PlaySound(".\\sound-test\\none.wav", ctlhost::kSndFilename));
  EXPECT_FALSE(ctlhost::PlaySound("", ctlhost::kSndFilename));
  // The three refused names were stopped before they reached the player.
  ASSERT_EQ(fake.played.size(), 1u);
  EXPECT_EQ(fake.played[0], folder / "a.wav");
  // The player is a local of this test, so it must be taken out before it goes out of scope.
  ctlhost::SetSoundPlayer(nullptr);
  std::filesystem::remove_all(folder);
}

TEST(FormRegistryTest, FormsAreMadeOnFirstUseAndGoneAfterUnload) {
  ctlhost::FormRegistry forms;
  int made = 0, unloaded = 0;
  forms.Register("frmHome", [&] {
    // Counts the factory's runs. The second Get returns the same form without another run, so the
    // total stays 1.
    ++made;
    auto* f = new ctlhost::Form("frmHome");
    f->AddUnloadHandler([&] { ++unloaded; });
    return f;
  });
  EXPECT_FALSE(forms.IsFormLoaded("frmHome"));
  ctlhost::Form* f = forms.Get("frmHome");
  ASSERT_TRUE(f);
  EXPECT_EQ(forms.Get("frmHome"), f);
  EXPECT_TRUE(forms.IsFormLoaded("frmHome"));
  // Form names mind case here, unlike the property names in the bag.
  EXPECT_FALSE(forms.IsFormLoaded("FRMHOME"));
  EXPECT_EQ(forms.Get("frmOther"), nullptr);
  QPointer<QWidget> watch(f);
  // Members by name.
  com::DispArgs move{Value(150), Value(300), Value(1500), Value(750)};
  ASSERT_FALSE(f->Invoke("Move", com::DispKind::kMethod, move));
  // The arguments are twips, 15 to the pixel, so 150, 300, 1500 and 750 become 10, 20, 100 and 50.
  EXPECT_EQ(f->geometry(), QRect(10, 20, 100, 50));
  Value h;
  ASSERT_FALSE(f->Get("hWnd", &h));
  EXPECT_EQ(ctlhost::WidgetOfHandle(h.ToLong()), f);
  f->Unload();
  // No event loop is running, so the form is destroyed within Unload and f must not be used any
  // more.
  EXPECT_TRUE(watch.isNull());
  EXPECT_FALSE(forms.IsFormLoaded("frmHome"));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(unloaded, 1);
}

// Inside the event loop a widget of the form may unload it from its own handler and go on:
// the form is gone only once the loop runs again.
TEST(FormTest, UnloadInsideTheEventLoopWaitsForTheLoop) {
  ctlhost::FormRegistry forms;
  forms.Register("frmHome", [] { return new ctlhost::Form("frmHome"); });
  ctlhost::Form* f = forms.Get("frmHome");
  ASSERT_TRUE(f);
  auto* button = new QPushButton("Close", f);
  QPointer<QWidget> watch(f);
  // Taken inside the handler, because once the loop has gone on the form no longer exists to be
  // asked.
  bool aliveAfterUnload = false;
  QString caption;
  QObject::connect(button, &QPushButton::clicked, [&] {
    f->Unload();
    aliveAfterUnload = !watch.isNull();
    caption = button->text();  // the handler's own widget is still there
  });
  QEventLoop loop;
  // Queued, so that the click happens while the loop runs. A direct click before exec would take
  // the path that destroys at once.
  QTimer::singleShot(0, button, [button] { button->click(); });
  // The loop goes on for a while after the click, which gives the postponed destruction its turn
  // before the checks.
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(aliveAfterUnload);
  EXPECT_EQ(caption, "Close");
  EXPECT_FALSE(forms.IsFormLoaded("frmHome"));
  EXPECT_TRUE(watch.isNull());
}

// A form with a Qt parent is destroyed with that parent, whoever else holds it: the registry
// must lose it then, and never unload it again, at its own end or on request.
TEST(FormRegistryTest, AFormItsParentDestroysLeavesTheRegistryAndIsUnloadedOnce) {
  enum class End { kDestroyRegistry, kUnloadAll };
  // How a form disappears without the registry being asked to unload it. Each way is paired below
  // with a way for the registry to finish.
  enum class Gone { kParentFormUnloaded, kParentWidgetDeleted, kUnloadedByAnotherForm };
  struct Case {
    const char* what;
    Gone gone;
    End end;
  };
  const Case cases[] = {
      {"registered parent unloaded by the registry's end", Gone::kParentFormUnloaded,
       End::kDestroyRegistry},
      {"registered parent unloaded by UnloadAll", Gone::kParentFormUnloaded, End::kUnloadAll},
      {"parent widget deleted, then the registry ends", Gone::kParentWidgetDeleted,
       End::kDestroyRegistry},
      {"parent widget deleted, then UnloadAll", Gone::kParentWidgetDeleted, End::kUnloadAll},
      {"an earlier form's unload unloads it", Gone::kUnloadedByAnotherForm,
       End::kDestroyRegistry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One record for each form made, however many share a name.
    struct Seen {
      std::string name;
      int unloads = 0;
      int destroyed = 0;
    };
    // The handlers keep pointers to these records. A deque does not move its elements when it
    // grows at the end, as a vector would. It is also declared before the registry, so the records
    // outlive forms that the registry's end destroys.
    std::deque<Seen> seen;
    auto forms = std::make_unique<ctlhost::FormRegistry>();
    auto watch = [&](ctlhost::Form* f) {
      Seen* s = &seen.emplace_back(Seen{f->Name()});
      f->AddUnloadHandler([s] {
        EXPECT_EQ(s->destroyed, 0) << s->name << " unloaded after it was destroyed";
        ++s->unloads;
      });
      // Connected without a receiver, as the form itself is being destroyed when the signal comes.
      QObject::connect(f, &QObject::destroyed, [s] { ++s->destroyed; });
      return f;
    };
    std::unique_ptr<QWidget> owner;
    QWidget* parent = nullptr;
    if (c.gone == Gone::kParentWidgetDeleted) {
      owner = std::make_unique<QWidget>();
      parent = owner.get();
    } else {
      // Here the child's parent is itself in the registry, so unloading the parent takes away a
      // second form that the registry also holds.
      forms->Register("frmMain", [&] { return watch(new ctlhost::Form("frmMain")); });
      parent = forms->Get("frmMain");
    }
    forms->Register("frmChild", [&] { return watch(new ctlhost::Form("frmChild", parent)); });
    ctlhost::Form* child = forms->Get("frmChild");
    ASSERT_TRUE(child);
    forms->Register("frmLast", [&] { return watch(new ctlhost::Form("frmLast")); });
    ASSERT_TRUE(forms->Get("frmLast"));
    if (c.gone == Gone::kUnloadedByAnotherForm) {
      // The main window's end unloads what it hosts, as the holders do.
      ctlhost::FormRegistry* registry = forms.get();
      // This changes the registry's list in the middle of its own pass over it. The handler keeps
      // the plain pointer because it runs during forms.reset(), when the unique_ptr is already
      // null.
      forms->Get("frmMain")->AddUnloadHandler([registry] { registry->Get("frmLast")->Unload(); });
    }
    if (c.gone == Gone::kParentWidgetDeleted) {
      owner.reset();
      // No frmMain was made in this case, so the first record is the child's.
      EXPECT_EQ(seen.front().destroyed, 1);
      EXPECT_FALSE(forms->IsFormLoaded("frmChild"));
    }
    if (c.end == End::kUnloadAll) {
      forms->UnloadAll();
      EXPECT_TRUE(forms->Forms().empty());
      // The registry goes on: a form is made anew on its next use.
      ctlhost::Form* again = forms->Get("frmLast");
      ASSERT_TRUE(again);
      EXPECT_TRUE(forms->IsFormLoaded("frmLast"));
    }
    forms.reset();
    // Child and last form make 2, frmMain adds 1 unless a plain widget is the parent, and the form
    // made anew after UnloadAll adds 1. A deleted parent widget followed by UnloadAll thus gives 2
    // + 1 = 3.
    const std::size_t made =
        (c.gone == Gone::kParentWidgetDeleted ? 2u : 3u) + (c.end == End::kUnloadAll ? 1u : 0u);
    EXPECT_EQ(seen.size(), made);
    for (const Seen& s : seen) {
      // A form destroyed along with its parent may never have been unloaded, so none is allowed
      // here, but two are not. Destruction must happen exactly once.
      EXPECT_LE(s.unloads, 1) << s.name;
      EXPECT_EQ(s.destroyed, 1) << s.name;
    }
  }
}

TEST(DrawnControlTest, TheBackImageFollowsTheSizeAndKeepsWhatWasDrawn) {
  ctlhost::DrawnControl c;
  c.SetSurfaceColor(0x00FF00);
  c.show();
  c.resize(10, 10);
  c.Cls();
  gdi::SetPixel(c.hDC(), 2, 2, 0x0000FF);
  c.resize(20, 12);
  EXPECT_EQ(c.BackImage().size(), QSize(20, 12));
  // The pixel drawn before the resize is still there, while the one at 15, 11 lies outside the old
  // 10 by 10 image and shows the surface colour.
  EXPECT_EQ(gdi::GetPixel(c.hDC(), 2, 2), 0x0000FFu);
  EXPECT_EQ(gdi::GetPixel(c.hDC(), 15, 11), 0x00FF00u);
  // 20 pixels at 15 twips each.
  EXPECT_EQ(c.WidthTwips(), 300);
  long seen = 0;
  ctlhost::SetWindowUnderCursor([&] { return seen = c.hWnd(); });
  EXPECT_EQ(ctlhost::WindowUnderCursor(), c.hWnd());
  // The hook refers to locals of this test, so it is cleared before they go.
  ctlhost::SetWindowUnderCursor({});
}

// A page that records the protocol's calls and marks itself changed on request.
class CountingPage : public ctlhost::PropertyPage {
 public:
  CountingPage() : PropertyPage("Counting") { resize(100, 50); }
  std::vector<std::string> calls;

 protected:
  void OnInitialize() override { calls.push_back("init"); }
  void OnSelectionChanged() override {
    calls.push_back("select " + std::to_string(SelectedControls().size()));
  }
  void OnApplyChanges() override {
    calls.push_back("apply");
    // Applying ends the changed state, and this is what turns the host's Apply off again.
    SetChanged(false);
  }
};

// An object with an empty member table. The page test needs it just as something to select and to
// compare by identity.
struct NoMembers : com::Dispatch {
  const com::DispatchTable& Table() const override {
    static const com::DispatchTable t;
    return t;
  }
};

TEST(PropertyPageTest, TheHostsApplyFollowsTheChangedStateAndRunsOnlyWhenOn) {
  auto* page = new CountingPage;
  ctlhost::PropertyPageHost host(page);
  // Creating the host is enough to initialise the page.
  EXPECT_EQ(page->calls, (std::vector<std::string>{"init"}));
  EXPECT_EQ(host.windowTitle().toStdString(), "Counting");
  EXPECT_EQ(page->size(), QSize(100, 50));
  EXPECT_FALSE(host.ApplyEnabled());
  // With nothing changed, Apply returns false and the page is not called, as the recorded calls at
  // the end confirm.
  EXPECT_FALSE(host.Apply());
  auto a = std::make_shared<NoMembers>();
  auto b = std::make_shared<NoMembers>();
  host.Select({a, b});
  EXPECT_EQ(page->FirstSelected(), a);
  page->SetChanged(true);
  EXPECT_TRUE(host.ApplyEnabled());
  // The button is the same path.
  host.ApplyButton()->click();
  EXPECT_FALSE(host.ApplyEnabled());
  EXPECT_FALSE(host.Apply());
  host.Select({});
  EXPECT_EQ(page->FirstSelected(), nullptr);
  // The host has initialised the page already, so a second call must add no further "init" to the
  // list.
  page->Initialize();
  EXPECT_EQ(page->calls,
            (std::vector<std::string>{"init", "select 2", "apply", "select 0"}));
}

}  // namespace
