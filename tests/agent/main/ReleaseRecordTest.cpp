// The agent of the Release build (LT_RELEASE_DIST, its dist folder) beside the agent of this
// build: the DAT records that both write of this PC agree member for member, the record's date
// excepted, with snmpd answering on the loopback (through the control and through the agent's
// own requests) and with nothing answering. Optimisation alone must not change a record.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/dat/DatFile.h"
#include "common/dat/UnitRecord.h"
#include "common/dat/Variant.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDatoversjon = 9;  // the date and time of the run

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Shown(const dat::Variant& v) {
  std::ostringstream out;
  out << "type " << static_cast<int>(v.type()) << " ";
  if (v.type() == dat::VarType::kString) {
    out << '"' << v.text() << '"';
  } else {
    out << v.real();
  }
  return out.str();
}

// The members in which two records differ, by name, with both values.
std::vector<std::string> Differences(const dat::UnitRecord& a, const dat::UnitRecord& b) {
  std::vector<std::string> out;
  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    if (i == kDatoversjon) continue;
    const dat::Variant* va = dat::UnitVariantMember(a, i);
    const dat::Variant* vb = dat::UnitVariantMember(b, i);
    if (va && vb) {
      if (!(*va == *vb)) {
        out.push_back(std::string(dat::UnitMemberName(i)) + ": " + Shown(*va) + " / " +
                      Shown(*vb));
      }
    }
  }
  if (a.SystemStatus != b.SystemStatus) out.push_back("SystemStatus");
  if (a.SNMPClient != b.SNMPClient) out.push_back("SNMPClient");
  return out;
}

class ReleaseAgent : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* release = std::getenv("LT_RELEASE_DIST");
    if (!release || !*release) GTEST_SKIP() << "LT_RELEASE_DIST names no Release build";
    releaseAgent = fs::path(release) / "agent";
    ASSERT_TRUE(fs::exists(releaseAgent / "lumitax")) << releaseAgent;
    // This PC's package lists below the fixture root, so that the software list is this PC's
    // while the disks and firmware are the fixture's (free space moves between two runs).
    fs::copy(testsupport::SourceDir() / "tests/platform/sysinfo/fixtures/debian-workstation",
             sysroot, fs::copy_options::recursive);
    for (const char* f : {"var/lib/dpkg/status", "var/lib/apt/extended_states"}) {
      fs::create_directories((sysroot / f).parent_path());
      if (fs::exists(fs::path("/") / f)) fs::copy_file(fs::path("/") / f, sysroot / f);
    }
  }

  // One folder run of the agent of that dist folder, in folders of its own; its record.
  // With controls the control libraries lie beside it (the SNMP step's control road).
  dat::UnitRecord Run(const fs::path& dist, const std::string& name, bool controls,
                      const std::string& env) {
    const fs::path run = dir / name;
    const fs::path agent = run / "agent", share = run / "share", temp = run / "temp",
                   runtime = run / "run";
    for (const fs::path& d : {agent, share, temp, runtime}) fs::create_directories(d);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::copy_file(dist / "lumitax", agent / "lumitax");
    if (controls) {
      for (const char* ocx : {"zvSNMPBrowser.ocx", "zvWMIBrowser.ocx"}) {
        fs::copy_file(dist / ocx, agent / ocx);
      }
    }
    testsupport::WriteFile(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nDebug=1\r\n");
    std::string command = "env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C";
    command += " HOME=" + Quote(run.string()) + " TEMP=" + Quote(temp.string());
    command += " TMP=" + Quote(temp.string()) + " XDG_RUNTIME_DIR=" + Quote(runtime.string());
    command += " CommonProgramFiles=" + Quote((run / "common-files").string());
    command += " ZENVOLTA_REGISTRY_DIR=" + Quote((run / "reg").string());
    command += " ZENVOLTA_SYSROOT=" + Quote(sysroot.string());
    command += " ZENVOLTA_SNMP_WAIT_MS=500 " + env + " " + Quote((agent / "lumitax").string());
    command += " " + Quote(share.string()) + " 2>&1";
    int status = -1;
    const std::string output = testsupport::RunCommand(command, &status);
    dat::UnitRecord r;
    EXPECT_EQ(status, 0) << name << "\n" << output << testsupport::ReadFile(temp / "lumitax.err");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(share))
      if (e.path().extension() == ".DAT") files.push_back(e.path());
    EXPECT_EQ(files.size(), 1u) << name;
    if (files.size() == 1) {
      EXPECT_TRUE(dat::ReadDatFile(files[0], &r).ok()) << name;
    }
    return r;
  }

  testsupport::TempDir dir;
  fs::path sysroot = dir / "sysroot";
  fs::path releaseAgent;
  fs::path testAgent = testsupport::BinaryDir() / "dist/agent";
};

TEST_F(ReleaseAgent, RecordsOfThisPcAgreeMemberForMember) {
  if (!snmptest::HaveProgram("snmpd")) GTEST_SKIP() << "snmpd not installed";
  snmptest::SnmpdConfig config;
  config.community = "public";
  snmptest::SnmpdPeer peer(dir / "snmpd", config);
  std::string error;
  ASSERT_TRUE(peer.Start(&error)) << error;
  const std::string answering = "ZENVOLTA_SNMP_PORT=" + std::to_string(peer.port());
  // A port that nothing answers on: the one of the stopped peer.
  const std::string silent = "ZENVOLTA_SNMP_PORT=" + std::to_string(snmptest::FreeUdpPort());

  struct Case {
    const char* name;
    bool controls;
    const std::string& env;
    const char* snmpStat;
  };
  const Case cases[] = {
      {"control-answering", true, answering, "1"},
      {"own-requests-answering", false, answering, "1"},
      {"nothing-answering", true, silent, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const dat::UnitRecord tested = Run(testAgent, std::string(c.name) + "-test", c.controls, c.env);
    const dat::UnitRecord release =
        Run(releaseAgent, std::string(c.name) + "-release", c.controls, c.env);
    std::string shown;
    for (const std::string& d : Differences(tested, release)) shown += "\n  " + d;
    EXPECT_TRUE(shown.empty()) << "this build / Release:" << shown;
    // The two agree on what each of them should have found, not on an empty record.
    EXPECT_EQ(release.SNMPStat.text(), c.snmpStat);
    EXPECT_FALSE(release.RegSoftWare.text().empty());
    if (std::string(c.snmpStat) == "1") {
      EXPECT_EQ(release.MIBLocation.text(), config.sysLocation);
      EXPECT_EQ(release.MIBContact.text(), config.sysContact);
      EXPECT_EQ(release.SNMPCommunity.text(), "public");
    }
  }
}

}  // namespace
