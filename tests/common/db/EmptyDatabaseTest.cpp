// The supplied empty database that the build writes, and files of older versions written from
// the same schema file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/db/m_DB.h"
#include "tests/common/db/DbTestSupport.h"

namespace {

using dbtest::ReadRows;
using dbtest::TableNames;

// The 39 columns that open Tabell1, in file order. The order is part of the expectation, because
// the names are compared by position and UserValue1 must follow directly at index 39.
const char* const kBaseColumns[] = {
    "User",          "MAC",        "IPHost",      "IPAdr",       "CPU",          "MEM",
    "Disk",          "OS",         "Pixel",       "Datoversjon", "CDROM",        "Lydkort",
    "Nettverkskort", "Display",    "BiosVer",     "BiosDato",    "RollOutImage", "Datamaskinnavn",
    "Tastatur",      "Mus",        "VGAChip",     "VGAMem",      "HDC",          "HardDisk",
    "BackupEnhet",   "MaskinType", "Serienummer", "Ports",       "Monitor",      "USB",
    "ISDN",          "NTService",  "Modem",       "PCMCIA",      "Infrared",     "System",
    "Printer",       "IPMask",     "FulltNavn"};

// The path lies in the build tree, so the build must have written the file before these tests run.
std::string Supplied() {
  return (testsupport::BinaryDir() / "dist/manager/Lumitax.mdb").string();
}

// Each test works on its own copy of the supplied file, so a test may add rows without changing
// the build's output and the next one still starts with an empty Tabell1.
class EmptyDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here prints the path and keeps the test body from running. Without it
    // copy_file would throw on a missing source.
    ASSERT_TRUE(std::filesystem::exists(Supplied())) << Supplied();
    path_ = (dir_ / "Lumitax.mdb").string();
    std::filesystem::copy_file(Supplied(), path_);
  }
  testsupport::TempDir dir_;
  std::string path_;
};

TEST_F(EmptyDatabaseTest, HoldsTheWholeCurrentSchema) {
  std::vector<std::string> tables = TableNames(path_);
  // Sorting makes the order in which tables are listed irrelevant, while a missing or an extra
  // table still fails the comparison.
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables,
            (std::vector<std::string>{"CustomDef", "CustomVal", "Groups", "ImportRules", "License",
                                      "Messages", "Reports", "Tabell1", "Version"}));
  const jet::TableDef units = dbtest::Table(path_, "Tabell1");
  // Fatal, because the checks below index fields up to 80, the last of 81.
  ASSERT_EQ(units.Fields().size(), 81u);
  for (size_t i = 0; i < std::size(kBaseColumns); ++i) {
    EXPECT_EQ(units.Fields()[i].Name(), kBaseColumns[i]);
  }
  EXPECT_EQ(units.Fields()[39].Name(), "UserValue1");
  EXPECT_EQ(units.Fields()[80].Name(), "ActiveState");
  jet::Field f;
  // The same f is filled by each lookup, so a failed lookup has to stop the test; otherwise the
  // previous column's answer would be checked again.
  ASSERT_TRUE(units.GetField("ID", &f).ok());
  EXPECT_TRUE(f.IsCounter());
  for (const char* memo : {"MEM", "Nettverkskort", "HDC", "Printer", "SMBios"}) {
    ASSERT_TRUE(units.GetField(memo, &f).ok());
    EXPECT_EQ(f.Type(), jet::kMemo) << memo;
  }
  ASSERT_TRUE(units.GetField("uGUID", &f).ok());
  EXPECT_EQ(f.Type(), jet::kText);
  // A text from NewGUID has 38 characters with its braces, so it fits in 50.
  EXPECT_EQ(f.Size(), 50);
  EXPECT_EQ(dbtest::Table(path_, "CustomVal").Fields().size(), 12u);
  EXPECT_EQ(dbtest::Table(path_, "Messages").Fields().size(), 6u);
}

TEST_F(EmptyDatabaseTest, HoldsTheVersionRowAndTheTenCustomValueNames) {
  const auto version = ReadRows(path_, "SELECT * FROM Version");
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(version[0].at("DBVersion").ToText(), "305");
  const auto names = ReadRows(path_, "SELECT * FROM CustomDef");
  ASSERT_EQ(names.size(), 10u);
  // The IDs start at 0 and agree with both the row position and the number in the text, from
  // "Custom Value 0" to "Custom Value 9".
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(names[i].at("ID").AsLong(), i);
    EXPECT_EQ(names[i].at("Value").ToText(), "Custom Value " + std::to_string(i));
  }
  EXPECT_TRUE(ReadRows(path_, "SELECT * FROM Tabell1").empty());
}

TEST_F(EmptyDatabaseTest, OpensWithoutAQuestionAndUnchanged) {
  const std::string before = testsupport::ReadFile(path_);
  // The write time is compared as well as the bytes, since rewriting the file with identical
  // contents would pass a check of the bytes alone.
  const auto mtime = std::filesystem::last_write_time(path_);
  dbtest::TestShell shell;
  // The upgrade gets a copy of the path, so path_ still names the file checked below whatever
  // happens to the argument.
  std::string path = path_;
  EXPECT_EQ(db::UpgradeDatabase(path, shell), db::UpgradeResult::kCompleted);
  EXPECT_TRUE(shell.prompt.asked().empty());
  EXPECT_EQ(testsupport::ReadFile(path_), before);
  EXPECT_EQ(std::filesystem::last_write_time(path_), mtime);
}

