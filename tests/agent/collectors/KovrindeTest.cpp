/*
 * Exercises the BIOS step from its sources to the slots it fills. A shell script stands in for the
 * companion program and writes an image to the path it is given; the agent reads that file back,
 * decodes it as an SMBIOS table or searches it as raw bytes, and weighs the result against
 * registry, WMI and SNMP values. Other tests cover when the companion may run, how its end is
 * reported and that its output folder goes away. The search functions are also tested alone, on
 * images put straight into the state.
 */
#include "agent/collectors/Kovrinde.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/Folders.h"
#include "platform/sysinfo/BiosFacts.h"
#include "platform/sysinfo/InstalledPrograms.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/common/smbios/SMBiosFixture.h"

namespace {

namespace stdfs = std::filesystem;
using collectortest::CollectorTest;
using collectortest::Put;
using testsupport::ReadFile;

constexpr const char* kSystem = "HARDWARE\\DESCRIPTION\\System";

// The structures a Kovrinde double writes in the SMBIOS form.
std::string SMBiosText(const char* manufacturer, const char* product) {
  // Both arguments are pasted between double quotes in the table's text form, so they must not
  // contain a double quote themselves. The spaces around SN-42 are deliberate: the tests expect
  // the serial number without them.
  smbiosfixture::Table t;
  std::string error;
  EXPECT_TRUE(t.Parse(std::string("version 2.3\n") +
                          "0: 01 02 w00E8 03 00 d00000008 d00000000 | \"Award\" \"6.00PG\" "
                          "\"12/24/2003\"\n"
                          "1: 01 02 00 03 u00000000000000000000000000000000 06 | \"" +
                          manufacturer + "\" \"" + product + "\" \" SN-42 \"\n",
                      &error))
      << error;
  return t.StoredText();
}

class Kovrinde : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    // Ample time for a script that ends at once; the deadline tests lower it to 0.3. The system
    // text in slot 2 matters too, because some Windows names there keep the companion from
    // starting.
    state.Kovrinde.CompanionWaitSeconds = 5;
    state.Info[2] = dat::Variant("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
  }
  // A companion double: a script that gets the output path as $1.
  void Double(const std::string& body) {
    // The script logs its argument before running the body, so the args file tells whether it ran
    // at all and with which output path. The mode set afterwards gives no write access to group or
    // others, which would get the program refused.
    Put(program / "kovrinde",
        "#!/bin/sh\necho \"$1\" >> \"" + (program / "args").string() + "\"\n" + body + "\n");
    ::chmod((program / "kovrinde").c_str(), 0755);
  }
  // With the error code overload a folder that does not exist yields an empty list instead of an
  // exception.
  std::vector<stdfs::path> CompanionFolders() {
    std::vector<stdfs::path> out;
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(fsys::PrivateTempFolder(), ec)) {
      if (e.path().filename().string().rfind("companion-", 0) == 0) out.push_back(e.path());
    }
    return out;
  }
  // Goes to ReadBiosData directly, so a test sees what the table or image gave before BiosStep
  // applies its other sources and fallback texts.
  void Read(std::string* date, std::string* model, std::string* serial) {
    agent::ReadBiosData(state, *date, *model, *serial);
  }
  testsupport::TempDir runtime;
  // Must stay below runtime, whose path its initializer reads; members are initialized in the
  // order they are declared.
  testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
};

TEST_F(Kovrinde, SMBiosFormGoesThroughTheDecoder) {
  const std::string text = SMBiosText("Mfr", "Product");
  // The text is passed as an argument to %s, so printf does not interpret anything in it; only the
  // closing line end comes from the format.
  Double("printf '%s\\r\\n' '" + text + "' > \"$1\"");
  agent::BiosStep(state);
  EXPECT_EQ(Slot(25), "Mfr Product");
  EXPECT_EQ(Slot(26), "SN-42");
  EXPECT_EQ(Slot(14), "Not availible");  // no registry date: the table's is not used on NT
  EXPECT_EQ(state.SMBios.SMBiosVersion, 23);
  EXPECT_EQ("_SM_23|" + state.SMBios.SMBiosTable, text);
  // Its output went to a fresh folder of the private temporary folder, gone afterwards.
  const stdfs::path out = testsupport::RunCommand("head -1 " + (program / "args").string());
  // Two steps up from the logged path drop the file name and the fresh folder. The line end from
  // head goes with the file name, so it is added back on both sides.
  EXPECT_EQ(out.parent_path().parent_path().string() + "\n",
            fsys::PrivateTempFolder().string() + "\n");
  EXPECT_TRUE(CompanionFolders().empty());
}

