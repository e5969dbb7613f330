// The tools page, the message window and the about and news windows on an X display of their
// own, in both languages: their links and buttons, their texts and a picture of each.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>

#include <filesystem>
#include <string>
#include <vector>

#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/forms/frmAbout.h"
#include "manager/forms/frmMessage.h"
#include "manager/forms/frmSplash.h"
#include "manager/forms/frmTools.h"
#include "manager/forms/frmUpdateInfo.h"
#include "manager/messenger/m_Messenger.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "uicontrols/zvButton.h"

namespace {

namespace fs = std::filesystem;
using strings::Language;

// Initialising this at namespace scope registers the environment before main runs the tests, so
// the display is up before the first window is made. GoogleTest owns the object from then on, so
// nothing here may delete it.
[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("1024x768x24", "lt-tools"));

// The tag goes into the picture names, so that the second language does not overwrite the pictures
// of the first.
const std::pair<Language, const char*> kLanguages[] = {{Language::kEnglish, "en"},
                                                       {Language::kNorwegian, "no"}};

// Looked up at the time of the call, so it must run after SetLanguageOverride to give the text of
// the language under test.
std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// The tolerance holds for each channel on its own. With the default of 8, an expected red of 0x15
// (21) accepts 13 to 29.
bool Near(QRgb a, QRgb b, int tolerance = 8) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The window as the screen shows it, from the root window, kept as a PNG.
QImage Shoot(QWidget& w, const std::string& name) {
  // The event loop runs for 400 ms so that the window is mapped and painted before the screen is
  // captured.
  testsupport::RunEventsFor(400);
  const fs::path root = testsupport::ArtifactsDir() / ("root-" + name);
  testsupport::RunTool("import -window root " + root.string());
  // The crop follows the window's frame, so pixel (0, 0) is the frame's corner and not the client
  // area's. Callers that probe a pixel add the offset between geometry() and frameGeometry(). If
  // the capture cannot be loaded, the copy is a null image, which callers can test for.
  QImage shot = QImage(QString::fromStdString(root.string())).copy(w.frameGeometry());
  fs::remove(root);
  shot.save(QString::fromStdString((testsupport::ArtifactsDir() / name).string()));
  return shot;
}

// A stub xdg-open first on PATH that writes each argument on a line of its log.
class StubOpener {
 public:
  StubOpener() {
    testsupport::WriteFile(
        dir_ / "xdg-open",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log_.string() + "'; done\n");
    // The execute permission is needed, as a search of PATH for a program to run passes over files
    // without it.
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
  }
  // The log exists only once the stub has run with an argument, so an empty string means that
  // nothing has been opened yet.
  std::string Log() const { return fs::exists(log_) ? testsupport::ReadFile(log_) : std::string(); }

