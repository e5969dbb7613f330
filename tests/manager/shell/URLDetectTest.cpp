/*
 * Checks which texts count as links and what a click on one does. LinkTarget decides what may be
 * opened, OpenLink starts the desktop opener, and FindLinks marks the ranges in a longer text. The
 * Detection tests follow a click from the text box as a notice to its owner form, whose window
 * procedure EnableURLDetect replaces; a released click goes to the opener, and the notice goes on
 * to the earlier procedure. Detection and the opener are shared by the process, so each test turns
 * the one off and restores the other.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QTextEdit>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "manager/shell/TextBoxMessages.h"
#include "manager/shell/mURLDetect.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/Window.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(urldetect, OnlyWebAndMailAddressesAreLinks) {
  const struct {
    const char* text;
    const char* url;  // "" refused
  } cases[] = {
      {"http://example.org/a?b=c", "http://example.org/a?b=c"},
      {"HTTPS://example.org", "HTTPS://example.org"},
      {"www.example.org/x", "http://www.example.org/x"},
      {"mailto:help@example.org", "mailto:help@example.org"},
      {"file:///etc/passwd", ""},
      {"/usr/bin/id", ""},
      {"javascript:x", ""},
      {"ftp://example.org", ""},
      {"http://", ""},
      {"mailto:", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const QUrl url = manager::LinkTarget(c.text);
    // Both sides pass through QUrl, so its own rewriting, such as "HTTPS" to "https", does not
    // count as a difference. A refused link is invalid and compares as an empty text.
    EXPECT_EQ(url.isValid() ? url.toString().toStdString() : std::string(),
              QUrl(c.url).toString().toStdString())
        << c.text;
  }
  const QString longLink = "http://example.org/" + QString(1500 - 19, u'a');
  ASSERT_EQ(longLink.size(), 1500);
  EXPECT_EQ(manager::LinkTarget(longLink).toString().size(), 1023);
}

// The suite's own opener takes the link, with the address as its one argument, also where the
// toolkit knows no desktop; without an opener on PATH the link is not opened.
TEST(urldetect, OpenLinkHandsTheAddressToTheDesktopOpener) {
  testsupport::TempDir dir;
  const auto log = dir / "argv.log";
  // The script writes one line for each argument to a ".part" file and then renames it, so the log
  // exists only once it is complete. mv is called by its full path because PATH will hold nothing
  // but this folder.
  testsupport::WriteFile(
      dir / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string() +
                            ".part'; done\n/bin/mv '" + log.string() + ".part' '" + log.string() +
                            "'\n");
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  {
    testsupport::ScopedEnv env("PATH", dir.path().c_str());
    testsupport::ScopedEnv browser("BROWSER", nullptr);
    ASSERT_TRUE(manager::OpenLink("www.example.org/x?a=b"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The opener is a process of its own and may still be running when OpenLink returns, so the
    // test polls for the log for up to ten seconds.
    while (!std::filesystem::exists(log) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testsupport::ReadFile(log), "http://www.example.org/x?a=b\n");
  }
  testsupport::TempDir empty;
  testsupport::ScopedEnv env("PATH", empty.path().c_str());
  // Fails because no opener can be found on the empty PATH; the next address would be refused in
  // any case.
  EXPECT_FALSE(manager::OpenLink("http://example.org"));
  EXPECT_FALSE(manager::OpenLink("file:///etc/passwd"));
}

TEST(urldetect, FindLinksMarksTheAddressRunsOfAText) {
  const QString text =
      "See www.example.org/news. Or mail mailto:a@b.no, not file:///etc/passwd "
      "(http://x.org/a) nowww.example.org";
  const auto links = manager::FindLinks(text);
  std::vector<QString> found;
  // last is one past the end, so the length is last - first. The full stop, comma and closing
  // bracket after the addresses are left out, and "nowww.example.org" is no link because www must
  // start a word.
  for (const auto& l : links) found.push_back(text.mid(l.first, l.last - l.first));
  EXPECT_EQ(found,
            (std::vector<QString>{"www.example.org/news", "mailto:a@b.no", "http://x.org/a"}));
  EXPECT_TRUE(manager::FindLinks("no links here").empty());
}

// A what's-new window: a rich box on its owner form, the opener recording.
class Detection : public testing::Test {
 protected:
  void SetUp() override {
    form.resize(600, 200);
    box = new QTextEdit(&form);
    box->setGeometry(0, 0, 600, 200);
    rich = manager::AttachTextBoxProcedure(*box, true);
    owner = ctlhost::WindowHandle(&form);
    // What the owner's own procedure sees.
    below = winmsg::NewWindowProc([this](winmsg::HWND h, winmsg::UINT m, winmsg::WPARAM w,
                                         winmsg::LPARAM l) -> winmsg::LRESULT {
      if (m == manager::kWmNotify) ++notices;
      // qtProc is read when a message arrives, not when the lambda is made, so this procedure can
      // be created before the one it forwards to is known.
      return winmsg::CallWindowProc(qtProc, h, m, w, l);
    });
    qtProc = winmsg::SetWindowLong(owner, winmsg::kGwlWndProc, below);
    // Records the address instead of starting a program. The lambda holds this fixture, so
    // TearDown has to put the old opener back before the fixture is gone.
    old = manager::SetUrlOpener([this](const QUrl& url) {
      opened.push_back(url.toString());
      return true;
    });
    form.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    manager::DisableURLDetect();
    manager::SetUrlOpener(old);
  }
  // A mouse event over the character at that position.
  void Mouse(QEvent::Type type, int position) {
    QTextCursor c(box->document());
    c.setPosition(position);
    // The cursor rectangle is a thin caret in front of the character; two pixels to the right
    // lands on the character itself.
    const QPoint p = box->cursorRect(c).center() + QPoint(2, 0);
    // On a release the button is named as the cause but is no longer among those held down, as Qt
    // reports it for a real click.
    QMouseEvent e(type, p, box->viewport()->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &e);
  }
  ctlhost::Form form{"frmUpdateInfo"};
  QTextEdit* box = nullptr;
  winmsg::HWND rich = 0;
  winmsg::HWND owner = 0;
  winmsg::WNDPROC below = 0;
  winmsg::WNDPROC qtProc = 0;
  int notices = 0;
  std::vector<QString> opened;
  manager::UrlOpener old;
};

TEST_F(Detection, urldetect_AReleasedClickOnALinkOpensItPressAndMoveDoNot) {
  box->setPlainText("News at www.example.org/news today");
  manager::EnableURLDetect(rich, owner);
  EXPECT_TRUE(manager::URLDetectActive());
  EXPECT_NE(winmsg::SendMessage(rich, manager::kEmGetEventMask, 0, 0) & manager::kEnmLink, 0);
  Mouse(QEvent::MouseButtonPress, 12);
  Mouse(QEvent::MouseMove, 13);
  EXPECT_TRUE(opened.empty());
  Mouse(QEvent::MouseButtonRelease, 12);
  EXPECT_EQ(opened, (std::vector<QString>{"http://www.example.org/news"}));
  // Every notice went on to the owner's own procedure, the handled one too.
  EXPECT_EQ(notices, 3);
  Mouse(QEvent::MouseButtonRelease, 2);  // plain text
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Detection, urldetect_OtherNoticesPassUntouchedAndASecondEnableKeepsTheFirstBox) {
  box->setPlainText("http://example.org/a");
  manager::EnableURLDetect(rich, owner);
  QTextEdit other(&form);
  const auto otherRich = manager::AttachTextBoxProcedure(other, true);
  // The second call has no effect while detection is active. A notice naming the other box
  // therefore reaches the owner's procedure but opens nothing, while a click in the first box
  // still works.
  manager::EnableURLDetect(otherRich, owner);
  manager::EnLink foreign;
  foreign.hwndFrom = otherRich;
  foreign.code = manager::kEnLink;
  foreign.msg = winmsg::kWmLButtonUp;
  foreign.chrg = {0, 5};
  winmsg::SendMessage(owner, manager::kWmNotify, 0, foreign.lparam());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(notices, 1);
  Mouse(QEvent::MouseButtonRelease, 3);
  EXPECT_EQ(opened, (std::vector<QString>{"http://example.org/a"}));
}

TEST_F(Detection, urldetect_ALongLinkOpensWithItsFirst1023Characters) {
  box->setPlainText("http://example.org/" + QString(1500 - 19, u'a') + " end");
  manager::EnableURLDetect(rich, owner);
  Mouse(QEvent::MouseButtonRelease, 5);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].size(), 1023);
}

TEST_F(Detection, urldetect_AfterDisableNoLinksAndTheOwnerAsBefore) {
  box->setPlainText("see www.example.org");
  manager::EnableURLDetect(rich, owner);
  EXPECT_NE(winmsg::GetWindowLong(owner, winmsg::kGwlWndProc), below);
  manager::DisableURLDetect();
  EXPECT_FALSE(manager::URLDetectActive());
  // Enabling put another procedure in front of the owner's, and disabling must bring back exactly
  // the earlier one, or messages would keep going to a procedure no longer in use.
  EXPECT_EQ(winmsg::GetWindowLong(owner, winmsg::kGwlWndProc), below);
  box->append("and http://example.org");
  Mouse(QEvent::MouseButtonRelease, 6);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(notices, 0);
  // The event mask keeps its link bit.
  EXPECT_NE(winmsg::SendMessage(rich, manager::kEmGetEventMask, 0, 0) & manager::kEnmLink, 0);
  manager::DisableURLDetect();  // a second one does nothing
}

}  // namespace
