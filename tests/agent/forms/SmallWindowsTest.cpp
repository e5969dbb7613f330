/*
 * Runs the three small dialogs offscreen and checks their texts, places and reactions to clicks,
 * with callbacks in place of ending the process, opening a link and sending to the server. The
 * dialog tests run once per language through a parameterised fixture, which sets the override
 * before a form is built and clears it afterwards. Clicks are delivered synchronously, so their
 * effect can be checked on the next line. Each dialog also leaves a screenshot whose name carries
 * the language.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <filesystem>

#include "agent/forms/Form3.h"
#include "agent/forms/Form4.h"
#include "agent/forms/Form6.h"
#include "agent/state/AgentState.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "tests/support/TestSupport.h"

namespace agentforms {
namespace {

// grab() renders the widget itself rather than the screen, so this works offscreen too. A picture
// of the same name is overwritten.
void Save(QWidget* w, const std::string& name) {
  const std::filesystem::path dir = testsupport::ArtifactsDir();
  EXPECT_TRUE(w->grab().save(QString::fromStdString((dir / name).string())));
}

// A left click in the middle of the widget, press and release.
void Click(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  // The fourth button argument differs between the two events: it lists the buttons held after the
  // event, so left for the press and none for the release. sendEvent returns only when the widget
  // has handled it.
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

class SmallWindows : public testing::TestWithParam<strings::Language> {
 protected:
  void SetUp() override { strings::SetLanguageOverride(GetParam()); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  bool norwegian() const { return GetParam() == strings::Language::kNorwegian; }
  // Keeps the screenshots of the two runs apart; without it the second language would overwrite
  // the first.
  std::string tag() const { return norwegian() ? "nb" : "en"; }
};

TEST_P(SmallWindows, Form3ShowsTheTextAndEndsAfterThreeSeconds) {
  int ended = 0;
  Form3 form([&] { ++ended; });
  const std::string text(400, 'x');
  // The tag must come back unchanged, which shows that the message is displayed as plain text and
  // not read as markup.
  form.ErrorMSG("<i>" + text);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle().toStdString(),
            norwegian() ? "Lumitax Agent-feil" : "Lumitax Agent-error");
  EXPECT_EQ(form.Text1()->toPlainText().toStdString(), "<i>" + text);
  EXPECT_EQ(ctlhost::TwipsGeometry(form.Text1()), Form3Geometry().text1);
  EXPECT_EQ(form.size(), QSize(3495 / 15, 1215 / 15));
  EXPECT_EQ(form.Timer1()->interval(), 3000);
  EXPECT_TRUE(form.Timer1()->isActive());
  EXPECT_TRUE(form.Timer1()->isSingleShot());
  // Never early: a coarse timer may tick up to 5 % before its interval.
  EXPECT_EQ(form.Timer1()->timerType(), Qt::PreciseTimer);
  Save(&form, "form3-" + tag() + ".png");
  form.Timer1()->setInterval(1);  // the tick itself, without the wait
  form.Timer1()->start();
  // Bounds the loop to about two seconds, so a timer that does not fire fails the test instead of
  // hanging it.
  QElapsedTimer waited;
  waited.start();
  while (ended == 0 && waited.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(ended, 1);
}

TEST_P(SmallWindows, Form4ShowsTheVersionAndOpensTheLinkWithoutAShell) {
  std::vector<QUrl> opened;
  // Stands in for the system's link opener and records the address, so no browser is started.
  Form4 form(nullptr, [&](const QUrl& url) {
    opened.push_back(url);
    return false;  // a failing opener leaves the window open
  });
  EXPECT_EQ(form.Label2()->text().toStdString(), norwegian() ? "Versjon: 3.00" : "Version: 3.00");
  EXPECT_EQ(form.size(), QSize(5550 / 15, 2640 / 15));
  EXPECT_EQ(ctlhost::TwipsGeometry(form.Label4()), Form4Geometry().label4);
  EXPECT_TRUE(form.Label4()->font().underline());
  EXPECT_EQ(form.Label4()->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
  form.show();
  Save(&form, "form4-" + tag() + ".png");
  Click(form.Label4());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString().toStdString(), kMakersAddress);
  EXPECT_TRUE(form.isVisible());
  // Label3 is what closes the window, and with Accepted as the result.
  Click(form.Label3());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Same rule as in the viewer's title: minor and revision stand together without a dot.
TEST(VersionText, RevisionFollowsTheMinorDirectly) {
  EXPECT_EQ(VersionText("Version", 3, 1, 17), "Version: 3.117");
  EXPECT_EQ(VersionText("Version", 3, 1, 0), "Version: 3.10");
}

TEST_P(SmallWindows, Form6SendsOnlyAName) {
  agent::AgentState state;
  ui::ScriptedPrompt prompt;
  std::vector<std::string> sent;
  // Captured by reference in the sender below, so changing it later makes the same form meet a
  // failed sending.
  agent::SaveInfoResult answer = agent::SaveInfoResult::kSent;
  Form6 form(state, prompt, nullptr, [&](const std::string& server) {
    sent.push_back(server);
    return answer;
  });
  EXPECT_EQ(form.windowTitle().toStdString(),
            norwegian() ? "Lagre til Lumitax Server" : "Save to Lumitax Server");
  EXPECT_EQ(form.Command1()->text().toStdString(), norwegian() ? "Lagre" : "Save");
  EXPECT_EQ(ctlhost::TwipsGeometry(form.Command1()), Form6Geometry().command1);
  // Mapped to the form, because pos() would be relative to the direct parent. The design's 240 and
  // 480 twips are 16 and 32 pixels.
  EXPECT_EQ(form.Text1()->mapTo(&form, QPoint(0, 0)), QPoint(240 / 15, 480 / 15));
  // The fixed caption shows whole, colon included, at its designed place.
  QLabel* label = form.Label1();
  EXPECT_EQ(label->text().toStdString(), "Lumitax Server:");
  EXPECT_EQ(label->mapTo(&form, QPoint(0, 0)), QPoint(240 / 15, 240 / 15));
  EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
  form.show();
  Save(&form, "form6-" + tag() + ".png");

  Click(form.Command1());  // empty: nothing happens
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(form.isVisible());

  form.Text1()->setText(QStringLiteral("srv.example"));
  Click(form.Command1());
  EXPECT_EQ(sent, std::vector<std::string>{"srv.example"});
  EXPECT_TRUE(prompt.asked().empty());
  EXPECT_FALSE(form.isVisible());

  // A failure closes the dialog just as a success does, but leaves one message each time, hence
  // two in the end. The dialog is shown again for each turn because the previous sending closed
  // it.
  for (auto failed : {agent::SaveInfoResult::kNotSent, agent::SaveInfoResult::kNoIdentity}) {
    answer = failed;
    form.show();
    form.Text1()->setText(QStringLiteral("nohost.invalid"));
    form.Command1Click();
    EXPECT_FALSE(form.isVisible());
  }
  ASSERT_EQ(prompt.asked().size(), 2u);
  // The message ends with the name as typed, so the user can see which server was meant.
  EXPECT_EQ(prompt.asked()[0].text, (norwegian() ? "Ingenting ble sendt til Lumitax Server "
                                                 : "Nothing was sent to Lumitax Server ") +
                                        std::string("nohost.invalid"));
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallWindows,
                         testing::Values(strings::Language::kEnglish,
                                         strings::Language::kNorwegian));

}  // namespace
}  // namespace agentforms
