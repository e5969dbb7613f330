#include "agent/core/SaveInfo.h"

#include <gtest/gtest.h>

#include "common/dat/DatFile.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;

class SaveInfo : public CollectorTest {
 protected:
  void Identity() {
    state.Info[6] = dat::Variant("00:0C:29:3A:4B:5C");
    state.Info[17] = dat::Variant("PC-01");
    state.Info[2] = dat::Variant("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
    state.Info[12] = dat::Variant(std::string(300, 'd'));
  }
  testsupport::TempDir share;
};

TEST_F(SaveInfo, DatFileInTheFolderNamedByTheMacAddress) {
  Identity();
  ASSERT_TRUE(agent::SaveInfo(state, share.path().string(), "", "").ok());
  dat::UnitRecord r;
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
  EXPECT_EQ(agent::SaveInfo(state, "", web.string(), "").code, agent::SaveStatus::kOk);
  EXPECT_TRUE(std::filesystem::exists(web));
  EXPECT_EQ(agent::SaveInfo(state, share.path().string(), "", "").code,
            agent::SaveStatus::kNoIdentity);
  EXPECT_TRUE(std::filesystem::is_empty(share.path()));
}

TEST_F(SaveInfo, UnwritableFolderFailsWithALogLine) {
  Identity();
  const auto missing = share / "gone";
  EXPECT_EQ(agent::SaveInfo(state, missing.string(), "", "").code, agent::SaveStatus::kWriteFailed);
  EXPECT_NE(Log().find("SaveInfo - " + (missing / "293A4B5C.DAT").string() + ": 75:"),
            std::string::npos)
      << Log();
}

TEST_F(SaveInfo, NullInACutMemberWritesNothing) {
  Identity();
  state.Info[12] = dat::Variant::Null();
  EXPECT_EQ(agent::SaveInfo(state, share.path().string(), "", "").code,
            agent::SaveStatus::kBuildFailed);
  EXPECT_TRUE(std::filesystem::is_empty(share.path()));
}

}  // namespace
