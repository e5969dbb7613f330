/*
 * Checks the small helpers of the shell one at a time: address validation, blank collapsing,
 * platform names, form lookup, button lookup by caption, check values, topmost windows and the
 * window update lock. The string helpers work on the caller's string, so both the returned value
 * and the changed argument are compared. The platform version and the update lock are state shared
 * by the process, so the tests that change them put them back before they end. The widget tests
 * need a running QApplication.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <stdexcept>
#include <string>

#include "manager/shell/m_Common.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/Window.h"
#include "platform/winmsg/LockWindowUpdate.h"
#include "uicontrols/zvButton.h"

namespace {

TEST(smallprocs, IsValidIPv4IsAStrictDottedQuadAndTrimsTheText) {
  const struct {
    const char* text;
    bool valid;
    const char* trimmed;
  } cases[] = {
      {"192.168.1.10", true, "192.168.1.10"},
      {" 10.0.0.1 ", true, "10.0.0.1"},
      {"1.2.3.4", true, "1.2.3.4"},
      {"010.000.0.255", true, "010.000.0.255"},
      {"0.0.0.0", true, "0.0.0.0"},
      {"10.0.0.256", false, "10.0.0.256"},
      {"10.0.0.1.", false, "10.0.0.1."},
      {"10.0.0.1.5", false, "10.0.0.1.5"},
      {"10..0.100", false, "10..0.100"},
      {".10.0.100", false, ".10.0.100"},
      {"10.0.0", false, "10.0.0"},
      {"10.0.0.a", false, "10.0.0.a"},
      {"10.0.0.-1", false, "10.0.0.-1"},
      {"10.0.0.+1", false, "10.0.0.+1"},
      {"10.0. 0.1", false, "10.0. 0.1"},
      {"1.2.3.0x1", false, "1.2.3.0x1"},
      {"   ", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(manager::IsValidIPv4(text), c.valid) << c.text;
    EXPECT_EQ(text, c.trimmed) << c.text;
  }
}

TEST(smallprocs, CollapseSpacesCollapsesEveryRunOfBlanksOnly) {
  std::string text = "a  b   c";
  EXPECT_EQ(manager::CollapseSpaces(text), "a b c");
  EXPECT_EQ(text, "a b c");
  std::string plain = "a b\t\tc";
  EXPECT_EQ(manager::CollapseSpaces(plain), "a b\t\tc");
  // A run of 1500 blanks must shrink to one, so a fixed number of halving passes or a bounded
  // buffer would not do. Blanks at the edges also shrink to one rather than being trimmed, and
  // tabs stay.
  std::string many = "x" + std::string(1500, ' ') + "y";
  EXPECT_EQ(manager::CollapseSpaces(many), "x y");
  std::string edges = "  x  ";
  EXPECT_EQ(manager::CollapseSpaces(edges), " x ");
}

TEST(smallprocs, WindowsPlatformNameByIdentifier) {
  EXPECT_EQ(manager::WindowsPlatformName(0), "Windows 32s");
  EXPECT_EQ(manager::WindowsPlatformName(1), "Windows 95");
  EXPECT_EQ(manager::WindowsPlatformName(2), "Windows NT");
  EXPECT_EQ(manager::WindowsPlatformName(3), "");
  EXPECT_EQ(manager::WindowsPlatformName(), "Windows NT");
  // The current version is kept so that it can be set again at the end; the override would
  // otherwise reach later tests in the same process. The third value is the platform identifier: 1
  // gives "Windows 95", and 7 matches no name and gives "".
  const winmsg::OsVersion nt = winmsg::GetVersionEx();
  winmsg::SetVersion({4, 10, 1, true});
  EXPECT_EQ(manager::WindowsPlatformName(), "Windows 95");
  winmsg::SetVersion({4, 0, 7, true});
  EXPECT_EQ(manager::WindowsPlatformName(), "");
  winmsg::SetVersion(nt);
  EXPECT_EQ(manager::WindowsPlatformName(), "Windows NT");
}

TEST(smallprocs, IsFormLoadedComparesTheExactName) {
  ctlhost::FormRegistry forms;
  // Registering only stores the factory. The form counts as loaded once Get has created it, and no
  // longer after Unload.
  forms.Register("frmSplash", [] { return new ctlhost::Form("frmSplash"); });
  EXPECT_FALSE(manager::IsFormLoaded(forms, "frmSplash"));
  ctlhost::Form* splash = forms.Get("frmSplash");
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(manager::IsFormLoaded(forms, "frmSplash"));
  EXPECT_FALSE(manager::IsFormLoaded(forms, "FRMSPLASH"));
  splash->Unload();
  EXPECT_FALSE(manager::IsFormLoaded(forms, "frmSplash"));
}

TEST(smallprocs, ButtonIndexByCaptionFindsTheFirstIndexedButton) {
  QWidget form;
  auto* label = new zv::zvButton(&form);
  label->SetCaption("Units");  // not indexed, but a later match must not reach it
  auto* b0 = new zv::zvButton(&form);
  b0->SetCaption("Home");
  b0->setProperty("Index", 0);
  auto* b3 = new zv::zvButton(&form);
  b3->SetCaption("Software");
  b3->setProperty("Index", 3);
  auto* b4 = new zv::zvButton(&form);
  b4->SetCaption("Software");
  b4->setProperty("Index", 4);
  const auto controls = manager::FormControls(form);
  EXPECT_EQ(manager::ButtonIndexByCaption(controls, "Software"), 3);
  EXPECT_EQ(manager::ButtonIndexByCaption(controls, "Home"), 0);
  // The comparison is case-sensitive, and a caption without a match gives 0. That is also the real
  // index of "Home", so the result alone cannot tell the two apart.
  EXPECT_EQ(manager::ButtonIndexByCaption(controls, "software"), 0);
  EXPECT_EQ(manager::ButtonIndexByCaption(controls, "Missing"), 0);
  // The caption is found, but the button has no "Index" property. This raises an error instead of
  // falling back to 0.
  EXPECT_THROW(manager::ButtonIndexByCaption(controls, "Units"), std::runtime_error);
}

TEST(smallprocs, BoolToCheck) {
  EXPECT_EQ(manager::BoolToCheck(true), 1);
  EXPECT_EQ(manager::BoolToCheck(false), 0);
}

TEST(smallprocs, SetTopMostShowsAHiddenWindowInPlace) {
  QWidget window;
  window.setGeometry(100, 120, 300, 200);
  ASSERT_TRUE(window.isHidden());
  // Qt hides a window when its flags are changed, so the helper has to show it again. The size and
  // the no-activation attribute are checked because the window must come back as it was, without
  // taking the focus.
  manager::SetTopMost(window, true);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(window.size(), QSize(300, 200));
  window.hide();
  manager::SetTopMost(window, false);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window.size(), QSize(300, 200));
}

}  // namespace

namespace {

TEST(smallprocs, LockWindowUpdateHoldsOneWindowAndTheGuardReleasesOnEveryRoad) {
  QWidget a;
  QWidget b;
  const long ha = ctlhost::WindowHandle(&a);
  const long hb = ctlhost::WindowHandle(&b);
  {
    winmsg::WindowUpdateLock lock(ha);
    EXPECT_TRUE(lock.locked());
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_EQ(winmsg::LockedWindow(), ha);
    winmsg::WindowUpdateLock second(hb);  // another window: refused, the first stays locked
    EXPECT_FALSE(second.locked());
    EXPECT_TRUE(b.updatesEnabled());
  }
  EXPECT_TRUE(a.updatesEnabled());
  EXPECT_EQ(winmsg::LockedWindow(), 0);
  try {
    winmsg::WindowUpdateLock lock(hb);
    // The exception leaves the scope while the lock is held, so only the guard's destructor can
    // turn the updates of b on again.
    throw std::runtime_error("step failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(b.updatesEnabled());
  EXPECT_FALSE(winmsg::LockWindowUpdate(987654321));
  // Handle 0 means release, and it succeeds even with nothing locked. An unknown handle is
  // refused.
  EXPECT_TRUE(winmsg::LockWindowUpdate(0));
  {
    auto* gone = new QWidget;
    ASSERT_TRUE(winmsg::LockWindowUpdate(ctlhost::WindowHandle(gone)));
    delete gone;  // a destroyed window holds nothing
  }
  // This succeeds only if deleting the locked widget also cleared the lock; a stale holder would
  // cause a refusal, as for the second window above.
  EXPECT_TRUE(winmsg::LockWindowUpdate(ha));
  EXPECT_TRUE(winmsg::LockWindowUpdate(0));
  EXPECT_TRUE(a.updatesEnabled());
}

}  // namespace
