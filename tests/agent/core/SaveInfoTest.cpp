/*
 * Checks SaveInfo with an empty context, mostly by looking at the DAT file it leaves behind.
 * Without a path the file name comes from the MAC address and an identity is needed; a given path
 * needs none. The failing runs are told apart by their result, the log and the folder left empty.
 */
#include "agent/exchange/SaveInfo.h"

#include <gtest/gtest.h>

#include "common/dat/DatFile.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;
using agent::SaveInfoResult;

SaveInfoResult Save(agent::AgentState& state, const std::string& folder, const std::string& path) {
  return agent::SaveInfo(state, folder, path, "", agent::SaveInfoContext{});
}

class SaveInfo : public CollectorTest {
 protected:
  void Identity() {
    state.Info[6] = dat::Variant("00:0C:29:3A:4B:5C");
    state.Info[17] = dat::Variant("PC-01");
    state.Info[2] = dat::Variant("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
    // Longer than the 248 characters Display keeps, so the record must show the cut.
    state.Info[12] = dat::Variant(std::string(300, 'd'));
  }
  testsupport::TempDir share;
};

TEST_F(SaveInfo, DatFileInTheFolderNamedByTheMacAddress) {
  Identity();
  ASSERT_EQ(Save(state, share.path().string(), ""), SaveInfoResult::kSaved);
  dat::UnitRecord r;
  // The name is the last four bytes of the MAC without colons: 00:0C:29:3A:4B:5C gives 293A4B5C.
  ASSERT_TRUE(dat::ReadDatFile(share / "293A4B5C.DAT", &r).ok());
  EXPECT_EQ(r.PCMAC.text(), "00:0C:29:3A:4B:5C");
  EXPECT_EQ(r.Datamaskinnavn.text(), "PC-01");
  EXPECT_EQ(r.OS.text(), "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
  EXPECT_EQ(r.Display.text().size(), 248u);
  EXPECT_EQ(r.Datoversjon.type(), dat::VarType::kDate);
  EXPECT_TRUE(r.MAC.IsEmpty());
  EXPECT_EQ(std::filesystem::file_size(share / "293A4B5C.DAT"), dat::kDatRecordLength);
}

TEST_F(SaveInfo, FileOfAGivenPathAndNoIdentity) {
  const auto web = program / "lumitax.web";
  EXPECT_EQ(Save(state, "", web.string()), SaveInfoResult::kSaved);
  EXPECT_TRUE(std::filesystem::exists(web));
  // The same empty state that could be saved to a path is refused for a folder.
  EXPECT_EQ(Save(state, share.path().string(), ""), SaveInfoResult::kNoIdentity);
  EXPECT_TRUE(std::filesystem::is_empty(share.path()));
}

TEST_F(SaveInfo, UnwritableFolderFailsWithALogLine) {
  Identity();
  const auto missing = share / "gone";
  EXPECT_EQ(Save(state, missing.string(), ""), SaveInfoResult::kNotSaved);
  EXPECT_NE(Log().find("SaveInfo - not saved: " + (missing / "293A4B5C.DAT").string() + ": 75:"),
            std::string::npos)
      << Log();
}

TEST_F(SaveInfo, NullInACutMemberWritesNothing) {
  Identity();
  // An unset slot 12 is accepted in the test with a given path, but Null cannot be cut as text and
  // stops the save.
  state.Info[12] = dat::Variant::Null();
  EXPECT_EQ(Save(state, share.path().string(), ""), SaveInfoResult::kBuildFailed);
  EXPECT_TRUE(std::filesystem::is_empty(share.path()));
}

}  // namespace
