// The built agent program, run as a login script would run it, in folders of the test's own.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "common/dat/DatFile.h"
#include "common/dat/Variant.h"
#include "common/fileinfo/FileInfoModule.h"
#include "common/text/VbDate.h"
#include "platform/sysinfo/SystemFacts.h"
#include "tests/common/dat/LzssUnpack.h"
#include "tests/common/smbios/SMBiosFixture.h"
#include "tests/platform/ldap/SlapdPeer.h"
#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

void Put(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  testsupport::WriteFile(file, bytes);
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A free UDP port of the loopback, for the agent's settings reply.
std::uint16_t FreePort() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// The server service on loopback: answers settings requests with the reply, sent to the agent
// port, and keeps every other datagram. Bounded to 20 seconds.
class FakeServer {
 public:
  FakeServer(std::string reply, std::uint16_t agentPort)
      : reply_(std::move(reply)), agentPort_(agentPort) {
    s_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeServer() {
    stop_ = true;
    thread_.join();
    close(s_);
  }
  std::vector<std::string> Uploads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return uploads_;
  }
  int requests() const { return requests_; }
  std::uint16_t port = 0;

 private:
  void Run() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    static char buf[65536];
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      pollfd p{s_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = recvfrom(s_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      std::string d(buf, static_cast<std::size_t>(n));
      if (d == "LTX@GETCFG") {
        ++requests_;
        sockaddr_in to = from;
        to.sin_port = htons(agentPort_);
        sendto(s_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      uploads_.push_back(d);
    }
  }
  std::string reply_;
  std::uint16_t agentPort_;
  int s_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> uploads_;
};

// The agent's folder of the build under test; LT_AGENT_DIST names another build's (the
// record checks of the Release programs run this way).
std::filesystem::path AgentDist() {
  const char* other = std::getenv("LT_AGENT_DIST");
  return other && *other ? std::filesystem::path(other) : testsupport::BinaryDir() / "dist/agent";
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(agentDir);
    std::filesystem::copy_file(AgentDist() / "lumitax", agentDir / "lumitax");
    std::filesystem::copy(
        testsupport::SourceDir() / "tests/platform/sysinfo/fixtures/debian-workstation", sysroot,
        std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(share);
    Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nDebug=1\r\n");
    // The runtime folder of the test's own, so that the instance lock of parallel runs is not
    // the one of the machine's user.
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  }

  // Runs the agent with the arguments in an environment of the test's own; the exit code, and
  // standard output and error in *output.
  int Run(const std::vector<std::string>& args, std::string* output = nullptr,
          const std::string& prefix = "", const std::string& extraEnv = "") {
    std::string command = prefix + "env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C";
    command += " HOME=" + Quote(dir.path().string());
    command += " TEMP=" + Quote(temp.string()) + " TMP=" + Quote(temp.string());
    command += " XDG_RUNTIME_DIR=" + Quote(runtime.string());
    command += " ZENVOLTA_REGISTRY_DIR=" + Quote(registry.string());
    command += " ZENVOLTA_SNMP_WAIT_MS=200";  // no agent on this PC: its probe ends soon
    if (useSysroot) command += " ZENVOLTA_SYSROOT=" + Quote(sysroot.string());
    command += " " + extraEnv + " " + Quote((agentDir / "lumitax").string());
    for (const auto& a : args) command += " " + Quote(a);
    int status = -1;
    std::string out = testsupport::RunCommand(command + " 2>&1", &status);
    if (output) *output = out;
    return status;
  }
  std::string Log() { return ReadFile(temp / "lumitax.err"); }
  std::vector<std::filesystem::path> DatFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(share))
      if (e.path().extension() == ".DAT") files.push_back(e.path());
    return files;
  }

  TempDir dir;
  std::filesystem::path agentDir = dir / "agent", share = dir / "share", temp = dir.path(),
                        runtime = dir / "run", registry = dir / "reg", sysroot = dir / "sysroot";
  bool useSysroot = true;
};

TEST_F(Program, FolderRunWritesTheDatFileOfThisPc) {
  // Debug comes from the agent's own settings as they were before the take-over.
  Put(agentDir / "LUMITAX.INI", "[Options]\r\nDebug=1\r\n");
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nDebug=0\r\n");
  ASSERT_EQ(Run({share.string()}), 0) << Log();
  const auto files = DatFiles();
  ASSERT_EQ(files.size(), 1u);
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(files[0], &r).ok());
  EXPECT_EQ(r.Datamaskinnavn.text(), "ws-042");
  // The WMI part is on by default, so the closing merge takes its operating system and processor.
  EXPECT_EQ(r.OS.text(), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(r.CPU.text(), "1 x Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz 3000 MHz");
  EXPECT_EQ(r.CPUSpeed.text(), "3000");
  EXPECT_EQ(r.User.text(), sysinfo::UserName());
  ASSERT_EQ(r.Datoversjon.type(), dat::VarType::kDate);
  EXPECT_LT(std::fabs(r.Datoversjon.real() - text::Now()), 1.0);
  EXPECT_EQ(ReadFile(agentDir / "LUMITAX.INI"), ReadFile(share / "LUMITAX.INI"));

  const std::string log = Log();
  EXPECT_EQ(log.rfind("Starter Lumitax agent med debug option: 1: ", 0), 0u) << log;
  std::size_t at = 0;
  for (const char* line :
       {"Getting computer information\r\n", "Start - GetInfo\r\n", "Getting TCP/IP Address\r\n",
        "Start - SoftInfo\r\n", "Start - Save\r\n", "Save info to File\r\n"}) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << log;
    at = found;
  }
}