TEST_F(Kovrinde, EmptyMakerAndProductGiveOneSpace) {
  Double("printf '%s\\r\\n' '" + SMBiosText("", "") + "' > \"$1\"");
  state.LocalWMIInfo.ComputerType = dat::Variant("From WMI");
  agent::BiosStep(state);
  // Maker and product are joined by a space even when both are empty. That single space counts as
  // a value and keeps the WMI model out.
  EXPECT_EQ(Slot(25), " ");
}

TEST_F(Kovrinde, RawImageIsSearched) {
  // No table marker here, so the bytes are searched: the date is the first eight characters, the
  // model text runs to the next NUL and gains its maker's name, and the serial number is found by
  // a mask of digits and capitals.
  Double("printf '01/15/99xx\\000ProLiant 1600\\000junk 7123ABCDE456\\000\\r\\n' > \"$1\"");
  std::string date, model, serial;
  Read(&date, &model, &serial);
  EXPECT_EQ(date, "01/15/99");
  EXPECT_EQ(model, "Compaq ProLiant 1600");
  EXPECT_EQ(serial, "7123ABCDE456");
}

TEST_F(Kovrinde, APlantedOutputFileIsNeverRead) {
  // StoredText already starts with the seven characters _SM_23|, so cutting and re-adding them
  // gives a well-formed table that would show up as a model if either file were read.
  const std::string planted = "_SM_23|" + SMBiosText("Planted", "Board").substr(7) + "\r\n";
  Put(temp / "lumitax.dat", planted);
  Put(fsys::PrivateTempFolder() / "lumitax.dat", planted);
  Double("exit 0");  // writes nothing
  agent::BiosStep(state);
  EXPECT_EQ(Slot(25), "IBM Compatible PC/AT");
  EXPECT_EQ(Slot(26), "");
  EXPECT_TRUE(CompanionFolders().empty());
  EXPECT_TRUE(stdfs::exists(program / "args"));  // it did run
}

TEST_F(Kovrinde, OutputThroughALinkOrTooShortIsNotRead) {
  Put(temp / "target", SMBiosText("Linked", "Board") + "\r\n");
  // The link's target holds a valid table, so an empty model proves that the link was not
  // followed. The second double writes one byte, which is too little to be taken as an image.
  Double("ln -s '" + (temp / "target").string() + "' \"$1\"");
  std::string date, model, serial;
  Read(&date, &model, &serial);
  EXPECT_EQ(model, "");
  EXPECT_TRUE(state.Kovrinde.BiosDump.empty());
  Double("printf 'x' > \"$1\"");
  Read(&date, &model, &serial);
  EXPECT_EQ(date, "");
  EXPECT_TRUE(CompanionFolders().empty());
}

TEST_F(Kovrinde, APastDeadlineCompanionIsReadAndItsFolderRemoved) {
  // The double writes its output first and then sleeps well past the wait, so the file is complete
  // when the deadline comes.
  state.Kovrinde.CompanionWaitSeconds = 0.3;
  Double("printf 'ABCDEFGH OptiPlex GX1\\000\\r\\n' > \"$1\"; sleep 2");
  std::string date, model, serial;
  Read(&date, &model, &serial);
  EXPECT_EQ(model, "Dell OptiPlex GX1");
  EXPECT_TRUE(CompanionFolders().empty());
}

