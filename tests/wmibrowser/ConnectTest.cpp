// The connection roads and the logon flow, with a scripted logon window.

#include "common/ui/Prompt.h"
#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace {

using wmibrowser::Module;

// pc17 carries the one @login line, so a wrong password for it is refused, while pc18 has none and
// is reached with an empty user and password.
constexpr const char* kHosts = R"(@host pc17
@host pc18
@login pc17 pc17\admin secret
@namespace root\default
@class root\default StdRegProv
[root\cimv2:Win32_ComputerSystem]
Name = PC17
[root\WMI:MSSmBios_RawSMBiosTables]
Size : u32 = 0
)";

// Records what the window was filled with and answers as told.
class ScriptedLogon : public wmibrowser::LogonDialog {
 public:
  // With cancel set the password is ignored, because ShowModal returns before copying it.
  struct Answer {
    bool cancel;
    std::string password;
  };
  struct Seen {
    std::string host, user, password;
  };
  // Both vectors belong to the test and must outlive the window. A new window is made for each
  // logon, so the script and the record have to live outside it to carry over from one to the
  // next.
  ScriptedLogon(std::vector<Answer>* answers, std::vector<Seen>* seen)
      : answers_(answers), seen_(seen) {}
  // Answers through the module's fields, since it returns nothing. An empty script counts as
  // Cancel, so a connection that keeps being refused ends instead of asking forever.
  void ShowModal() override {
    auto& m = Module();
    seen_->push_back({m.host, m.user, m.password});
    // Taken as a copy, since the erase below destroys the front element.
    const Answer a = answers_->empty() ? Answer{true, ""} : answers_->front();
    if (!answers_->empty()) answers_->erase(answers_->begin());
    if (a.cancel) {
      m.LogonCancelled = true;
      return;
    }
    m.password = a.password;
    // Cleared explicitly, because the module outlives the window and may still hold the flag from
    // an earlier Cancel.
    m.LogonCancelled = false;
  }

 private:
  std::vector<Answer>* answers_;
  std::vector<Seen>* seen_;
};

class ConnectTest : public wmitest::WmiTest {
 protected:
  // The logon factory and the prompt both point into this fixture, so they are valid only while
  // the test object lives.
  void SetUp() override {
    WmiTest::SetUp();
    UseFixtureText(kHosts);
    Module().logonDialog = [this] { return std::make_unique<ScriptedLogon>(&answers, &seen); };
    Module().prompt = &prompt;
  }
  // Takes the strings by value, so literals can be passed although ConnectWMI wants variables it
  // can change. userAfter receives the rewritten user whether or not the connection succeeds.
  bool Connect(std::string host, std::string user, std::string password, bool quiet,
               std::string* userAfter = nullptr) {
    const bool ok = wmibrowser::ConnectWMI(host, user, password, quiet);
    if (userAfter) *userAfter = user;
    return ok;
  }
  std::vector<ScriptedLogon::Answer> answers;
  std::vector<ScriptedLogon::Seen> seen;
  ui::ScriptedPrompt prompt;
};

TEST_F(ConnectTest, Roads) {
  std::string user;
  EXPECT_TRUE(Connect("", "", "", true));
  EXPECT_EQ(Module().host, "127.0.0.1");
  EXPECT_TRUE(Module().CimService && Module().WmiService && Module().RegProvider);

  // An empty host takes the moniker road whatever the credentials; the user still gets the
  // host's (empty) prefix.
  EXPECT_TRUE(Connect("", "admin", "pw", true, &user));
  EXPECT_EQ(user, "\\admin");
  EXPECT_TRUE(Connect("127.0.0.1", "admin", "pw", true, &user));  // the local fallback
  EXPECT_EQ(user, "admin");
  EXPECT_TRUE(Connect("LOCALHOST", "admin", "pw", true, &user));
  EXPECT_EQ(user, "LOCALHOST\\admin");
  EXPECT_TRUE(Connect("pc17", "admin", "secret", true, &user));
  EXPECT_EQ(user, "pc17\\admin");
  // A user that already names the host is not prefixed a second time.
  EXPECT_TRUE(Connect("pc17", "pc17\\admin", "secret", true, &user));
  EXPECT_EQ(user, "pc17\\admin");
  EXPECT_TRUE(Connect("pc18", "", "", true));  // the moniker road, own identity
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(prompt.asked().empty());
}