// A share whose path holds "/web" and "ip:" is a folder like any other: the settings are taken
// over from it, the software inventory runs and the DAT file lands in it.
TEST_F(Program, FolderWhosePathHoldsSwitchTextsIsAFolder) {
  share = dir / "srv" / "web" / "ip:inv";
  Put(agentDir / "LUMITAX.INI", "[Options]\r\nDebug=1\r\n");
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nDebug=0\r\n");
  ASSERT_EQ(Run({share.string()}), 0) << Log();
  EXPECT_EQ(DatFiles().size(), 1u);
  EXPECT_EQ(ReadFile(agentDir / "LUMITAX.INI"), ReadFile(share / "LUMITAX.INI"));
  EXPECT_NE(Log().find("Start - SoftInfo"), std::string::npos) << Log();
  EXPECT_FALSE(std::filesystem::exists(agentDir / "lumitax.web"));
}

TEST_F(Program, MissingFolderExitsWithOne) {
  std::string out;
  EXPECT_EQ(Run({(dir / "no-such-share").string()}, &out), 1);
  EXPECT_NE(Log().find("Feil kommando parameter. Sjekk banen!"), std::string::npos);
  EXPECT_NE(out.find("Feil kommando parameter. Sjekk banen!"), std::string::npos);
  EXPECT_TRUE(DatFiles().empty());
}

TEST_F(Program, TextReport) {
  const auto report = dir / "r.txt";
  ASSERT_EQ(Run({"/TXT:" + report.string()}), 0) << Log();
  const std::string text = ReadFile(report);
  EXPECT_EQ(text.rfind("Report from Lumitax v. ", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n" + std::string(53, '_') + "\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nComputername ..........ws-042\r\n\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nOperatingsystem .......Debian GNU/Linux 12"), std::string::npos);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
  }

  EXPECT_EQ(Run({"/TXT:" + (dir / "missing" / "r.txt").string()}), 1);
  EXPECT_NE(Log().find("LagreFil " + (dir / "missing" / "r.txt").string() + ": 76:Path not found"),
            std::string::npos)
      << Log();
}

TEST_F(Program, WebFileBesideTheAgent) {
  ASSERT_EQ(Run({"/WEB"}), 0) << Log();
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(agentDir / "lumitax.web", &r).ok());
  EXPECT_EQ(std::filesystem::file_size(agentDir / "lumitax.web"), dat::kDatRecordLength);
  EXPECT_EQ(r.Datamaskinnavn.text(), "ws-042");
  EXPECT_EQ(r.SoftWare.text(), "");
  EXPECT_EQ(r.RegSoftWare.text(), "");
  EXPECT_EQ(Log().find("Start - SoftInfo"), std::string::npos);
}

// "/WEB" after the server switch still skips the custom searches and the software inventory
// (the server text then holds it, so the server is not found).
TEST_F(Program, WebAfterTheServerSwitchSkipsTheSoftware) {
  Put(agentDir / "LUMITAX.INI", "[Options]\r\nDebug=1\r\nStartDelay=0\r\n");
  EXPECT_EQ(Run({"/IP:no-such-host.invalid", "/WEB"}, nullptr, "",
                "ZENVOLTA_AGENT_PORT=" + std::to_string(FreePort()) +
                    " ZENVOLTA_AGENT_EXCHANGE_WAIT_MS=0"),
            1);
  const std::string log = Log();
  EXPECT_NE(log.find("Start - GetInfo"), std::string::npos) << log;
  EXPECT_EQ(log.find("Start - SoftInfo"), std::string::npos) << log;
}