TEST_F(EmptyDatabaseTest, NewRowsTakeTheDefaultsAndTheEmptyText) {
  const std::string guid = db::NewGUID();
  // Datamaskinnavn is given as an empty text to show that it is stored as text and not turned into
  // null. SystemStatus, ActiveState and MAC are left out, so the reads below show their default or
  // null.
  dbtest::AddRows(path_, "Tabell1", {{{"Datamaskinnavn", ""}, {"uGUID", guid}, {"gGUID", guid}}});
  dbtest::AddRows(path_, "ImportRules", {{{"Name", "r"}}});
  // Names in any case find the same table and column.
  const auto units = ReadRows(path_, "SELECT * FROM tabell1");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].at("SystemStatus"), jet::Value::Long(0));
  EXPECT_EQ(units[0].at("ActiveState"), jet::Value::Long(1));
  EXPECT_EQ(units[0].at("Datamaskinnavn"), jet::Value::Text(""));
  EXPECT_EQ(units[0].at("uGUID").ToText(), guid);
  EXPECT_TRUE(units[0].at("MAC").IsNull());
  const auto rules = ReadRows(path_, "SELECT * FROM IMPORTRULES");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].at("OnlyNewUnits"), jet::Value::Long(0));
  EXPECT_EQ(rules[0].at("Order"), jet::Value::Long(0));
}

// Older files hold what their version holds and no more.
TEST(SchemaFixtureTest, OlderVersionsHoldTheirOwnSchema) {
  testsupport::TempDir dir;
  struct Case {
    int version;
    size_t unitColumns;
    bool tabell2;
    bool messages;
    int memType;
  };
  // Reading down the rows shows what changed between versions: Tabell2 is expected at 200 alone,
  // MEM turns from text to memo between 254 and 256 while the column count stays 61, and Messages
  // is there from 274 on. Version 303 already has the 81 columns of the current file.
  const Case cases[] = {
      {200, 39, true, false, jet::kText},  {250, 54, false, false, jet::kText},
      {254, 61, false, false, jet::kText}, {256, 61, false, false, jet::kMemo},
      {274, 77, false, true, jet::kMemo},  {303, 81, false, true, jet::kMemo},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / ("v" + std::to_string(c.version) + ".mdb")).string();
    dbtest::WriteFixture(path, c.version);
    const std::vector<std::string> tables = TableNames(path);
    // Wants the exact spelling and one single hit, so a table listed twice would count as absent.
    auto has = [&](const char* t) { return std::count(tables.begin(), tables.end(), t) == 1; };
    const jet::TableDef units = dbtest::Table(path, "Tabell1");
    EXPECT_EQ(units.Fields().size(), c.unitColumns) << c.version;
    EXPECT_EQ(has("Tabell2"), c.tabell2) << c.version;
    EXPECT_EQ(has("Messages"), c.messages) << c.version;
    jet::Field mem;
    ASSERT_TRUE(units.GetField("MEM", &mem).ok());
    EXPECT_EQ(mem.Type(), c.memType) << c.version;
    EXPECT_EQ(ReadRows(path, "SELECT * FROM Version")[0].at("DBVersion").ToText(),
              std::to_string(c.version));
  }
  const std::string bare = (dir / "bare.mdb").string();
  // With false as the third argument the file has no Version table, unlike the version 200 file
  // written in the loop.
  dbtest::WriteFixture(bare, 200, false);
  EXPECT_EQ(TableNames(bare), (std::vector<std::string>{"Tabell1", "Tabell2"}));
}

TEST(SchemaFileTest, MalformedLinesAreNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"current 305\n  MAC text(255)\n", "line 2: column outside a table"},
      {"current 305\ntable T\n  A text(300)\n", "line 3: bad type of A"},
      {"current 305\ntable T\n  A long sometimes\n", "line 3: bad clause for A"},
      {"current 305\ntable T\n  A long\n  A memo\n", "line 4: column A twice"},
      {"current 305\nrow T from 1 A=1\n", "line 2: row of unknown table T"},
      {"current 305\ntable T\n  A long\nrow T from 1 B=1\n", "line 4: unknown column B"},
      {"table T\n  A long\n", "line 2: no current version"},
  };
  for (const Case& c : cases) {
    // A fresh schema for each case keeps tables parsed from one text out of the next.
    schema::Schema s;
    std::string error;
    EXPECT_FALSE(schema::ParseSchema(c.text, &s, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(SchemaGeneratorTest, ReplacesTheOutputAndRefusesABadSchema) {
  testsupport::TempDir dir;
  const std::string tool = (testsupport::BinaryDir() / "resources/schema/lt_genschema").string();
  const std::string schemaFile =
      (testsupport::SourceDir() / "resources/schema/Lumitax.schema").string();
  const std::string out = (dir / "Old.mdb").string();
  testsupport::WriteFile(out, "old contents");
  // Starts at a failing value, so the check for 0 passes only if the command's status was really
  // stored.
  int status = -1;
  testsupport::RunCommand(tool + " " + schemaFile + " " + out + " --version 250", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadRows(out, "SELECT * FROM Version")[0].at("DBVersion").ToText(), "250");
  // The type blob makes the second run fail. It writes to the same output as the first run, so
  // version 250 read back afterwards proves that the earlier file survived.
  testsupport::WriteFile(dir / "bad.schema", "current 305\ntable T\n  A blob\n");
  testsupport::RunCommand(tool + " " + (dir / "bad.schema").string() + " " + out + " 2>/dev/null",
                          &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(ReadRows(out, "SELECT * FROM Version")[0].at("DBVersion").ToText(), "250");
  // A failed run must not leave a partly written file beside the output either.
  EXPECT_FALSE(std::filesystem::exists(out + ".new"));
}

}  // namespace