// The whole-file form tells a clean end from a time-out or a failed exit; what was written is
// handed back in every case, and the BIOS form takes it however the program ended.
TEST_F(Kovrinde, OnlyACleanEndWithinTheWaitCountsAsSuccess) {
  // A program still running at the deadline reports 259, while one that ended reports its own exit
  // code.
  const struct {
    const char* after;  // what the double does once it has written its output
    double wait;
    bool clean;
    int code;
  } kCases[] = {
      {"exit 0", 5, true, 0},
      {"exit 3", 5, false, 3},
      {"sleep 2", 0.3, false, 259},
  };
  for (const auto& c : kCases) {
    Double(std::string("printf 'ABCDEFGH OptiPlex GX1\\000\\r\\n' > \"$1\"; ") + c.after);
    std::string out;
    int code = -1;
    EXPECT_EQ(agent::RunCompanionFile(program / "kovrinde", "lumitax.dat", c.wait, &out, &code),
              c.clean)
        << c.after;
    EXPECT_EQ(code, c.code) << c.after;
    // The length is given because the text holds a NUL: 21 characters, the NUL and the line end
    // make 24. RunCompanion below strips the line end, which leaves 22.
    EXPECT_EQ(out, std::string("ABCDEFGH OptiPlex GX1\0\r\n", 24)) << c.after;
    out.clear();
    EXPECT_TRUE(agent::RunCompanion(program / "kovrinde", "lumitax.dat", c.wait, &out)) << c.after;
    EXPECT_EQ(out, std::string("ABCDEFGH OptiPlex GX1\0", 22)) << c.after;
  }
  EXPECT_TRUE(CompanionFolders().empty());
}

TEST_F(Kovrinde, UntrustedOrMissingCompanionIsNotRun) {
  Double("printf 'ProLiant 1\\000\\r\\n' > \"$1\"");
  ::chmod(program.path().c_str(), 0770);  // a group-writable folder
  std::string date, model, serial, out;
  int code = 0;
  EXPECT_FALSE(agent::RunCompanion(program / "kovrinde", "lumitax.dat", 5, &out, &code));
  // The refusal has its own code, and the absent args file shows that the check comes before the
  // start.
  EXPECT_EQ(code, -2147221434);
  EXPECT_FALSE(stdfs::exists(program / "args"));
  ::chmod(program.path().c_str(), 0700);
  ::chmod((program / "kovrinde").c_str(), 0757);  // a world-writable program
  // The folder is back to 0700, so only the program's own mode can cause this second refusal.
  EXPECT_FALSE(agent::RunCompanion(program / "kovrinde", "lumitax.dat", 5, &out, &code));
  EXPECT_FALSE(stdfs::exists(program / "args"));
  stdfs::remove(program / "kovrinde");
  EXPECT_FALSE(agent::RunCompanion(program / "kovrinde", "lumitax.dat", 5, &out, &code));
  // A missing program gives a different code from a refused one, and ReadBiosData then simply
  // leaves its three texts empty.
  EXPECT_EQ(code, -2147221451);
  Read(&date, &model, &serial);
  EXPECT_EQ(model + serial + date, "");
}

TEST_F(Kovrinde, ModernWindowsTextsStartNoCompanion) {
  Double("printf 'ProLiant 1\\000\\r\\n' > \"$1\"");
  for (const char* os : {"Microsoft Windows XP Professional", "Windows Vista", "Server 2008",
                         "microsoft windows 7"}) {
    // The match ignores case and needs only part of the name, as the last two texts show.
    state.Info[2] = dat::Variant(os);
    std::string date, model, serial;
    Read(&date, &model, &serial);
    EXPECT_EQ(model, "") << os;
  }
  EXPECT_FALSE(stdfs::exists(program / "args"));
}

TEST_F(Kovrinde, WmiTableComesFirstAndNoCompanionRuns) {
  Double("printf 'ProLiant 1\\000\\r\\n' > \"$1\"");
  state.LocalWMIInfo.SMBios = dat::Variant(SMBiosText("Wmi", "Box"));
  std::string date, model, serial;
  Read(&date, &model, &serial);
  EXPECT_EQ(model, "Wmi Box");
  // ReadBiosData does hand out the table's date; it is BiosStep that leaves it unused on NT.
  EXPECT_EQ(date, "12/24/2003");
  EXPECT_FALSE(stdfs::exists(program / "args"));
}

