/*
 * Checks how the agent fills the full-name slot (38) and the attribute text (slot 42) from a
 * NetWare directory, and how it gets a full name from the Sovrak program. The NetWare tests
 * install an in-memory directory as backend, set its attributes and look at the returned text and
 * the count of open contexts. The Sovrak tests put a shell script in the program's place; it
 * records its argument and then writes, or fails to write, the output file the agent reads back.
 * Both paths meet in slot 38, where a name that is already there keeps the program from being
 * asked.
 */
#include "agent/collectors/NWGetFullName.h"

#include <sys/stat.h>

#include <filesystem>

#include "agent/collectors/NetworkLogon.h"
#include "platform/fs/Folders.h"
#include "platform/netware/NetWareDirectory.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/platform/netware/FakeDirectory.h"

namespace {

namespace stdfs = std::filesystem;
using collectortest::CollectorTest;
using collectortest::Put;

// A caption runs from its ';' to its '|', and the value text goes between that '|' and the next
// ';'. With no values the captions simply follow one another, and the last '|' ends the text.
constexpr char kEmptyCaptions[] =
    ";First Name|;Last Name|;Title|;Description|;Location|;Department|;Telephone Number"
    "|;Fax Number|;Street|;Postal Office Box|;City|;State|;Postal (ZIP) Code|;E-Mail Addresses|";

// The backend setting outlives a single test, so TearDown takes the fake out again before the base
// class cleans up. Later tests then start without a directory.
class NetWareUser : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    netware::SetDirectoryBackend(fake);
  }
  void TearDown() override {
    netware::SetDirectoryBackend(nullptr);
    CollectorTest::TearDown();
  }
  // The test framework builds a new fixture for each test, so attributes, counters and flags start
  // fresh.
  std::shared_ptr<testsupport::FakeDirectory> fake = std::make_shared<testsupport::FakeDirectory>();
};

TEST_F(NetWareUser, FullNameValuesAreJoinedWithoutALeadingComma) {
  fake->attributes["Full Name"] = {"Kari Nordmann", "K. Nordmann"};
  const std::string info = agent::GetNetWareUserInfo(state);
  EXPECT_EQ(Slot(38), "Kari Nordmann,K. Nordmann");
  // Full Name has no caption of its own, so values for it alone leave this text as empty as no
  // values at all.
  EXPECT_EQ(info, kEmptyCaptions);
  EXPECT_EQ(fake->openContexts, 0);  // every context freed
  EXPECT_EQ(fake->readObjects.front(), "CN=kari.OU=Oslo.O=Zenvolta");
}

TEST_F(NetWareUser, CaptionsKeepTheValuesLeadingComma) {
  fake->attributes["Surname"] = {"Nordmann"};
  fake->attributes["Internet EMail Address"] = {"kari@zenvolta.test", "kn@zenvolta.test"};
  // The fax number's text starts at its 13th character.
  fake->attributes["Facsimile Telephone Number"] = {
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"
      "+47 22 00 00 03",
      "short"};
  const std::string info = agent::GetNetWareUserInfo(state);
  EXPECT_EQ(Slot(38), "");
  EXPECT_NE(info.find(";First Name|;Last Name|,Nordmann;"), std::string::npos) << info;
  // The second number, "short", has 5 characters and so nothing from a 13th on. It still adds its
  // comma, which is the one before the ';'.
  EXPECT_NE(info.find(";Fax Number|,+47 22 00 00 03,;"), std::string::npos) << info;
  EXPECT_NE(info.find(";E-Mail Addresses|,kari@zenvolta.test,kn@zenvolta.test"), std::string::npos);
}

TEST_F(NetWareUser, ValuesEndAtTheirNulAndTheirBuffer) {
  // The explicit length 10 keeps the NUL and the four characters after it in the value; a plain
  // literal would end at "Chief" and test nothing.
  fake->attributes["Title"] = {std::string("Chief\0rest", 10), std::string(2000, 'x')};
  std::int16_t start = 0;
  EXPECT_EQ(agent::ReadNdsAttribute("Title", start), ",Chief," + std::string(1024, 'x'));
  EXPECT_EQ(start, 1);  // 0 becomes 1 in the caller's variable
  // The start counts from 1 and the buffer holds 1024 characters, so 1025 is the first position
  // beyond it. Both values become empty but keep their commas, giving ",,".
  start = 1025;
  EXPECT_EQ(agent::ReadNdsAttribute("Title", start), ",,");  // past the buffer's end
  fake->attributes["Title"] = {"Sjef for \xf8konomi"};       // the client's code page
  start = 1;
  EXPECT_EQ(agent::ReadNdsAttribute("Title", start), ",Sjef for \xc3\xb8konomi");
}

