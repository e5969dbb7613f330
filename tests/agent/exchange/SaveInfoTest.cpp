/*
 * Checks SaveInfo from record to message: it needs an identity unless a path is given, builds the
 * record, writes the DAT file and then tells the user through the prompt. The fixture supplies the
 * state, a scripted prompt and fixed software lists; tests read the file back and look at which
 * messages were asked. An empty command line counts as an interactive run, and one that names a
 * folder silences the message.
 */
#include "agent/exchange/SaveInfo.h"

#include <gtest/gtest.h>

#include "agent/log/AgentLog.h"
#include "common/crypto/CryptText.h"
#include "common/dat/DatFile.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "tests/support/TestSupport.h"

namespace {

using agent::SaveInfoResult;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class SaveInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    state.Info[6] = "00:0C:29:3A:4B:5C";
    state.Info[17] = "PC-01";
    state.Info[1] = "CPU 1";
    state.AgentFields.ErrorMessage = ";d|Warning|w";
    state.AgentFields.SystemStatus = 2;
    // The context holds a pointer to the fixture's own prompt, so asked() shows the messages of
    // the call.
    context.prompt = &prompt;
    context.title = "Lumitax Agent";
    // Fixed lists, which must reach SoftWare and RegSoftWare in that order.
    context.buildSoftwareLists = [](std::string& files, std::string& installed) {
      files = ";a.exe";
      installed = ";Program|1.0";
    };
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  TempDir folder, temp, registry;
  // Built from temp.path(), so the folders have to be declared first: members are initialised in
  // the order of declaration. The log lumitax.err is then found in this folder.
  ScopedEnv tempEnv{"TEMP", temp.path().c_str()};
  ScopedEnv registryEnv{"ZENVOLTA_REGISTRY_DIR", registry.path().c_str()};
  agent::AgentState state;
  ui::ScriptedPrompt prompt{{ui::kVbOk}};
  agent::SaveInfoContext context;
};

TEST_F(SaveInfoTest, InteractiveSaveWritesTheDatFileThenSaysSo) {
  EXPECT_EQ(agent::SaveInfo(state, folder.path().string(), "", "", context),
            SaveInfoResult::kSaved);
  const auto path = folder / "293A4B5C.DAT";
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(path, &r).ok());
  EXPECT_EQ(r.PCMAC.text(), "00:0C:29:3A:4B:5C");
  EXPECT_EQ(r.CPU.text(), "CPU 1");
  EXPECT_EQ(r.SoftWare.text(), ";a.exe");
  EXPECT_EQ(r.RegSoftWare.text(), ";Program|1.0");
  EXPECT_EQ(r.ErrorMessage.text(), ";d|Warning|w");
  EXPECT_EQ(r.SystemStatus, 2);
  EXPECT_EQ(r.Datoversjon.type(), dat::VarType::kDate);
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text, "LUMITAX is saved as " + path.string());
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbOkOnly | ui::kVbInformation);
  EXPECT_EQ(prompt.asked()[0].title, "Lumitax Agent");
}

TEST_F(SaveInfoTest, UnattendedRunShowsNothing) {
  state.CommandLine = folder.path().string();
  EXPECT_EQ(agent::SaveInfo(state, folder.path().string(), "", "", context),
            SaveInfoResult::kSaved);
  EXPECT_TRUE(prompt.asked().empty());
}

TEST_F(SaveInfoTest, NoIdentityValueWritesAndShowsNothing) {
  // One slot is empty and the other Null; both count as no identity.
  state.Info[6] = dat::Variant();
  state.Info[17] = dat::Variant::Null();
  EXPECT_EQ(agent::SaveInfo(state, folder.path().string(), "", "", context),
            SaveInfoResult::kNoIdentity);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  EXPECT_TRUE(prompt.asked().empty());
}

TEST_F(SaveInfoTest, FailedWriteIsNotReportedAsSaved) {
  const std::string missing = (folder / "gone").string();
  std::string error;
  EXPECT_EQ(agent::SaveInfo(state, missing, "", "", context, &error), SaveInfoResult::kNotSaved);
  EXPECT_FALSE(error.empty());
  // The user still gets one message, now with the exclamation style, and the same failure goes to
  // the log.
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text.find("LUMITAX is saved as"), std::string::npos);
  EXPECT_EQ(prompt.asked()[0].style, ui::kVbOkOnly | ui::kVbExclamation);
  EXPECT_NE(testsupport::ReadFile(temp / "lumitax.err").find("SaveInfo - not saved"),
            std::string::npos);
}

TEST_F(SaveInfoTest, GivenPathIsWrittenWithoutTheNameRule) {
  // With a path the missing identity does not matter, and the file still has the full record
  // length.
  state.Info[6] = dat::Variant();
  state.Info[17] = dat::Variant();
  const auto web = folder / "lumitax.web";
  EXPECT_EQ(agent::SaveInfo(state, "", web.string(), "", context), SaveInfoResult::kSaved);
  EXPECT_EQ(std::filesystem::file_size(web), dat::kDatRecordLength);
}

TEST_F(SaveInfoTest, ScrambledMacIsNamedAndStoredPlain) {
  std::string scrambled = "00:0C:29:3A:4B:5C";
  cipher::CryptText(scrambled, "", "encrypt", false);
  // Called with position 0, rfind tests only the start: the scrambled text begins with vryl.
  ASSERT_EQ(scrambled.rfind("vryl", 0), 0u);
  state.Info[6] = scrambled;
  EXPECT_EQ(agent::SaveInfo(state, folder.path().string(), "", "", context),
            SaveInfoResult::kSaved);
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(folder / "293A4B5C.DAT", &r).ok());
  EXPECT_EQ(r.PCMAC.text(), "00:0C:29:3A:4B:5C");
  // The state is changed as well: SaveInfo puts the plain text back into slot 6.
  EXPECT_EQ(state.Info[6].text(), "00:0C:29:3A:4B:5C");
}

TEST_F(SaveInfoTest, MemberWithoutTextEndsBeforeAnyFile) {
  state.Info[12] = dat::Variant::Null();  // Display, cut to 248 characters
  std::string error;
  EXPECT_EQ(agent::SaveInfo(state, folder.path().string(), "", "", context, &error),
            SaveInfoResult::kBuildFailed);
  // The error names the record member that failed, not a file.
  EXPECT_EQ(error, "Display");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