TEST_F(Kovrinde, NtRegistryTextsAndTheOrderOfTheSources) {
  state.Form1.OSFamily = "NT";
  // The explicit length of 27 keeps the inner NUL and the closing pair. The strings of the
  // multi-string value are joined with nothing between them.
  SetValue(kSystem, "SystemBiosVersion", reg::kRegMultiSz,
           std::string("ABCD - 1\0Phoenix ROM BIOS\0\0", 27));
  agent::BiosStep(state);
  EXPECT_EQ(Slot(13), "ABCD - 1Phoenix ROM BIOS");
  EXPECT_EQ(Slot(14), "Not availible");
  EXPECT_EQ(Slot(25), "IBM Compatible PC/AT");

  // The sources are added from weakest to strongest and the step is run again after each group:
  // WMI replaces the registry's BIOS text and the fallback model, and the SNMP values then replace
  // WMI's. The date still comes from the registry.
  SetText(kSystem, "SystemBiosDate", "03/15/07");
  state.LocalWMIInfo.BiosVersion = dat::Variant("WMI BIOS");
  state.LocalWMIInfo.ComputerType = dat::Variant("WMI Model");
  state.LocalWMIInfo.SerialNumber = dat::Variant("  WMI-SN  ");
  agent::BiosStep(state);
  EXPECT_EQ(Slot(13), "WMI BIOS");
  EXPECT_EQ(Slot(14), "03/15/07");
  EXPECT_EQ(Slot(25), "WMI Model");
  EXPECT_EQ(Slot(26), "WMI-SN");

  state.AgentFields.BiosVer = dat::Variant("SNMP BIOS");
  state.AgentFields.MaskinType = dat::Variant("SNMP Model");
  state.AgentFields.Serienummer = dat::Variant("SNMP-SN");
  agent::BiosStep(state);
  EXPECT_EQ(Slot(13) + "|" + Slot(25) + "|" + Slot(26), "SNMP BIOS|SNMP Model|SNMP-SN");
}

TEST_F(Kovrinde, NorwegianNotAvailableAndOtherFamilies) {
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  state.Form1.OSFamily = "";
  agent::BiosStep(state);
  EXPECT_EQ(Slot(13), "Ikke tilgjengelig");
  EXPECT_EQ(Slot(14), "Ikke tilgjengelig");
}

TEST_F(Kovrinde, FirmwareTextsOfTheSystemView) {
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT",
                              collectortest::SysinfoFixture("qemu-seabios").c_str());
  MountSystem();
  state.Form1.OSFamily = "NT";
  agent::BiosStep(state);
  EXPECT_EQ(Slot(13), "SeaBIOS - 1.16.2-debian-1.16.2-1");
  EXPECT_EQ(Slot(14), "04/01/2014");
  EXPECT_EQ(Slot(25), "IBM Compatible PC/AT");
  EXPECT_EQ(reg::MountProvider(sysinfo::kDescriptionSystemKey, nullptr), 0);
  EXPECT_EQ(reg::MountProvider(sysinfo::kUninstallKey, nullptr), 0);
}

TEST_F(Kovrinde, Windows98SystemBoardKeys) {
  state.Form1.OSFamily = "WIN98";
  SetText("Enum\\Root\\*PNP0C01\\0000", "CPU", "Pentium");
  SetText("Enum\\Root\\*PNP0C01\\0000", "BIOSName", "Award");
  SetText("Enum\\Root\\*PNP0C01\\0000", "BIOSVersion", "4.51PG");
  // This neighbouring key has none of the BIOS values and must not disturb the result.
  SetText("Enum\\Root\\*PNP0A03\\0000", "Other", "x");
  agent::BiosStep(state);
  EXPECT_EQ(Slot(13), "Award - 4.51PG");
  EXPECT_EQ(Slot(14), "");
  // An empty name is replaced by the not-available text, and the version then follows without the
  // dash.
  SetText("Enum\\Root\\*PNP0C01\\0000", "BIOSName", "");
  agent::BiosStep(state);
  EXPECT_EQ(Slot(13), "Ikke tilgjengelig4.51PG");
}

// The first character is kept whatever it is, so a leading \x07 survives while a later one ends
// the text. The literals are split because a hex escape would otherwise swallow the letters C, D
// or A to C as further digits.
TEST(BiosImageSearch, CutAtNonPrintable) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"AB\x07"
       "CD",
       "AB"},
      {"\x07"
       "ABC",
       "\x07"
       "ABC"},
      {"ABC\xC8", "ABC"},
      {"ABC", "ABC"},
      {"", ""},
      {std::string("A\0B", 3), "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(agent::CutAtNonPrintable(c.in), c.want);
}