 private:
  // The order of these members matters: log_ and path_ are built from dir_, and env_ from path_.
  // Destruction runs the other way, so env_ goes while the folder still exists.
  testsupport::TempDir dir_;
  fs::path log_ = dir_ / "argv.log";
  // The old PATH stays behind the stub's folder, so that tools such as import and xdotool are
  // still found.
  std::string path_ = dir_.path().string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
  testsupport::ScopedEnv env_{"PATH", path_.c_str()};
};

TEST(tools_page, LinksReachTheirWindowsOrTheDispatcherInBothLanguages) {
  for (auto [language, tag] : kLanguages) {
    strings::SetLanguageOverride(language);
    std::vector<std::string> calls;
    manager::ToolsContext c;
    // The two callbacks write to one list, so the order of windows and commands is checked
    // together, and " owned" marks the calls that ask for an owner.
    c.showModal = [&calls](const std::string& form, bool owner) {
      calls.push_back("show " + form + (owner ? " owned" : ""));
    };
    c.executeCommand = [&calls](const std::string& caption) { calls.push_back("run " + caption); };
    c.holderBackColor = [] { return 0x00E0C0A0u; };  // RGB A0 C0 E0
    auto* page = new manager::frmTools(c);
    // At 15 twips a pixel, this size makes the panel checked below (700 * 15 - 200) / 15 = 686
    // wide and (520 * 15 - 100) / 15 = 513 high, as integer division drops the rest.
    page->setGeometry(100, 50, 700, 520);
    page->show();
    EXPECT_EQ(page->Label1->text().toStdString(), Res(2100));
    // The captions as the page must show them, top to bottom.
    static const char* const kCaptions[2][8] = {
        {"Start discovery", "Manuell import of DAT files",
         "Look for units who has not recently been updated", "Compress database",
         "Import Lumitax Database", "Verify Database", "Check for duplicate units",
         "Import Rules Configuration"},
        {"Starte enhetsutforsker", "Manuell Import av DAT-filer",
         "Sjekke for enheter som ikke er oppdatert i databasen", "Komprimere databasen",
         "Importere Lumitax database", "Databasesjekk", "Sjekke for duplikate enheter i databasen",
         "Oppsett av import regler"}};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(page->Label[i]->text().toStdString(),
                kCaptions[language == Language::kNorwegian ? 1 : 0][i])
          << i;
    // Eight clicks give six entries: -1 and 8 lie outside the labels 0 to 7 and must do nothing.
    // Link 4 runs the command of string 1458 and link 6 that of 1468.
    for (int i : {-1, 0, 1, 2, 4, 6, 7, 8}) page->Link_Click(i);
    const std::vector<std::string> expected = {"show frmDiscovery", "show frmImport",
                                               "show frmDBTools",   "run " + Res(1458),
                                               "run " + Res(1468),  "show frmImportRules owned"};
    EXPECT_EQ(calls, expected);
    calls.clear();
    for (int i : {0, 4}) page->zvButton[i]->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"show frmDiscovery", "run " + Res(1458)}));
    // A click on the link text itself.
    calls.clear();
    // Only a release is sent, with no press before it, so the link has to act on the release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page->Label[6], &release);
    EXPECT_EQ(calls, (std::vector<std::string>{"run " + Res(1468)}));
    // The panel sits 50 twips down, 200 narrower and 100 lower than the page.
    EXPECT_EQ(page->zvButton1->geometry(),
              QRect(0, 3, (page->width() * 15 - 200) / 15, (page->height() * 15 - 100) / 15));
    // QRect::right() is the last pixel inside, x + width - 1, so one is added to get the edge. The
    // line ends 48 pixels short of the panel's right side.
    EXPECT_EQ(page->headLine[0]->geometry().right() + 1, page->zvButton1->width() - 48);
    const QImage shot = Shoot(*page, std::string("tools-page-") + tag + ".png");
    ASSERT_FALSE(shot.isNull());
    // A point four pixels inside the label, moved by the frame's offset because the picture starts
    // at the frame.
    const QPoint title = page->Label1->mapTo(page, QPoint(4, 4)) +
                         (page->geometry().topLeft() - page->frameGeometry().topLeft());
    EXPECT_TRUE(Near(shot.pixel(title), qRgb(0x15, 0x42, 0x8B))) << std::hex << shot.pixel(title);
    page->Unload();
  }
  // The override is global, so it is cleared for the tests that run after this one.
  strings::SetLanguageOverride(std::nullopt);
}