TEST_F(Program, ServerRunFetchesSettingsAndUploadsOnce) {
  const std::uint16_t agentPort = FreePort();
  FakeServer server("@LUMITAX@[Options]\r\nStartDelay=0\r\n@SOFTINFO@[General]\r\nScanInstSW=0",
                    agentPort);
  const std::string ports = "ZENVOLTA_AGENT_SERVER_PORT=" + std::to_string(server.port) +
                            " ZENVOLTA_AGENT_PORT=" + std::to_string(agentPort) +
                            " ZENVOLTA_AGENT_EXCHANGE_WAIT_MS=100";
  ASSERT_EQ(Run({"/IP:127.0.0.1"}, nullptr, "", ports), 0) << Log();
  EXPECT_GE(server.requests(), 1);
  EXPECT_EQ(ReadFile(agentDir / "LUMITAX.INI"), "[Options]\r\nStartDelay=0\r\n\r\n");
  EXPECT_EQ(ReadFile(agentDir / "SOFTINFO.INI"), "[General]\r\nScanInstSW=0\r\n");

  std::vector<std::string> uploads;
  for (int i = 0; i < 100 && (uploads = server.Uploads()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(uploads.size(), 1u);
  const std::string& d = uploads[0];
  const auto at = d.find(".WNC@|");
  ASSERT_NE(at, std::string::npos);
  std::string b64;
  for (char c : d.substr(at + 5))
    if (c != '|') b64 += c;
  Put(dir / "b64", b64);
  int status = -1;
  const std::string wnc =
      testsupport::RunCommand("base64 -d " + Quote((dir / "b64").string()), &status);
  ASSERT_EQ(status, 0);
  ASSERT_GE(wnc.size(), 7u);
  EXPECT_EQ(wnc.substr(wnc.size() - 7), "##wnc##");
  std::string bytes, why;
  ASSERT_TRUE(lzsstest::Unpack(wnc.substr(0, wnc.size() - 7), dat::kDatRecordLength, &bytes, &why))
      << why;
  dat::UnitRecord r;
  ASSERT_TRUE(dat::DecodeUnitRecord(bytes, &r).ok());
  EXPECT_EQ(r.Datamaskinnavn.text(), "ws-042");
}

// SIGTERM while the run waits for a server that does not answer: the run ends with 0, not by
// the signal, and leaves no record file behind.
TEST_F(Program, ASignalDuringTheServerWaitEndsTheRunCleanly) {
  const std::uint16_t silent = FreePort();
  EXPECT_EQ(Run({"/IP:127.0.0.1"}, nullptr, "timeout --preserve-status -k 30 -s TERM 2 ",
                "ZENVOLTA_AGENT_SERVER_PORT=" + std::to_string(silent) + " ZENVOLTA_AGENT_PORT=" +
                    std::to_string(FreePort()) + " ZENVOLTA_AGENT_EXCHANGE_WAIT_MS=10000"),
            0)
      << Log();
  EXPECT_TRUE(DatFiles().empty());
}

TEST_F(Program, ServerThatCannotBeFoundFailsTheRun) {
  EXPECT_EQ(Run({"/IP:no-such-host.invalid"}, nullptr, "",
                "ZENVOLTA_AGENT_PORT=" + std::to_string(FreePort()) +
                    " ZENVOLTA_AGENT_EXCHANGE_WAIT_MS=0"),
            1);
  EXPECT_NE(Log().find("Upload - "), std::string::npos) << Log();
}

// name|version of each user-installed package as dpkg-query and apt-mark tell them: installed
// (ii, hi), chosen by hand, priority neither required nor important.
std::set<std::string> PackagesByDpkgQuery() {
  int status = 0;
  std::set<std::string> manual;
  std::istringstream m(testsupport::RunCommand("/usr/bin/apt-mark showmanual", &status));
  for (std::string line; std::getline(m, line);) manual.insert(line);
  std::istringstream all(testsupport::RunCommand(
      "/usr/bin/dpkg-query -W -f '${db:Status-Abbrev}|${Priority}|${Package}|${binary:Package}|"
      "${Version}\\n'",
      &status));
  std::set<std::string> out;
  for (std::string line; std::getline(all, line);) {
    std::vector<std::string> f;
    std::istringstream ls(line);
    for (std::string part; std::getline(ls, part, '|');) f.push_back(part);
    if (f.size() != 5 || (f[0].substr(0, 2) != "ii" && f[0].substr(0, 2) != "hi")) continue;
    if (f[1] == "required" || f[1] == "important") continue;
    if (manual.count(f[2]) || manual.count(f[3])) out.insert(f[3] + "|" + f[4]);
  }
  return out;
}

// The name|version pairs of a RegSoftWare text; every entry ends with its two empty fields.
std::set<std::string> NameVersionPairs(const std::string& list, bool* wellFormed) {
  std::set<std::string> out;
  *wellFormed = list.empty() || list[0] == ';';
  std::istringstream in(list.empty() ? "" : list.substr(1));
  for (std::string entry; std::getline(in, entry, ';');) {
    std::vector<std::string> f;
    std::istringstream es(entry + "|");
    for (std::string part; std::getline(es, part, '|');) f.push_back(part);
    *wellFormed = *wellFormed && f.size() == 6 && f[2].empty() && f[4].empty() && f[5].empty();
    if (f.size() >= 2) out.insert(f[0] + "|" + f[1]);
  }
  return out;
}

// This PC's dpkg files below the fixture root, the agent's folder as its one fixed drive.
TEST_F(Program, SoftwareListsOfThisPcsPackagesAndTheAgentFile) {
  if (!std::filesystem::exists("/usr/bin/dpkg-query") ||
      !std::filesystem::exists("/usr/bin/apt-mark")) {
    GTEST_SKIP() << "dpkg-query or apt-mark is missing";
  }
  for (const char* f : {"var/lib/dpkg/status", "var/lib/apt/extended_states"}) {
    std::filesystem::create_directories((sysroot / f).parent_path());
    if (std::filesystem::exists(std::filesystem::path("/") / f))
      std::filesystem::copy_file(std::filesystem::path("/") / f, sysroot / f);
  }
  Put(sysroot / "proc/self/mountinfo",
      "27 1 0:99 / " + agentDir.string() + " rw - ext4 /dev/vdz1 rw\n");
  std::filesystem::create_directories(sysroot / "sys/class/block/vdz1");
  Put(share / "SOFTINFO.INI", "[General]\r\nSoftware1=Agent\r\n[Agent]\r\nProgName=lumitax\r\n");
  ASSERT_EQ(Run({share.string()}), 0) << Log();
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());

  bool wellFormed = false;
  const std::set<std::string> got = NameVersionPairs(r.RegSoftWare.text(), &wellFormed);
  EXPECT_TRUE(wellFormed) << r.RegSoftWare.text();
  const std::set<std::string> want = PackagesByDpkgQuery();
  std::vector<std::string> onlyAgent, onlyDpkg;
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(),
                      std::back_inserter(onlyAgent));
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                      std::back_inserter(onlyDpkg));
  EXPECT_TRUE(onlyAgent.empty() && onlyDpkg.empty())
      << onlyAgent.size() << " only in the agent's list, " << onlyDpkg.size() << " only in dpkg's";
  EXPECT_FALSE(got.empty());

  // The program file: its size in kB, its last write, no version (an ELF file holds none).
  const std::filesystem::path agent = agentDir / "lumitax";
  std::string size, attributes, created, accessed, written;
  fileinfo::GetFileInfo(agent, size, attributes, created, accessed, written, text::Locale::kEnUs);
  EXPECT_EQ(size.substr(size.size() - 3), " kB");
  EXPECT_EQ(r.SoftWare.text(), ";" + agent.string() + ";" + size + ";" + written + ";");
}

