/*
 * Checks the vocabulary of unit fields and unit types. FieldCaption goes from a name to its
 * caption and ignores case, FieldFromCaption goes back and matches exactly, and both hand back
 * their input when they find nothing. UnitTypeImageKey joins a type's key with a suffix for the
 * unit's state, and its longer form also fills in captions. The language is either an argument or
 * the one set by strings::SetLanguageOverride, which outlives a test, so the tests that set it
 * clear it again.
 */
#include "common/units/FieldVocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Value.h"

namespace {

using strings::Language;
using units::FieldCaption;
using units::FieldFromCaption;

constexpr Language kEn = Language::kEnglish;
constexpr Language kNo = Language::kNorwegian;

// Every name of the vocabulary, written as the table has it.
const std::vector<std::string> kNames = {"Datamaskinnavn",
                                         "UnitType",
                                         "User",
                                         "FulltNavn",
                                         "OS",
                                         "CPU",
                                         "CPUSpeed",
                                         "MEM",
                                         "MemoryTotal",
                                         "Maskintype",
                                         "ChassisType",
                                         "Serienummer",
                                         "AssetTag",
                                         "BiosVer",
                                         "BiosDato",
                                         "Display",
                                         "VGAChip",
                                         "VGAMem",
                                         "Pixel",
                                         "Monitor",
                                         "HDC",
                                         "DiskRaidController",
                                         "Harddisk",
                                         "DiskRaidDisk",
                                         "Disk",
                                         "DiskRaidVolume",
                                         "BackupEnhet",
                                         "CDROM",
                                         "Lydkort",
                                         "Nettverkskort",
                                         "MAC",
                                         "IPMask",
                                         "IPAdr",
                                         "IPHost",
                                         "Tastatur",
                                         "Mus",
                                         "Datoversjon",
                                         "USB",
                                         "Ports",
                                         "Printer",
                                         "ISDN",
                                         "Modem",
                                         "PCMCIA",
                                         "SmartCard",
                                         "Infrared",
                                         "ImageDevice",
                                         "RollOutImage",
                                         "MIBContact",
                                         "MIBDescription",
                                         "MIBLocation",
                                         "Shares",
                                         "NTService",
                                         "System",
                                         "MacVendor",
                                         "PC",
                                         "Server",
                                         "Portable",
                                         "ThinClient",
                                         "Network",
                                         "VM",
                                         "IP-Phone",
                                         "PDA",
                                         "GPS"};

// Two names with the same caption in one language could not both come back from it, so a name
// added to the list needs a caption of its own in each language.
TEST(FieldVocabulary, EveryNameComesBackFromItsCaptionInBothLanguages) {
  for (Language language : {kEn, kNo}) {
    for (const std::string& name : kNames) {
      const std::string caption = FieldCaption(name, language);
      EXPECT_NE(caption, "") << name;
      EXPECT_EQ(FieldFromCaption(caption, language), name)
          << name << " -> " << caption << " (" << (language == kEn ? "en" : "no") << ")";
    }
  }
}

struct CaptionCase {
  const char* name;
  const char* english;
  const char* norwegian;
};

TEST(FieldVocabulary, CaptionsOfBothLanguages) {
  const CaptionCase cases[] = {
      {"Datamaskinnavn", "Computername", "Datamaskinnavn"},
      {"Maskintype", "Procuct Type", "Produkt type"},
      {"Harddisk", "Harddisk(s)", "Harddisk(er)"},
      {"Pixel", "VGA Resolution", "VGA Oppløsning"},
      {"MacVendor", "MAC ID Vendor", "MAC ID Leverandør"},
      {"Printer", "Printer", "Printer"},  // the column, never the unit type's "Printers"
      {"NTService", "NT services", "NT services"},
      {"Shares", "Shares", "Shares"},
      {"System", "System", "System"},
      {"Portable", "Portables", "Bærbare"},
      {"GPS", "GPS", "GPS"},
      // Outside the vocabulary: the name itself.
      {"Unknown", "Unknown", "Unknown"},
      {"ActiveState", "ActiveState", "ActiveState"},
      {"RegSoftware", "RegSoftware", "RegSoftware"},
      {"", "", ""},
  };
  // Each row is tried in both languages. The rows outside the vocabulary expect the name itself
  // from both, and the empty name stays empty.
  for (const CaptionCase& c : cases) {
    EXPECT_EQ(FieldCaption(c.name, kEn), c.english) << c.name;
    EXPECT_EQ(FieldCaption(c.name, kNo), c.norwegian) << c.name;
  }
}

TEST(FieldVocabulary, ColumnNamesInAnyCaseFindTheirCaption) {
  // The units table spells these MaskinType and HardDisk; rules may hold either form.
  EXPECT_EQ(FieldCaption("MaskinType", kEn), "Procuct Type");
  EXPECT_EQ(FieldCaption("maskintype", kNo), "Produkt type");
  EXPECT_EQ(FieldCaption("HardDisk", kEn), "Harddisk(s)");
  EXPECT_EQ(FieldCaption("HARDDISK", kNo), "Harddisk(er)");
  EXPECT_EQ(FieldCaption("datamaskinnavn", kEn), "Computername");
  EXPECT_EQ(FieldCaption("ipadr", kEn), "TCP/IP Address");
  // The way back gives the vocabulary's spelling.
  EXPECT_EQ(FieldFromCaption(FieldCaption("MaskinType", kEn), kEn), "Maskintype");
}

// Several captions may lead to one name, so the way back is wider than the way out: Servername,
// Printername and Unitname all give Datamaskinnavn, though FieldCaption answers Computername for
// it. Likewise both Printer and Printers give Printer.
TEST(FieldVocabulary, CaptionsMapBackExactlyInTheirOwnLanguage) {
  struct Back {
    const char* caption;
    Language language;
    const char* name;
  } cases[] = {
      {"Servername", kEn, "Datamaskinnavn"},
      {"Printername", kEn, "Datamaskinnavn"},
      {"Unitname", kEn, "Datamaskinnavn"},
      {"Enhetsnavn", kNo, "Datamaskinnavn"},
      {"Printers", kEn, "Printer"},
      {"Printere", kNo, "Printer"},
      {"Printer", kEn, "Printer"},
      {"NT services", kNo, "NTService"},
      {"Workstations", kEn, "PC"},
      {"Arbeidsstasjoner", kNo, "PC"},
      {"MAC ID Leverandør", kNo, "MacVendor"},
      // The other language's caption, another case or a blank more is not a caption.
      {"Servernavn", kEn, "Servernavn"},
      {"Computername", kNo, "Computername"},
      {"computername", kEn, "computername"},
      {"Computername ", kEn, "Computername "},
      {"Ukjent", kNo, "Ukjent"},
      {"", kEn, ""},
  };
  // A miss returns the caption unchanged, as the last six rows expect, so the result alone does
  // not tell a miss from a name that equals its caption.
  for (const Back& c : cases) {
    EXPECT_EQ(FieldFromCaption(c.caption, c.language), c.name) << c.caption;
  }
}

// The forms without a language argument look up the current one at each call: Servere gives Server
// under Norwegian and comes back unchanged once English is set.
TEST(FieldVocabulary, TheCurrentLanguageChoosesTheTable) {
  strings::SetLanguageOverride(kNo);
  EXPECT_EQ(FieldCaption("Datamaskinnavn"), "Datamaskinnavn");
  EXPECT_EQ(FieldFromCaption("Servere"), "Server");
  strings::SetLanguageOverride(kEn);
  EXPECT_EQ(FieldCaption("Datamaskinnavn"), "Computername");
  EXPECT_EQ(FieldFromCaption("Servere"), "Servere");
  // Without this, tests run later in the same process would still get English.
  strings::SetLanguageOverride(std::nullopt);
}

// An active value of 0 decides first: Printer with status 1 is printer-inactive, not printer-ok.
// For an active unit, status 1 gives -ok, 2 gives -warning and 3, 4 and 5 give -failure, while 0,
// 6 and Null add no suffix. A type that is not in the table, also one that differs only in case,
// takes the key unknown but still gets its suffix.
TEST(UnitTypeImageKey, TypeKeysAndStateSuffixes) {
  struct Case {
    const char* unitType;
    jet::Value status;
    long active;
    const char* image;
  } cases[] = {
      {"Server", jet::Value::Long(1), 1, "server-ok"},
      {"PC", jet::Value::Long(2), 1, "workstation-warning"},
      {"ThinClient", jet::Value::Long(3), 1, "thinclient-failure"},
      {"IP-Phone", jet::Value::Long(5), 1, "ip-phone-failure"},
      {"VM", jet::Value::Long(0), 1, "vm"},
      {"GPS", jet::Value::Long(6), 1, "gps"},
      {"PDA", jet::Value(), 1, "pda"},
      {"Printer", jet::Value::Long(1), 0, "printer-inactive"},
      {"Network", jet::Value(), 0, "network-inactive"},
      {"server", jet::Value::Long(1), 1, "unknown-ok"},  // case counts
      {"", jet::Value::Long(4), 1, "unknown-failure"},
      {"Unknown", jet::Value::Long(2), 1, "unknown-warning"},
  };
  for (const Case& c : cases) {
    std::string typeKey;
    // The optional last argument receives the type's key without the state suffix.
    EXPECT_EQ(units::UnitTypeImageKey(c.unitType, c.status, c.active, &typeKey), c.image)
        << c.unitType;
    EXPECT_EQ(typeKey, units::UnitTypeKey(c.unitType));
  }
  EXPECT_EQ(units::UnitTypeKey("Portable"), "portable");
}

// The captions follow the table's rows in both languages; the eleven types with their four
// suffixes give the 55 image keys the main window's list holds.
TEST(imagekey, CaptionsAndTheFiftyFiveKeys) {
  // The name column depends on the type: PC and VM give Computername, Server and Printer have
  // their own, and the rest here give Unitname. A trailing blank, as in "PC ", makes the type
  // unknown.
  struct Case {
    const char* unitType;
    long status;
    long active;
    const char* image;
    const char* name;
    const char* folder;
  } cases[] = {
      {"PC", 3, 0, "workstation-inactive", "Computername", "Workstations"},
      {"Server", 4, 1, "server-failure", "Servername", "Servers"},
      {"pc", 2, 1, "unknown-warning", "Unitname", "Unknown"},
      {"", 1, 1, "unknown-ok", "Unitname", "Unknown"},
      {"VM", 0, 1, "vm", "Computername", "Virtual Machines"},
      {"Network", 1, 1, "network-ok", "Unitname", "Network"},
      {"Printer", 5, 1, "printer-failure", "Printername", "Printers"},
      {"PC ", 1, 1, "unknown-ok", "Unitname", "Unknown"},
  };
  strings::SetLanguageOverride(kEn);
  for (const Case& c : cases) {
    // The outputs start with a text that no row expects, so one the call leaves unwritten shows
    // up.
    std::string image = "old", type = "old", name = "old", folder = "old";
    // The status stands between the string outputs, and outputs passed in the wrong order would
    // still compile; checking each one catches that.
    units::UnitTypeImageKey(c.unitType, image, type, name, jet::Value::Long(c.status), folder,
                            c.active);
    EXPECT_EQ(image, c.image) << c.unitType;
    EXPECT_EQ(type, units::UnitTypeKey(c.unitType));
    EXPECT_EQ(name, c.name) << c.unitType;
    EXPECT_EQ(folder, c.folder) << c.unitType;
  }
  // Only the captions follow the language. The image key stays workstation, as it names a picture
  // and is not shown as text; the Null status adds no suffix.
  strings::SetLanguageOverride(kNo);
  std::string image, type, name, folder;
  units::UnitTypeImageKey("PC", image, type, name, jet::Value(), folder, 1);
  EXPECT_EQ(folder, "Arbeidsstasjoner");
  EXPECT_EQ(image, "workstation");
  strings::SetLanguageOverride(std::nullopt);

  // A set counts a key shared by two types or two states once, so 55 is reached only when all of
  // 11 × 5 keys differ: plain, ok, warning, failure and inactive for each type.
  std::set<std::string> keys;
  ASSERT_EQ(units::UnitTypes().size(), 11u);
  for (const units::UnitTypeInfo& t : units::UnitTypes()) {
    keys.insert(t.key);
    // Statuses 1 to 3 cover the three suffixes of an active unit; 4 and 5 would only repeat the
    // failure key.
    for (long s = 1; s <= 3; ++s)
      keys.insert(units::UnitTypeImageKey(t.unitType, jet::Value::Long(s), 1));
    keys.insert(units::UnitTypeImageKey(t.unitType, jet::Value(), 0));
    // The distance from the first row is the row's index, so a unit type listed twice would fail
    // at one of its rows.
    EXPECT_EQ(units::UnitTypeIndex(t.unitType),
              static_cast<std::size_t>(&t - units::UnitTypes().data()));
  }
  EXPECT_EQ(keys.size(), 55u);
  // Holds the second row in its place and navKey to its capital letter, unlike the image key
  // workstation. The std::string makes this a comparison of text, not of addresses.
  EXPECT_EQ(units::UnitTypes()[1].navKey, std::string("Workstation"));
}

}  // namespace
