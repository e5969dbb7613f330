// The logon window: its texts in both languages, the masked password, and what Connect,
// Cancel and closing leave in the module. Screenshots go to the build tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "common/strings/StringTables.h"
#include "tests/support/TestSupport.h"
#include "wmibrowser/frmLogon.h"

namespace {

using wmibrowser::Module;

// Runs each test once in each language. The module is shared by the whole program, so every test
// fills it before and resets it after, or the typed passwords would reach the next test.
class FrmLogonTest : public ::testing::TestWithParam<strings::Language> {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(GetParam());
    Module() = wmibrowser::WmiModule();
    Module().host = "pc17";
    Module().user = "pc17\\admin";
    Module().password = "wrong";
  }
  void TearDown() override {
    Module() = wmibrowser::WmiModule();
    strings::SetLanguageOverride(std::nullopt);
  }
  bool norwegian() const { return GetParam() == strings::Language::kNorwegian; }
};

TEST_P(FrmLogonTest, OpensFilledAndMasked) {
  wmibrowser::frmLogon form(Module());
  form.Load();
  // The window title is the same in both languages; only the button texts change.
  EXPECT_EQ(form.window()->windowTitle(), "Logon");
  EXPECT_EQ(form.Command1()->text(), norwegian() ? "Koble til" : "Connect");
  EXPECT_EQ(form.Command2()->text(), norwegian() ? "Avbryt" : "Cancel");
  EXPECT_EQ(form.txtHost()->text(), "pc17");
  EXPECT_EQ(form.txtUser()->text(), "pc17\\admin");
  EXPECT_EQ(form.txtPassword()->text(), "wrong");
  EXPECT_EQ(form.txtPassword()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.txtPassword()->displayText(), "*****");
  // Rows one below the other, the boxes right of their labels; Connect left of Cancel, below.
  form.window()->show();
  // The layout gives the rows their places when the window is shown, so positions are compared
  // only after the pending events have run.
  QApplication::processEvents();
  EXPECT_LT(form.txtHost()->y(), form.txtUser()->y());
  EXPECT_LT(form.txtUser()->y(), form.txtPassword()->y());
  EXPECT_LT(form.txtPassword()->y(), form.Command1()->y());
  EXPECT_LT(form.Command1()->x(), form.Command2()->x());
  const QImage shot = form.window()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const auto file = testsupport::BinaryDir() / "tests/wmibrowser" /
                    (norwegian() ? "frmLogon.no.png" : "frmLogon.en.png");
  EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
  form.window()->hide();
}

TEST_P(FrmLogonTest, ConnectCancelAndClose) {
  {
    wmibrowser::frmLogon form(Module());
    // ShowModal blocks until the window closes. A timer of zero milliseconds fires once its event
    // loop runs, so the typing and the click happen while the window is open.
    QTimer::singleShot(0, [&] {
      form.txtPassword()->setText("secret");
      form.Command1()->click();
    });
    form.ShowModal();
    EXPECT_FALSE(Module().LogonCancelled);
    EXPECT_EQ(Module().password, "secret");
    // The box is emptied once the password is in the module, although the form object lives on.
    EXPECT_EQ(form.txtPassword()->text(), "");
  }
  {
    wmibrowser::frmLogon form(Module());
    QTimer::singleShot(0, [&] {
      form.txtPassword()->setText("typed");
      form.Command2()->click();
    });
    form.ShowModal();
    EXPECT_TRUE(Module().LogonCancelled);
    EXPECT_EQ(Module().password, "secret");  // the typed text is dropped
  }
  {
    // The Cancel before this left the flag true; without the reset the check below would pass even
    // if closing did nothing.
    Module().LogonCancelled = false;
    wmibrowser::frmLogon form(Module());
    QTimer::singleShot(0, [&] { form.window()->close(); });
    form.ShowModal();
    EXPECT_TRUE(Module().LogonCancelled);  // closing is Cancel
  }
}

// A host that refuses the password: the window opens filled in; Cancel and closing give false,
// the right password true.
TEST_P(FrmLogonTest, RefusedAccessOpensTheFilledWindow) {
  // Declared before the environment override, so the override is undone before the folder is
  // deleted.
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "hosts.wmi",
                         "@host pc17\n@login pc17 pc17\\admin secret\n"
                         "[root\\cimv2:Win32_ComputerSystem]\nName = PC17\n");
  testsupport::ScopedEnv fixture("ZENVOLTA_WMI_FIXTURE", (dir / "hosts.wmi").c_str());
  auto& m = Module();
  // The bare name is set here, yet the window must show pc17\admin: the host is put before the
  // user on the way.
  m.user = "admin";
  m.logonDialog = wmibrowser::LogonDialogOfForms(m);
  // What each showing of the window does, once it is up.
  std::vector<std::function<void(QDialog*)>> steps;
  // Connects while one prepared step waits for the window. The step is copied and taken off the
  // list before it runs, so each showing uses up exactly one.
  auto connect = [&] {
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      const auto step = steps.front();
      steps.erase(steps.begin());
      step(d);
    });
    bool quiet = false;
    return wmibrowser::ConnectWMI(m.host, m.user, m.password, quiet);
  };
  auto boxes = [](QDialog* d) { return d->findChildren<QLineEdit*>(); };
  // The children come in the order they were made: button 0 is Connect and 1 is Cancel, and the
  // boxes are host, user and password.
  auto button = [](QDialog* d, int i) { return d->findChildren<QPushButton*>().at(i); };

  steps.push_back([&](QDialog* d) {
    const auto b = boxes(d);
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0]->text(), "pc17");
    EXPECT_EQ(b[1]->text(), "pc17\\admin");
    EXPECT_EQ(b[2]->displayText(), "*****");
    const auto file = testsupport::BinaryDir() / "tests/wmibrowser" /
                      (norwegian() ? "frmLogon.refused.no.png" : "frmLogon.refused.en.png");
    EXPECT_TRUE(d->grab().toImage().save(QString::fromStdString(file.string())));
    button(d, 1)->click();
  });
  EXPECT_FALSE(connect());
  EXPECT_TRUE(m.LogonCancelled);

  m.LogonCancelled = false;
  steps.push_back([](QDialog* d) { d->close(); });
  EXPECT_FALSE(connect());

  steps.push_back([&](QDialog* d) {
    // This is the password the @login line of the hosts file asks for.
    boxes(d)[2]->setText("secret");
    button(d, 0)->click();
  });
  EXPECT_TRUE(connect());
  EXPECT_EQ(m.user, "pc17\\admin");
  EXPECT_TRUE(m.CimService);
  // No step is left over, so the window really opened for each of the three attempts.
  EXPECT_TRUE(steps.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, FrmLogonTest,
                         ::testing::Values(strings::Language::kEnglish,
                                           strings::Language::kNorwegian),
                         [](const auto& info) {
                           // The names become part of the test names, which may hold only letters,
                           // digits and underscores.
                           return info.param == strings::Language::kEnglish ? "English"
                                                                            : "Norwegian";
                         });

}  // namespace