// The firmware files of a QEMU PC: the WMI part's SMBIOS table decides the model and the
// serial number; without the WMI part the BIOS texts come from the firmware's id files.
TEST_F(Program, FirmwareOfAQemuPcWithAndWithoutTheWmiPart) {
  const auto fixtures = testsupport::SourceDir() / "tests/platform/sysinfo/fixtures";
  std::filesystem::copy(
      fixtures / "qemu-seabios", sysroot,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const smbiosfixture::Table t = smbiosfixture::LoadFixture(fixtures / "qemu-seabios.smb");
  const std::string dump = t.Dump();
  Put(sysroot / "sys/firmware/dmi/tables/smbios_entry_point", dump.substr(0, 31));
  Put(sysroot / "sys/firmware/dmi/tables/DMI", t.Bytes());
  ASSERT_EQ(Run({share.string()}), 0) << Log();
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
  EXPECT_EQ(r.MaskinType.text(), "QEMU Standard PC (i440FX + PIIX, 1996)");
  EXPECT_EQ(r.Serienummer.text(), "VM-0042");
  EXPECT_EQ(r.BiosVer.text(), "1.16.2-debian-1.16.2-1");
  EXPECT_EQ(r.BiosDato.text(), "04/01/2014");
  const std::string smbios = r.SMBios.text();
  EXPECT_EQ(smbios, t.StoredText());
  if (std::filesystem::exists("/usr/sbin/dmidecode")) {
    // The stored table back into a dump, as dmidecode reads it.
    std::string bytes;
    for (std::size_t i = smbios.find('|') + 1; i + 1 < smbios.size(); i += 2)
      bytes += static_cast<char>(std::stoi(smbios.substr(i, 2), nullptr, 16));
    Put(dir / "dump.bin", dump.substr(0, 32) + bytes);
    const std::string cmd = "/usr/sbin/dmidecode --from-dump " + Quote((dir / "dump.bin").string());
    EXPECT_EQ(testsupport::RunCommand(cmd + " -s system-manufacturer") + "|" +
                  testsupport::RunCommand(cmd + " -s system-serial-number"),
              "QEMU\n|VM-0042\n");
  }

  std::filesystem::remove(DatFiles().at(0));
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nWMIAgent=0\r\n");
  ASSERT_EQ(Run({share.string()}), 0) << Log();
  ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
  EXPECT_EQ(r.BiosVer.text(), "SeaBIOS - 1.16.2-debian-1.16.2-1");
  EXPECT_EQ(r.BiosDato.text(), "04/01/2014");
  EXPECT_EQ(r.MaskinType.text(), "IBM Compatible PC/AT");
  EXPECT_EQ(r.SMBios.text(), "");
}

TEST_F(Program, InteractiveRunWithoutDisplayEndsWithAMessage) {
  std::string out;
  EXPECT_EQ(Run({}, &out), 1);
  EXPECT_NE(out.find("The result viewer needs a display."), std::string::npos) << out;
  EXPECT_NE(Log().find("The result viewer needs a display."), std::string::npos);
}

TEST_F(Program, SecondInstanceEndsAtOnce) {
  std::filesystem::create_directories(runtime / "zenvolta");
  std::filesystem::permissions(runtime / "zenvolta", std::filesystem::perms::owner_all);
  const int fd = open((runtime / "zenvolta" / "lumitax.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Run({share.string()}), 0);
  close(fd);
  EXPECT_TRUE(DatFiles().empty());
  EXPECT_EQ(Log(), "");
}

// Inside a namespace whose one link (given MAC and address) carries the default route, and
// whose host name resolves to the loopback: the record holds that link's MAC, address and mask.
TEST_F(Program, NamespaceWithADummyLink) {
  testsupport::ScopedNetNamespace ns("agent");
  if (!ns.ok()) GTEST_SKIP() << "network namespaces need root";
  ASSERT_TRUE(ns.AddDummy("lt0", "02:11:22:33:44:55", "10.77.0.5/24"));
  ASSERT_TRUE(ns.Ip("route add default dev lt0"));
  useSysroot = false;  // the namespace's own route table and links
  ASSERT_EQ(Run({share.string()}, nullptr,
                "ip netns exec " + ns.name() +
                    " unshare --uts sh -c 'hostname localhost && exec \"$0\" \"$@\"' "),
            0)
      << Log();
  dat::UnitRecord r;
  std::string names;
  for (const auto& f : DatFiles()) names += f.filename().string() + " ";
  ASSERT_TRUE(dat::ReadDatFile(share / "22334455.DAT", &r).ok()) << names << Log();
  EXPECT_EQ(r.PCMAC.text(), "02:11:22:33:44:55");
  EXPECT_EQ(r.ipAdr.text(), "10.77.0.5");
  EXPECT_EQ(r.IPMask.text(), "255.255.255.0");
  EXPECT_EQ(r.Datamaskinnavn.text(), "localhost");
  EXPECT_EQ(r.IPHost.text(), "localhost");
}

// The system root holds Debian's default smb.conf with one more section, a usershare and an
// NFS export: the record lists what testparm shows, then the usershare, IPC$ and the export.
TEST_F(Program, SharesOfSambaAndNfs) {
  Put(sysroot / "usr/sbin/smbd", "");
  Put(sysroot / "usr/sbin/exportfs", "");
  Put(sysroot / "etc/samba/smb.conf",
      ReadFile("/usr/share/samba/smb.conf") + "\n[Data]\n   path=/srv/data\n");
  Put(sysroot / "var/lib/samba/usershares/docs",
      "#VERSION "
      "2\npath=/srv/docs\ncomment=\nusershare_acl=S-1-1-0:R\nguest_ok=n\nsharename=Docs\n");
  Put(sysroot / "etc/exports", "/srv/nfs 127.0.0.1(ro)\n");
  ASSERT_EQ(Run({share.string()}), 0) << Log();
  const auto files = DatFiles();
  ASSERT_EQ(files.size(), 1u);
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(files[0], &r).ok());
  // The WMI values' shares replace the step's list; there a share without a path has no path.
  EXPECT_EQ(r.Shares.text(),
            ";homes;printers (Path: /var/tmp);print$ (Path: /var/lib/samba/printers)"
            ";Data (Path: /srv/data);Docs (Path: /srv/docs);IPC$;/srv/nfs (Path: /srv/nfs)");

  std::filesystem::remove(sysroot / "usr/sbin/smbd");
  std::filesystem::remove(files[0]);
  ASSERT_EQ(Run({share.string()}), 0) << Log();
  ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
  EXPECT_EQ(r.Shares.text(), ";/srv/nfs (Path: /srv/nfs)");
}

#ifdef LT_NSS_WRAPPER_LIBRARY
// The name service under nss_wrapper, where the user the agent runs as is the given account
// (Debian's base-passwd masters for the rest); the environment for Run.
std::string NameServiceAs(const std::filesystem::path& folder, const std::string& name,
                          const std::string& gecos) {
  std::string passwd = "";
  std::istringstream master(ReadFile("/usr/share/base-passwd/passwd.master"));
  const std::string uid = std::to_string(geteuid());
  for (std::string line; std::getline(master, line);) {
    std::istringstream fields(line);
    std::string user, pw, id;
    std::getline(fields, user, ':');
    std::getline(fields, pw, ':');
    std::getline(fields, id, ':');
    if (id != uid) passwd += line + "\n";
  }
  passwd += name + ":x:" + uid + ":" + std::to_string(getegid()) + ":" + gecos + ":/home/" + name +
            ":/bin/sh\n";
  Put(folder / "passwd", passwd);
  Put(folder / "group", ReadFile("/usr/share/base-passwd/group.master") + name +
                            ":x:" + std::to_string(getegid()) + ":\n");
  // Without RTLD_DEEPBIND, which the sanitizers' runtime cannot live with.
  return std::string("LD_PRELOAD=") + LT_NSS_WRAPPER_LIBRARY + " NSS_WRAPPER_DISABLE_DEEPBIND=1" +
         " NSS_WRAPPER_PASSWD=" + Quote((folder / "passwd").string()) +
         " NSS_WRAPPER_GROUP=" + Quote((folder / "group").string());
}

TEST_F(Program, UserAndFullNameFromTheNameService) {
  const std::string nss = NameServiceAs(dir / "nss", "kari", "Kari Nordmann,,,");
  EXPECT_EQ(testsupport::RunCommand("env " + nss + " id -un"), "kari\n");
  EXPECT_EQ(testsupport::RunCommand("env " + nss + " getent passwd kari | cut -d: -f5"),
            "Kari Nordmann,,,\n");
  ASSERT_EQ(Run({share.string()}, nullptr, "", nss), 0) << Log();
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
  EXPECT_EQ(r.User.text(), "kari");
  EXPECT_EQ(r.FulltNavn.text(), "Kari Nordmann");
  EXPECT_EQ(r.UserInfo.text(), "");  // a full name was found, so the directory is not asked
}

// With neither network client the user is the Windows logon name, whose buffer holds 24
// characters.
TEST_F(Program, LogonNameOfNeitherClientFitsItsBuffer) {
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nNetworkOS=XX\r\nWMIAgent=0\r\n");
  for (const std::string& name : {std::string(24, 'k'), std::string(25, 'k')}) {
    const std::string nss = NameServiceAs(dir / ("nss" + std::to_string(name.size())), name, "");
    for (const auto& f : DatFiles()) std::filesystem::remove(f);
    ASSERT_EQ(Run({share.string()}, nullptr, "", nss), 0) << Log();
    dat::UnitRecord r;
    ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
    EXPECT_EQ(r.User.text(), name.size() < 25 ? name : "") << name.size();
  }
}

// An account without a full name: the directory that ldap.conf names gives the details.
TEST_F(Program, DirectoryDetailsForAnAccountWithoutAFullName) {
  const std::string nss = NameServiceAs(dir / "nss", "ola", "");
  testsupport::SlapdPeer slapd;
  if (!slapd.ok()) GTEST_SKIP() << "slapd could not be started";
  Put(dir / "ldap.conf", "URI " + slapd.uri() + "\n");
  const std::string env = nss + " TZ=UTC LDAPCONF=" + Quote((dir / "ldap.conf").string());
  ASSERT_EQ(Run({share.string()}, nullptr, "", env), 0) << Log();
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
  EXPECT_EQ(r.User.text(), "ola");
  EXPECT_EQ(r.FulltNavn.text(), "Ola Nordmann");
  EXPECT_EQ(r.UserInfo.text(),
            ";First Name|Ola;Last Name|Nordmann;Description|Accounts payable;Title|Controller"
            ";Office|Floor 2;Department|Finance;Company|Zenvolta;Phone Number|+47 22 00 00 01"
            ";Telephone Home|+47 22 00 00 02;Telephone Mobile|+47 900 00 001"
            ";Fax Number|+47 22 00 00 03;Email Address|ola@zenvolta.test"
            ";Web Page|http://www.zenvolta.test/ola;Street|Storgata 1;P.O. Box|123;City|Oslo"
            ";State/Province|Viken;ZIP/Postal Code|0155;Last Login|6/1/2025 12:00:00 PM");

  // With the directory stopped the account keeps its empty full name and no details.
  slapd.Stop();
  std::filesystem::remove(DatFiles().at(0));
  ASSERT_EQ(Run({share.string()}, nullptr, "", env), 0) << Log();
  ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
  EXPECT_EQ(r.FulltNavn.text(), "");
  EXPECT_EQ(r.UserInfo.text(), "");
}
#endif

// The WMI step of a folder run with Debug 1: its lines in order, and WBEMStat in the file.
TEST_F(Program, WmiStepThroughTheControlOrItsCommonFilesCopy) {
  Put(agentDir / "LUMITAX.INI", "[Options]\r\nDebug=1\r\n");
  const auto ocx = AgentDist() / "zvWMIBrowser.ocx";
  struct Case {
    const char* name;
    const char* options;
    bool besideAgent;
    std::vector<std::string> lines;  // what the log holds of the step, in order
    const char* wbemStat;
  };
  const Case cases[] = {
      {"installed beside the agent",
       "",
       true,
       {"Getting WMI Information", "Checking WMI OCX", "Loading WMI OCX", "Getting WMI OCX data",
        "WMIRes = True", "Unloading WMI OCX"},
       "1"},
      {"unregistered in Common Files",
       "",
       false,
       {"Checking WMI OCX", "Loading WMI OCX", "Register WMI OCX: 429:", "Loading WMI OCX",
        "WMIRes = True", "Unloading WMI OCX"},
       "1"},
      {"switched off", "WMIAgent=0\r\n", true, {}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(registry);
    std::filesystem::remove_all(dir / "common-files");
    std::filesystem::remove(agentDir / "zvWMIBrowser.ocx");
    for (const auto& f : DatFiles()) std::filesystem::remove(f);
    std::filesystem::remove(Log().empty() ? temp / "none" : temp / "lumitax.err");
    if (c.besideAgent) {
      std::filesystem::copy_file(ocx, agentDir / "zvWMIBrowser.ocx");
    } else {
      std::filesystem::create_directories(dir / "common-files/Zenvolta");
      std::filesystem::copy_file(ocx, dir / "common-files/Zenvolta/zvWMIBrowser.ocx");
    }
    Put(share / "LUMITAX.INI", std::string("[Options]\r\nStartDelay=0\r\nDebug=1\r\n") + c.options);
    ASSERT_EQ(Run({share.string()}), 0) << Log();
    const std::string log = Log();
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::size_t found = log.find(line + "\r\n", at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << log;
      at = found + 1;
    }
    if (c.lines.empty()) {
      EXPECT_EQ(log.find("WMI OCX"), std::string::npos) << log;
    }
    dat::UnitRecord r;
    ASSERT_TRUE(dat::ReadDatFile(DatFiles().at(0), &r).ok());
    EXPECT_EQ(r.WBEMStat.text(), c.wbemStat);
  }
}

}  // namespace

namespace {

// The SNMP step of a folder run against snmpd on a loopback port; with SNMPAgent=0 nothing is
// asked and the record's SNMP members stay empty.
TEST_F(Program, SnmpStepOfAFolderRun) {
  if (!snmptest::HaveProgram("snmpd")) GTEST_SKIP() << "snmpd not installed";
  snmptest::SnmpdConfig config;
  config.community = "public";
  snmptest::SnmpdPeer peer(dir / "snmpd", config);
  std::string error;
  ASSERT_TRUE(peer.Start(&error)) << error;
  const std::string env = "ZENVOLTA_SNMP_PORT=" + std::to_string(peer.port());
  Put(agentDir / "LUMITAX.INI", "[Options]\r\nDebug=1\r\n");
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nDebug=1\r\nWMIAgent=0\r\n");
  ASSERT_EQ(Run({share.string()}, nullptr, "", env), 0) << Log();
  const std::string log = Log();
  std::size_t at = 0;
  for (const char* line : {"Getting SNMP Information", "Checking SNMP OCX", "Loading SNMP OCX",
                           "SNMPRes = ", "Unloading SNMP OCX", "SNMPComputer: ",
                           "SNMPSerialnumber: ", "Getting Prosessor Information"}) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << log;
    at = found;
  }
  auto files = DatFiles();
  ASSERT_EQ(files.size(), 1u);
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(files[0], &r).ok());
  EXPECT_EQ(r.SNMPStat.text(), "1");
  EXPECT_EQ(r.SNMPCommunity.text(), "public");
  EXPECT_EQ(r.MIBLocation.text(), "Test rack 7");

  std::filesystem::remove(files[0]);
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nSNMPAgent=0\r\nWMIAgent=0\r\n");
  ASSERT_EQ(Run({share.string()}, nullptr, "", env), 0) << Log();
  files = DatFiles();
  ASSERT_EQ(files.size(), 1u);
  ASSERT_TRUE(dat::ReadDatFile(files[0], &r).ok());
  EXPECT_EQ(r.SNMPStat.text(), "");
  EXPECT_EQ(r.SNMPCommunity.text(), "");
  EXPECT_EQ(r.MIBLocation.text(), "");
}

// No SNMP agent on this PC: the closed port refuses the control's and the own client's requests
// at once, and the record says that nothing answered.
TEST_F(Program, SnmpStepOfAFolderRunWithoutAnSnmpAgent) {
  for (const char* ocx : {"zvSNMPBrowser.ocx"})
    std::filesystem::copy_file(testsupport::BinaryDir() / "dist/agent" / ocx, agentDir / ocx);
  const std::string env = "ZENVOLTA_SNMP_PORT=" + std::to_string(snmptest::FreeUdpPort()) +
                          " ZENVOLTA_SNMP_WAIT_MS=60000 CommonProgramFiles=" +
                          Quote((dir / "common-files").string());
  Put(agentDir / "LUMITAX.INI", "[Options]\r\nDebug=1\r\n");
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nDebug=1\r\nWMIAgent=0\r\n");
  ASSERT_EQ(Run({share.string()}, nullptr, "", env), 0) << Log();
  EXPECT_NE(Log().find("SNMPRes = False"), std::string::npos) << Log();
  const auto files = DatFiles();
  ASSERT_EQ(files.size(), 1u);
  dat::UnitRecord r;
  ASSERT_TRUE(dat::ReadDatFile(files[0], &r).ok());
  EXPECT_EQ(r.SNMPStat.text(), "0");
  EXPECT_EQ(r.SNMPCommunity.text(), "");
  EXPECT_EQ(r.MIBLocation.text(), "");
}

// A run without a display loads none of Qt's GUI libraries, nor the agent's windows module,
// also where its SNMP and WMI steps load the browser controls: the loader's own record of the
// files it maps shows it.
TEST_F(Program, WindowLessRunsMapNoGuiLibraries) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  // The controls lie beside the agent, as installed, with their window modules.
  for (const char* file : {"zvSNMPBrowser.ocx", "zvSNMPBrowser-widget.so", "zvWMIBrowser.ocx",
                           "zvWMIBrowser-widget.so"})
    std::filesystem::copy_file(AgentDist() / file, agentDir / file);
  // No SNMP agent answers: the refused port ends the control's requests at once.
  const std::string env = "ZENVOLTA_SNMP_PORT=" + std::to_string(snmptest::FreeUdpPort()) +
                          " CommonProgramFiles=" + Quote((dir / "common-files").string());
  Put(agentDir / "LUMITAX.INI", "[Options]\r\nDebug=1\r\n");
  Put(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nDebug=1\r\n");
  const Case cases[] = {{"folder", {share.string()}},
                        {"text report", {"/TXT:" + (dir / "report.txt").string()}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(temp / "lumitax.err");
    const auto trace = dir / "ld";
    std::filesystem::remove_all(trace);
    std::filesystem::create_directories(trace);
    ASSERT_EQ(Run(c.args, nullptr, "",
                  env + " LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quote((trace / "files").string())),
              0)
        << Log();
    // Both steps ran through their controls.
    const std::string log = Log();
    EXPECT_NE(log.find("SNMPRes = False"), std::string::npos) << log;
    EXPECT_NE(log.find("WMIRes = True"), std::string::npos) << log;
    std::string mapped;
    for (const auto& e : std::filesystem::directory_iterator(trace)) mapped += ReadFile(e.path());
    ASSERT_NE(mapped.find("liblumitax.so"), std::string::npos) << mapped;
    EXPECT_NE(mapped.find("zvSNMPBrowser.ocx"), std::string::npos);
    EXPECT_NE(mapped.find("zvWMIBrowser.ocx"), std::string::npos);
    EXPECT_EQ(mapped.find("libQt6Widgets"), std::string::npos);
    EXPECT_EQ(mapped.find("libQt6Gui"), std::string::npos);
    EXPECT_EQ(mapped.find("lumitax-windows.so"), std::string::npos);
    EXPECT_EQ(mapped.find("-widget.so"), std::string::npos);
  }
}

}  // namespace

#ifdef LT_WM_CLOSE
namespace {

// The agent on an X display of its own: the viewer of this PC until Exit or the window's
// close ends the run with 0; a missing folder's error window ends it with 1 after 3 s.
class Windowed : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    if (!snmptest::HaveProgram("Xvfb") || !snmptest::HaveProgram("xdotool") ||
        !snmptest::HaveProgram("import"))
      GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  }
  // The agent under the driving script; its report lines in *report.
  int Drive(const std::string& mode, const std::string& pattern, const std::string& png,
            const std::vector<std::string>& args, std::string* report,
            const std::string& env = "") {
    const std::string script =
        (testsupport::SourceDir() / "tests/agent/main/drive-viewer.sh").string();
    const std::string prefix = "sh " + Quote(testsupport::OwnDisplayScript().string()) +
                               " 1024x768x24 sh " + Quote(script) + " " + mode + " " +
                               Quote(pattern) + " " + Quote(png) + " " + Quote(LT_WM_CLOSE) + " ";
    return Run(args, report, prefix, env);
  }
};

TEST_F(Windowed, ViewerOfThisPcEndsWithZeroByExitAndByItsClose) {
  struct Case {
    const char* mode;
    const char* language;
    const char* png;
  };
  const Case cases[] = {{"exit", "LANG=C", "agent-viewer-en.png"},
                        {"close", "LANG=nb_NO.UTF-8", "agent-viewer-nb.png"}};
  // The controls lie beside the agent, as installed; the run copies them to the suite's folder.
  for (const char* file : {"zvControl1.ocx", "zvSNMPBrowser.ocx", "zvSNMPBrowser-widget.so",
                           "zvWMIBrowser.ocx", "zvWMIBrowser-widget.so"})
    std::filesystem::copy_file(AgentDist() / file, agentDir / file);
  const auto common = dir / "common-files";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto png = testsupport::ArtifactsDir() / c.png;
    std::filesystem::remove(png);
    std::string report;
    ASSERT_EQ(Drive(c.mode, "^Lumitax Agent [0-9]", png.string(), {}, &report,
                    std::string(c.language) + " CommonProgramFiles=" + Quote(common.string())),
              0)
        << report << Log();
    EXPECT_NE(report.find("window: Lumitax Agent 3.00\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nrc=0\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("still running"), std::string::npos) << report;
    EXPECT_EQ(report.find("start window visible"), std::string::npos) << report;
    // Both browser panes got their control's window from its module.
    EXPECT_EQ(report.find("no window ("), std::string::npos) << report;
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_TRUE(DatFiles().empty());
  }
  // The interactive run installed the drawn controls before its first window.
  EXPECT_TRUE(std::filesystem::exists(common / "Zenvolta/zvControl1.ocx"));
  EXPECT_TRUE(std::filesystem::exists(common / "Zenvolta/zvSNMPBrowser.ocx"));
  EXPECT_TRUE(std::filesystem::exists(common / "Zenvolta/zvSNMPBrowser-widget.so"));
  EXPECT_TRUE(std::filesystem::exists(common / "Zenvolta/zvWMIBrowser-widget.so"));
}

// The viewer's SNMP pane as a person opens it: a click on SNMP Info walks the PC's own agent
// (snmpd on a loopback port, answering as a 3Com device) into the browser control's tree,
// whose host row shows the 3Com badge. The control's texts are English in both languages.
TEST_F(Windowed, ViewerSnmpPaneShowsTheTreeOfThePcsAgentAfterAClick) {
  if (!snmptest::HaveProgram("snmpd") || !snmptest::HaveProgram("convert"))
    GTEST_SKIP() << "snmpd or ImageMagick missing";
  snmptest::SnmpdConfig config;
  config.community = "public";
  config.sysObjectId = ".1.3.6.1.4.1.43.1.8.5";
  snmptest::SnmpdPeer peer(dir / "snmpd", config);
  std::string error;
  ASSERT_TRUE(peer.Start(&error)) << error;
  for (const char* file : {"zvControl1.ocx", "zvSNMPBrowser.ocx", "zvSNMPBrowser-widget.so",
                           "zvWMIBrowser.ocx", "zvWMIBrowser-widget.so"})
    std::filesystem::copy_file(AgentDist() / file, agentDir / file);
  const std::string env = "ZENVOLTA_SNMP_PORT=" + std::to_string(peer.port()) +
                          " CommonProgramFiles=" + Quote((dir / "common-files").string());
  for (const char* language : {"LANG=C", "LANG=nb_NO.UTF-8"}) {
    SCOPED_TRACE(language);
    const auto png = testsupport::ArtifactsDir() /
                     (std::string("agent-viewer-snmp-") + (language[5] == 'C' ? "en" : "nb") +
                      ".png");
    std::filesystem::remove(png);
    std::string report;
    ASSERT_EQ(Drive("snmp", "^Lumitax Agent [0-9]", png.string(), {}, &report,
                    std::string(language) + " " + env),
              0)
        << report << Log();
    EXPECT_NE(report.find("badge before: 0\n"), std::string::npos) << report;
    const std::size_t at = report.find("badge after: ");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_GT(std::stol(report.substr(at + 13)), 0) << report;
    EXPECT_NE(report.find("\nrc=0\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("still running"), std::string::npos) << report;
  }
}

TEST_F(Windowed, MissingFolderShowsTheErrorWindowForThreeSeconds) {
  const auto png = testsupport::ArtifactsDir() / "agent-error-window.png";
  std::string report;
  Drive("wait", "^Lumitax Agent-", png.string(), {(dir / "no-such-share").string()}, &report);
  EXPECT_NE(report.find("window: Lumitax Agent-error\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nrc=1\n"), std::string::npos) << report;
  const std::size_t at = report.find("ms=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GE(std::stol(report.substr(at + 3)), 3000);
  EXPECT_EQ(Log(), "");
}

}  // namespace
#endif