// In these cases % takes a digit, $ a capital but not a small letter, & a hexadecimal digit and @
// a small letter or digit but not a capital; other characters stand for themselves, case included.
// Text beyond the mask is ignored, but a candidate shorter than the mask fails.
TEST(BiosImageSearch, MaskAlphabet) {
  struct Case {
    const char* candidate;
    const char* mask;
    bool fits;
  } cases[] = {
      {"7123ABCDE456", "7%%%$$$$$%%%", true},
      {"7123abcde456", "7%%%$$$$$%%%", false},
      {"7123ABCDE456 and more", "7%%%$$$$$%%%", true},
      {"7123ABCDE45", "7%%%$$$$$%%%", false},
      {"7123AB\x01"
       "DE456",
       "7%%%$$$$$%%%", false},  // cut before the mask's end
      {"0F", "&&", true},
      {"0G", "&&", false},
      {"a9", "@@", true},
      {"A9", "@@", false},
      {"x-Y", "x-Y", true},
      {"X-Y", "x-Y", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(agent::MatchMask(c.candidate, c.mask), c.fits) << c.candidate << " " << c.mask;
  }
}

class BiosSearch : public CollectorTest {
 protected:
  std::string Model(const std::string& dump) {
    // Resetting the whole group keeps a result of the previous image from showing through when the
    // next one has no match.
    state.Kovrinde = {};
    state.Kovrinde.BiosDump = dump;
    agent::FindBiosModel(state);
    return state.Kovrinde.BiosModelText;
  }
  std::string Serial(const std::string& dump) {
    state.Kovrinde = {};
    state.Kovrinde.BiosDump = dump;
    agent::FindBiosSerial(state);
    return state.Kovrinde.BiosSerialText;
  }
};

TEST_F(BiosSearch, ModelWordsThenThePatternFile) {
  using namespace std::string_literals;
  EXPECT_EQ(Model("xx\0ProLiant 1600\0yy"s), "Compaq ProLiant 1600");
  EXPECT_EQ(Model("Compaq Deskpro EN\0"s), "Compaq Deskpro EN");
  EXPECT_EQ(Model("Vectra VL\0Armada 7800\0"s), "Compaq Armada 7800");  // table order decides
  // Has to come before the pattern file is written, since its empty key would match this image as
  // well.
  EXPECT_EQ(Model("no word here"), "");
  Put(program / "KOVRINDE.LTX",
      "comment line\r\nNOTHERE=Wrong\r\nXYZ123=Custom Model 5\r\n=Any\r\n");
  // The empty key would fit too, but the XYZ123 line stands earlier in the file and wins. NOTHERE
  // is passed over because the image does not contain it.
  EXPECT_EQ(Model("id XYZ123 board"s), "Custom Model 5");
  EXPECT_EQ(Model("plain board"), "Any");  // an empty key is in every image
  // An empty image gives no model even with the empty key in the file.
  EXPECT_EQ(Model(""), "");
}

TEST_F(BiosSearch, BuiltInMasksPassOverTheHexadecimalRun) {
  using namespace std::string_literals;
  EXPECT_EQ(Serial("..7123ABCDE456\0"s), "7123ABCDE456");
  // Masks 5 to 10 fit only inside the run 12345678ABC...: passed over, later masks decide.
  EXPECT_EQ(Serial("12345678ABCDEFGHIJ\0 9X1FQWERTYUI\0"s), "9X1FQWERTYUI");
  EXPECT_EQ(Serial("12345678ABCDEFGHIJ\0"s), "");
  EXPECT_EQ(Serial("1X2FQWERTYUI\0"s), "1X2FQWERTYUI");
  EXPECT_EQ(Serial(""), "");
}

TEST_F(BiosSearch, SerialRulesOfThePatternFile) {
  using namespace std::string_literals;
  // The number after the mask is the anchor's position counted from 1, so 4 picks the X in the
  // first rule. The name is in lower case here and in capitals in the model test; both are found.
  Put(program / "kovrinde.ltx",
      "snr:%%-X%%%%% 4:comment\r\n"
      "snr:&&&9 4\r\n"
      "snr:%%%Q%% 9\r\n");
  // The anchor X is looked for; the nine characters from three before it are tested.
  EXPECT_EQ(Serial("aa X1 12-X34567 tail\0"s), "12-X34567");
  // A class character as anchor is looked for itself.
  EXPECT_EQ(Serial("zz ABC9 \0"s), "ABC9");
  // The first X has no three characters before it, and the second leaves only 12-X before the NUL,
  // four characters against a mask of nine.
  EXPECT_EQ(Serial("X at the start 12-X\0"s), "");  // too short once cut; anchor 9 is outside
}

}  // namespace
