/*
 * Follows vendor names from the published lists to a lookup by MAC address: list text is parsed
 * into entries, the entries are sorted and freed of duplicates, written as a database file and
 * read back by folder and address. LookupTest writes a small database into its own temporary
 * folder before each test, so a test may rename, overwrite or delete that file. The last two tests
 * lean on their surroundings: one reads the databases in the build's dist folders, the other asks
 * for a neighbour's address across two network namespaces.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "common/macvendor/GetMac.h"
#include "resources/macvendor/VendorList.h"
#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::TempDir;

TEST(VendorListTest, ReadsTheLargeAssignmentsOfTheCsvList) {
  // Three of the five rows after the header must drop out: F4BD9E1 has seven digits, XYZ123 is not
  // hexadecimal, and the name of 001122 is only blanks. The two kept rows also cover mixed line
  // ends, a comma inside quotes and a doubled quote that stands for one.
  const std::string csv =
      "Registry,Assignment,Organization Name,Organization Address\r\n"
      "MA-L,000C29,\"VMware, Inc.\",3401 Hillview Avenue PALO ALTO CA US 94304 \r\n"
      "MA-L,f4bd9e,\"Cisco \"\"Systems\"\", Inc\",80 West Tasman Drive\n"
      "MA-M,F4BD9E1,Too Long,x\n"
      "MA-L,XYZ123,Not Hex,x\n"
      "MA-L,001122,   ,x\n";
  const auto entries = vendorlist::ParseOuiCsv(csv);
  // Fatal, because the checks below index both entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].macId, "00:0C:29");
  EXPECT_EQ(entries[0].vendor, "VMware, Inc.");
  EXPECT_EQ(entries[1].macId, "F4:BD:9E");
  EXPECT_EQ(entries[1].vendor, "Cisco \"Systems\", Inc");
}

TEST(VendorListTest, ReadsTheHexLinesOfTheTextList) {
  // The list names an assignment twice, as (hex) and as (base 16). Only the (hex) line yields an
  // entry, so the count is two and not three.
  const std::string txt =
      "OUI/MA-L                       Organization\n"
      "00-22-72   (hex)\t\tAmerican Micro-Fuel Device Corp.\n"
      "002272     (base 16)\t\tAmerican Micro-Fuel Device Corp.\n"
      "\t\t\t\t2181 Buchanan Loop\n"
      "00-d0-ef   (hex)\t\tIGT\n";
  const auto entries = vendorlist::ParseOuiTxt(txt);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].macId, "00:22:72");
  EXPECT_EQ(entries[1].macId, "00:D0:EF");
  EXPECT_EQ(entries[1].vendor, "IGT");
}

TEST(VendorListTest, FirstEntryOfAKeyWins) {
  std::vector<vendorlist::Entry> e = {
      {"BB:00:00", "b"}, {"AA:00:00", "first"}, {"AA:00:00", "second"}};
  // The result is in key order with AA:00:00 in front. Of its two rows the one that came earlier
  // in the input stays, so sorting must not swap equal keys.
  vendorlist::SortAndDedupe(&e);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].vendor, "first");
}

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<vendorlist::Entry> rows = {{"00:0C:29", "VMware, Inc."},
                                                 {"08:00:27", "PCS Systemtechnik GmbH"},
                                                 {"AA:BB:CC", "O'Brien & Co"}};
    // A fatal failure in SetUp keeps the test body from running against a missing database.
    ASSERT_TRUE(vendorlist::WriteVendorDatabase((dir_ / "MacVendor.mdb").string(), rows).ok());
  }
  TempDir dir_;
};

TEST_F(LookupTest, FindsTheVendorOfTheFirstThreeBytes) {
  // The first eight characters form the key, so "00:0c:29:ab:cd:ef" is looked up as "00:0C:29".
  // Malformed and unknown addresses alike give an empty text.
  struct Case {
    const char* mac;
    const char* vendor;
  } cases[] = {
      {"00:0C:29:AB:CD:EF", "VMware, Inc."},
      {"00:0c:29:ab:cd:ef", "VMware, Inc."},  // the key is upper-cased
      {"08:00:27", "PCS Systemtechnik GmbH"},
      {"aa:bb:cc:00:00:01", "O'Brien & Co"},
      {"00:0C:2", ""},            // shorter than a key
      {"00-0C-29-AB-CD-EF", ""},  // another separator
      {"", ""},
      {"' OR ''='", ""},  // a quote changes nothing in the search
      {"00:11:22:33:44:55", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(macvendor::LookupMacVendorIn(dir_.path(), c.mac), c.vendor) << c.mac;
  }
}

TEST_F(LookupTest, FileIsFoundWithoutRegardToCaseAndAMissingOneGivesNothing) {
  stdfs::rename(dir_ / "MacVendor.mdb", dir_ / "macvendor.MDB");
  EXPECT_EQ(macvendor::LookupMacVendorIn(dir_.path(), "00:0C:29:00:00:00"), "VMware, Inc.");
  // The lookup just above succeeded, so an empty result now shows that no remembered answer
  // outlives the file.
  stdfs::remove(dir_ / "macvendor.MDB");
  EXPECT_EQ(macvendor::LookupMacVendorIn(dir_.path(), "00:0C:29:00:00:00"), "");
}

TEST_F(LookupTest, AFileThatIsNoDatabaseGivesNothing) {
  testsupport::WriteFile(dir_ / "MacVendor.mdb", "not a database at all");
  EXPECT_EQ(macvendor::LookupMacVendorIn(dir_.path(), "00:0C:29:00:00:00"), "");
}

TEST_F(LookupTest, TheFirstRowOfAKeyWinsAndAChangedFileIsReadAgain) {
  const stdfs::path other = dir_ / "other";
  stdfs::create_directory(other);
  // The rows go straight to the writer without SortAndDedupe, and their keys differ only in case;
  // they still have to count as one key.
  ASSERT_TRUE(vendorlist::WriteVendorDatabase((other / "MacVendor.mdb").string(),
                                              {{"00:0C:29", "first"}, {"00:0c:29", "second"}})
                  .ok());
  EXPECT_EQ(macvendor::LookupMacVendorIn(other, "00:0C:29:00:00:00"), "first");
  // The same key in another folder keeps its own vendor, so answers must not be shared between
  // folders.
  EXPECT_EQ(macvendor::LookupMacVendorIn(dir_.path(), "00:0C:29:00:00:00"), "VMware, Inc.");
  stdfs::remove(other / "MacVendor.mdb");
  ASSERT_TRUE(
      vendorlist::WriteVendorDatabase((other / "MacVendor.mdb").string(), {{"00:0C:29", "new"}})
          .ok());
  EXPECT_EQ(macvendor::LookupMacVendorIn(other, "00:0C:29:00:00:00"), "new");
}

TEST(BuiltVendorDatabaseTest, EveryProgramFolderHasTheFullList) {
  for (const char* folder : {"manager", "server", "importserver"}) {
    const stdfs::path dir = testsupport::BinaryDir() / "dist" / folder;
    ASSERT_TRUE(stdfs::exists(dir / "MacVendor.mdb")) << dir;
    EXPECT_EQ(macvendor::LookupMacVendorIn(dir, "00:0c:29:12:34:56"), "VMware, Inc.") << folder;
  }
}

}  // namespace

namespace {

// Two namespaces of the test's own joined by a veth pair: the scanner at 10.77.0.1, a host at
// 10.77.0.2 with a fixed MAC address.
TEST(GetMacAddress, ANeighbourAnswersItsAddress) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  auto scanner = std::make_unique<testsupport::ScopedNetNamespace>("arps");
  auto host = std::make_unique<testsupport::ScopedNetNamespace>("arph");
  if (!scanner->ok() || !host->ok()) GTEST_SKIP() << "network namespaces not permitted";
  // One command makes both ends of the pair: s0 stays with the scanner and h0 starts out in the
  // host's namespace.
  ASSERT_TRUE(scanner->Ip("link add s0 type veth peer name h0 netns " + host->name()));
  ASSERT_TRUE(scanner->Ip("addr add 10.77.0.1/24 dev s0") && scanner->Ip("link set s0 up"));
  ASSERT_TRUE(host->Ip("link set h0 address 00:0c:29:77:00:02") &&
              host->Ip("addr add 10.77.0.2/24 dev h0") && host->Ip("link set h0 up"));
  // Lookups from here on use the scanner's interfaces. Up to Leave only EXPECT checks are used, so
  // a failed one cannot return early and skip it.
  ASSERT_TRUE(scanner->Enter());
  EXPECT_EQ(macvendor::GetMacAddress("10.77.0.2"), "00:0C:29:77:00:02");
  EXPECT_EQ(macvendor::GetMacAddress("10.77.0.2"), "00:0C:29:77:00:02") << "from the table";
  EXPECT_EQ(macvendor::GetMacAddress("10.77.0.5"), "") << "nobody there";
  // Set once outside the loop: a refused address must leave the caller's text untouched, and a
  // write in one round would show.
  std::string mac = "kept";
  for (const char* bad : {"0.0.0.0", "10.77.0.300", "", "255.255.255.255"}) {
    EXPECT_FALSE(macvendor::SendArpMac(bad, mac)) << bad;
    EXPECT_EQ(mac, "kept");
  }
  scanner->Leave();
}

}  // namespace