TEST_F(ConnectTest, RefusedAccessQuietAndInteractive) {
  EXPECT_FALSE(Connect("pc17", "admin", "wrong", true));
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(Module().CimService);

  // Interactive: the window opens filled with host, host\user and the password; Cancel ends.
  auto& m = Module();
  // The module's own strings are passed by reference here, unlike in Connect(), so a password the
  // window writes into m.password also changes the argument ConnectWMI was given.
  m.host = "pc17";
  m.user = "admin";
  m.password = "wrong";
  answers = {{true, ""}};
  bool quiet = false;
  EXPECT_FALSE(wmibrowser::ConnectWMI(m.host, m.user, m.password, quiet));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].host, "pc17");
  EXPECT_EQ(seen[0].user, "pc17\\admin");
  EXPECT_EQ(seen[0].password, "wrong");

  // A wrong password again, then the right one.
  answers = {{false, "still wrong"}, {false, "secret"}};
  EXPECT_TRUE(wmibrowser::ConnectWMI(m.host, m.user, m.password, quiet));
  // One window is left from the cancelled run and this run adds two: the first answers "still
  // wrong", the second opens with that refused password and answers "secret".
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].password, "still wrong");
  EXPECT_TRUE(prompt.asked().empty());

  // No window to show: a refused logon counts as cancelled.
  m.logonDialog = nullptr;
  // The last run left "secret" here, which would connect without asking for a logon.
  m.password = "wrong";
  EXPECT_FALSE(wmibrowser::ConnectWMI(m.host, m.user, m.password, quiet));
}

// Runs the same failure quietly and then interactively; the single box counted afterwards is
// therefore the second call's.
TEST_F(ConnectTest, OtherFailuresShowTheirNumberWhenInteractive) {
  UseFixtureText("@host pc19\n@missing root\\WMI\n");  // a host without root\WMI
  std::string host = "pc19", user, password;
  bool quiet = true;
  EXPECT_FALSE(wmibrowser::ConnectWMI(host, user, password, quiet));
  EXPECT_TRUE(prompt.asked().empty());
  quiet = false;
  EXPECT_FALSE(wmibrowser::ConnectWMI(host, user, password, quiet));
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text, "WMI Connect error -2147217394\r\nInvalid namespace ");
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(prompt.asked()[0].title, "");
  // A host that does not answer on port 135 shows nothing.
  host = "no-such-host.invalid";
  EXPECT_FALSE(wmibrowser::ConnectWMI(host, user, password, quiet));
  // Still the one box from the missing namespace.
  EXPECT_EQ(prompt.asked().size(), 1u);
}

// Raising to 3 and then to 2 keeps 3; ClearWMIInfo is what brings the status back to 0.
TEST_F(ConnectTest, StatusOnlyRises) {
  wmibrowser::RaiseSystemStatus(3);
  wmibrowser::RaiseSystemStatus(2);
  EXPECT_EQ(Module().HostInfo.SystemStatus, 3);
  wmibrowser::ClearWMIInfo();
  EXPECT_EQ(Module().HostInfo.SystemStatus, 0);
  EXPECT_TRUE(Module().HostInfo.MonitorEDID.IsText());
}

// An empty address passes the probe, in line with Roads, where an empty host connects.
TEST_F(ConnectTest, TheProbeOfOtherHosts) {
  EXPECT_TRUE(wmibrowser::ProbeWMIPort(""));
  EXPECT_TRUE(wmibrowser::ProbeWMIPort("pc17"));
  EXPECT_FALSE(wmibrowser::ProbeWMIPort("no-such-host.invalid"));
}

}  // namespace