TEST_F(NetWareUser, UnauthenticatedOrWithoutUnicodeTablesGivesNothing) {
  fake->attributes["Full Name"] = {"Kari Nordmann"};
  std::int16_t start = 1;
  // Tables that are already loaded count as success, unlike the -1 below.
  fake->unicodeTables = netware::kUnicodeTablesLoaded;
  EXPECT_EQ(agent::ReadNdsAttribute("Full Name", start), ",Kari Nordmann");
  fake->unicodeTables = -1;
  EXPECT_EQ(agent::ReadNdsAttribute("Full Name", start), "");
  // Takes the table failure away again, so that the next empty answer comes from the cleared
  // status flags.
  fake->unicodeTables = 0;
  fake->statusFlags = 0;
  EXPECT_EQ(agent::ReadNdsAttribute("Full Name", start), "");
  // The early exits have to free their contexts too, not just the successful read.
  EXPECT_EQ(fake->openContexts, 0);
}

TEST_F(CollectorTest, NetWareWithoutTheClientGivesEmptyCaptions) {
  netware::SetDirectoryBackend(nullptr);
  state.Form1.NetworkOS = "NW";
  state.Form1.OSFamily = "NT";
  // An old name shows that the step clears slot 38 even when there is no directory to ask.
  state.Info[38] = dat::Variant("old");
  agent::NetWareLogonStep(state);
  EXPECT_EQ(Slot(38), "");
  EXPECT_EQ(Slot(42), kEmptyCaptions);
  EXPECT_EQ(Slot(7), "");
}

// A Windows 98 PC on a Microsoft network, with a Sovrak double beside the agent that gets the
// output path as $1.
class Sovrak : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    state.Form1.NetworkOS = "NT";
    state.Form1.OSFamily = "WIN98";
  }
  // Writes the script and makes it executable. Each run appends its first argument as one line to
  // "args", so the tests can see the path and count the runs; the body then decides the output
  // file and the exit status. A second call replaces the script but leaves "args" as it is.
  void Double(const std::string& body) {
    Put(program / agent::kSovrakProgram,
        "#!/bin/sh\necho \"$1\" >> \"" + (program / "args").string() + "\"\n" + body + "\n");
    ::chmod((program / agent::kSovrakProgram).c_str(), 0755);
  }
  std::string Args() const { return testsupport::ReadFile(program / "args"); }
  // A folder that can't be listed sets the error code and gives an empty range, so it counts as
  // nothing left instead of throwing.
  bool CompanionFoldersLeft() const {
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(fsys::PrivateTempFolder(), ec))
      if (e.path().filename().string().rfind("companion-", 0) == 0) return true;
    return false;
  }
  // Has to stay declared before runtimeEnv, which takes its path: members are built in this order
  // and destroyed in reverse.
  testsupport::TempDir runtime;
  testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
};

TEST_F(Sovrak, TheFullNameArrivesAndNoFileStaysBehind) {
  Double("printf '[Sovrak]\\r\\nFullName=Kari Nordmann\\r\\n' > \"$1\"");
  agent::MacUserStep(state);
  EXPECT_EQ(Slot(38), "Kari Nordmann");
  // One argument: a sovrak.dat of its own fresh folder in the private temporary folder.
  const stdfs::path out = Args().substr(0, Args().find('\n'));
  EXPECT_EQ(out.filename(), "sovrak.dat");
  EXPECT_EQ(out.parent_path().parent_path(), fsys::PrivateTempFolder());
  EXPECT_FALSE(stdfs::exists(out.parent_path()));
  EXPECT_FALSE(CompanionFoldersLeft());
}