TEST(about_, VersionLineAndTheLinkOpenedAsOneArgument) {
  StubOpener opener;
  for (auto [language, tag] : kLanguages) {
    strings::SetLanguageOverride(language);
    EXPECT_EQ(manager::SplashVersionText(3, 0, 5),
              language == Language::kEnglish ? "Version 3.05" : "Versjon 3.05");
    auto* about = new manager::frmAbout();
    about->show();
    EXPECT_EQ(about->Version->text().toStdString(), manager::SplashVersionLine());
    EXPECT_EQ(about->Command1->text().toStdString(), Res(702));
    // Dropping one character is right only while the "&" stands first in the string.
    EXPECT_EQ(about->windowTitle().toStdString(), Res(1425).substr(1));  // without its "&"
    const QImage shot = Shoot(*about, std::string("about-") + tag + ".png");
    ASSERT_FALSE(shot.isNull());
    // The link is drawn blue.
    const QRect link(about->Label5->mapTo(about, QPoint(0, 0)) +
                         (about->geometry().topLeft() - about->frameGeometry().topLeft()),
                     about->Label5->size());
    // A tolerance of 60 also counts the softened edges of the letters: red and green up to 60,
    // blue from 195. Each match adds one.
    int blue = 0;
    for (int y = link.top(); y <= link.bottom(); ++y)
      for (int x = link.left(); x <= link.right(); ++x)
        blue += Near(shot.pixel(x, y), qRgb(0, 0, 255), 60);
    EXPECT_GT(blue, 20);
    // The link is clicked in one language only, so the log must still hold a single line at the
    // end of the test.
    if (language == Language::kEnglish) {
      const QPoint at = about->Label5->mapToGlobal(QPoint(8, about->Label5->height() / 2));
      // The click goes through the X server at screen coordinates, so it also shows that the label
      // can be reached by the pointer.
      testsupport::RunTool("xdotool mousemove " + std::to_string(at.x()) + " " +
                           std::to_string(at.y()) + " click 1");
      // The opener is a process of its own, so its log is polled for up to 40 * 50 ms = 2 seconds,
      // ending at the first output.
      for (int i = 0; i < 40 && opener.Log().empty(); ++i) testsupport::RunEventsFor(50);
      // The stub writes a line for each argument, so an address split in two would show as two
      // lines.
      EXPECT_EQ(opener.Log(), manager::ProductWebAddress() + "\n");
    }
    about->Command1->click();
  }
  strings::SetLanguageOverride(std::nullopt);
  for (const char* refused :
       {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.no", "http://", "/usr/bin/id"})
    EXPECT_FALSE(manager::OpenWebAddress(refused)) << refused;
  // Gives an opener started by a refused address time to write its line before the log is compared
  // again.
  testsupport::RunEventsFor(300);
  EXPECT_EQ(opener.Log(), manager::ProductWebAddress() + "\n");
}

TEST(about_, NewsWindowShowsTheFileIgnoresKeysAndCopiesThroughItsMenu) {
  testsupport::TempDir folder;
  fs::copy_file(testsupport::SourceDir() / "tests/manager/forms/fixtures/news-links.rtf",
                folder / "news.rtf");
  for (auto [language, tag] : kLanguages) {
    strings::SetLanguageOverride(language);
    auto* news = new manager::frmUpdateInfo(folder.path());
    news->show();
    // The title and the button are expected in Norwegian in both passes, unlike the texts of the
    // other windows here.
    EXPECT_EQ(news->windowTitle(), "Oppdateringsinformasjon");
    EXPECT_EQ(news->Command1->text(), "Lukk");
    const QString text = news->RichTextBox1->toPlainText();
    EXPECT_TRUE(text.contains(u8"Bedre støtte for skrivere.")) << text.toStdString();
    EXPECT_TRUE(text.contains("http://example.org/nyheter"));
    Shoot(*news, std::string("news-") + tag + ".png");
    // Keys change nothing.
    for (int key : {Qt::Key_X, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return}) {
      // Only the X key carries text, since an editor inserts the text of the event and not its key
      // code. Delete, Backspace and Return act by their code.
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_X ? "x" : "");
      QApplication::sendEvent(news->RichTextBox1, &press);
    }
    EXPECT_EQ(news->RichTextBox1->toPlainText(), text);
    // Select a word, copy it through the right-click menu.
    QTextCursor c(news->RichTextBox1->document());
    // The index in the plain text serves as the document position, and the five characters after
    // it are the word "Bedre".
    c.setPosition(text.indexOf("Bedre"));
    c.setPosition(text.indexOf("Bedre") + 5, QTextCursor::KeepAnchor);
    news->RichTextBox1->setTextCursor(c);
    // Emptied first, so that the word found later can only have come from the menu's Copy.
    QApplication::clipboard()->clear();
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(20, 20),
                      news->RichTextBox1->viewport()->mapToGlobal(QPointF(20, 20)), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(news->RichTextBox1->viewport(), &right);
    ASSERT_NE(news->LastMenu(), nullptr);
    QAction* copy = nullptr;
    for (QAction* a : news->LastMenu()->actions())
      if (a->text() == "Copy") copy = a;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Bedre");
    news->LastMenu()->close();
    news->Command1->click();
    testsupport::RunEventsFor(100);
  }
  strings::SetLanguageOverride(std::nullopt);
  // No file: an empty box and no message.
  testsupport::TempDir empty;
  auto* news = new manager::frmUpdateInfo(empty.path());
  EXPECT_TRUE(news->RichTextBox1->toPlainText().isEmpty());
  news->Unload();
}

TEST(mailslot, MessageWindowSendsTheBoxesAndShowsTheStatus) {
  for (auto [language, tag] : kLanguages) {
    strings::SetLanguageOverride(language);
    // A new prompt for each language, so that asked() starts empty. It is declared before the
    // window that is given it and outlives the Unload below.
    ui::ScriptedPrompt prompt;
    auto* window = new manager::frmMessage(prompt);
    window->SetRecipient("PC7");
    window->show();
    EXPECT_EQ(window->windowTitle().toStdString(), Res(1802));
    EXPECT_EQ(window->Text3->text(), "PC7");
    EXPECT_EQ(window->Command3->text(), "&Send");
    window->Text1->setText("admin");
    window->Text2->setPlainText(u8"Ta en pause, så starter vi på nytt.");
    Shoot(*window, std::string("message-") + tag + ".png");
    // An empty message with a recipient set gives the first prompt, kNothingToDo.
    window->Text2->clear();
    window->Command3->click();
    window->Text2->setPlainText("hei");
    // The .invalid domain is reserved and never resolves, so this send fails without depending on
    // the network and gives the second prompt, kWriteError.
    window->SetRecipient("no-such-host.invalid");
    window->Command3->click();
    // An ASSERT, because the lines below index both entries and would read past the end if one
    // were lacking.
    ASSERT_EQ(prompt.asked().size(), 2u);
    EXPECT_EQ(prompt.asked()[0].text, messenger::kNothingToDo);
    EXPECT_EQ(prompt.asked()[0].style, ui::kVbOkOnly);
    EXPECT_EQ(prompt.asked()[1].text, messenger::kWriteError);
    EXPECT_TRUE(window->isVisible()) << "the window stays";
    // The limit of 800 characters must also hold for text set by code: of 900, the last 100 are
    // cut.
    window->Text2->setPlainText(QString(900, 'x'));
    EXPECT_EQ(window->Text2->toPlainText().size(), 800);
    window->Unload();
  }
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