TEST_F(Sovrak, APlantedOutputFileIsNeitherReadNorDeleted) {
  const std::string planted = "[Sovrak]\r\nFullName=Planted Name\r\n";
  Put(temp / "sovrak.dat", planted);
  Put(fsys::PrivateTempFolder() / "sovrak.dat", planted);
  // With no output from the program, the planted files are the one place a name could come from,
  // so an empty result shows they were not read.
  Double("exit 0");  // writes nothing
  EXPECT_EQ(agent::GetNtFullName(state), "");
  EXPECT_FALSE(Args().empty());  // it did run
  EXPECT_EQ(testsupport::ReadFile(temp / "sovrak.dat"), planted);
  EXPECT_TRUE(stdfs::exists(fsys::PrivateTempFolder() / "sovrak.dat"));
  EXPECT_FALSE(CompanionFoldersLeft());
}

// A failed exit may leave half a file: no name is taken from it.
TEST_F(Sovrak, AFailedExitGivesNoName) {
  // The file is complete here and would give the name, so the empty result comes from the exit
  // status.
  Double("printf '[Sovrak]\\r\\nFullName=Kari Nordmann\\r\\n' > \"$1\"; exit 1");
  EXPECT_EQ(agent::GetNtFullName(state), "");
  EXPECT_FALSE(CompanionFoldersLeft());
}

TEST_F(Sovrak, WhatTheFileHolds) {
  const struct {
    // The doubled backslashes leave the escapes for the shell's printf to resolve: \\370 becomes
    // the single byte F8, which is expected back as the UTF-8 pair C3 B8.
    const char* written;  // printf format of the output file
    const char* fullName;
  } kCases[] = {
      {"[sovrak]\\r\\nfullname = Kari Nordmann \\r\\n", "Kari Nordmann"},  // names without case
      {"[Sovrak]\\r\\nFullName=Kari\\000Nordmann\\r\\n", "Kari"},          // cut at its NUL
      {"[Sovrak]\\r\\nFullName=Kj\\370ll Aas\\r\\n", "Kj\xc3\xb8ll Aas"},  // the code page
      {"[Sovrak]\\r\\nName=Kari Nordmann\\r\\n", ""},
      {"[Other]\\r\\nFullName=Kari Nordmann\\r\\n", ""},
      {"[Sovrak]\\nFullName=Kari Nordmann", "Kari Nordmann"},  // no CR LF, no last line end
  };
  for (const auto& c : kCases) {
    Double(std::string("printf '") + c.written + "' > \"$1\"");
    EXPECT_EQ(agent::GetNtFullName(state), c.fullName) << c.written;
  }
  // Of 300 characters 254 come back, as the buffer's last place goes to the closing NUL.
  const std::string longName(300, 'x');
  Double("printf '[Sovrak]\\r\\nFullName=" + longName + "\\r\\n' > \"$1\"");
  EXPECT_EQ(agent::GetNtFullName(state), std::string(254, 'x'));  // its 255-character buffer
  EXPECT_FALSE(CompanionFoldersLeft());
}

TEST_F(Sovrak, AskedOnlyOnWindows9xOfAMicrosoftNetworkWithoutAFullName) {
  Double("printf '[Sovrak]\\r\\nFullName=Kari Nordmann\\r\\n' > \"$1\"");
  const struct {
    const char* networkOs;
    const char* family;
    const char* before;
    const char* after;
  } kCases[] = {
      {"NT", "WIN95", "", "Kari Nordmann"},
      {"NT", "WIN98", "Kept", "Kept"},
      {"", "WIN98", "", ""},
      {"NW", "WIN98", "", ""},
  };
  for (const auto& c : kCases) {
    state.Form1.NetworkOS = c.networkOs;
    state.Form1.OSFamily = c.family;
    state.Info[38] = dat::Variant(c.before);
    agent::MacUserStep(state);
    EXPECT_EQ(Slot(38), c.after) << c.networkOs << " " << c.family << " " << c.before;
  }
  const std::string args = Args();
  // One line for four cases: the program ran for the first alone. The others have a name already
  // or are not on a Microsoft network.
  EXPECT_EQ(std::count(args.begin(), args.end(), '\n'), 1);
  // Without the program beside the agent the full name stays empty.
  stdfs::remove(program / agent::kSovrakProgram);
  // The last case left "NW" here. The family is still WIN98, so the missing program is what keeps
  // the name empty.
  state.Form1.NetworkOS = "NT";
  state.Info[38] = dat::Variant("");
  agent::MacUserStep(state);
  EXPECT_EQ(Slot(38), "");
}

}  // namespace
