#include "common/units/FieldVocabulary.h"

#include "base/text/VbStrings.h"

namespace units {
namespace {

// One row of the vocabulary: a manager string, or a literal shown alike in both languages.
struct Row {
  const char* name;
  int stringId;         // 0 for a literal caption
  const char* literal;  // the caption when stringId is 0
};

// The rows in the order in which both directions try them. A name that comes twice (the
// second captions of Datamaskinnavn and Printer) gives its first caption; the later ones are
// only read back.
constexpr Row kRows[] = {
    {"Datamaskinnavn", 200, nullptr},
    {"UnitType", 201, nullptr},
    {"User", 202, nullptr},
    {"FulltNavn", 204, nullptr},
    {"OS", 206, nullptr},
    {"CPU", 208, nullptr},
    {"CPUSpeed", 209, nullptr},
    {"MEM", 210, nullptr},
    {"MemoryTotal", 211, nullptr},
    {"Maskintype", 212, nullptr},
    {"ChassisType", 213, nullptr},
    {"Serienummer", 214, nullptr},
    {"AssetTag", 215, nullptr},
    {"BiosVer", 216, nullptr},
    {"BiosDato", 218, nullptr},
    {"Display", 220, nullptr},
    {"VGAChip", 222, nullptr},
    {"VGAMem", 224, nullptr},
    {"Pixel", 226, nullptr},
    {"Monitor", 228, nullptr},
    {"HDC", 230, nullptr},
    {"DiskRaidController", 231, nullptr},
    {"Harddisk", 232, nullptr},
    {"DiskRaidDisk", 233, nullptr},
    {"Disk", 234, nullptr},
    {"DiskRaidVolume", 235, nullptr},
    {"BackupEnhet", 236, nullptr},
    {"CDROM", 238, nullptr},
    {"Lydkort", 240, nullptr},
    {"Nettverkskort", 242, nullptr},
    {"MAC", 244, nullptr},
    {"IPMask", 245, nullptr},
    {"IPAdr", 246, nullptr},
    {"IPHost", 247, nullptr},
    {"Tastatur", 248, nullptr},
    {"Mus", 250, nullptr},
    {"Datoversjon", 251, nullptr},
    {"USB", 252, nullptr},
    {"Ports", 254, nullptr},
    {"Printer", 256, nullptr},
    {"ISDN", 258, nullptr},
    {"Modem", 259, nullptr},
    {"PCMCIA", 260, nullptr},
    {"SmartCard", 261, nullptr},
    {"Infrared", 262, nullptr},
    {"ImageDevice", 263, nullptr},
    {"RollOutImage", 264, nullptr},
    {"Datamaskinnavn", 270, nullptr},
    {"Datamaskinnavn", 272, nullptr},
    {"Datamaskinnavn", 274, nullptr},
    {"MIBContact", 276, nullptr},
    {"MIBDescription", 278, nullptr},
    {"MIBLocation", 280, nullptr},
    {"Shares", 0, "Shares"},
    {"NTService", 0, "NT services"},
    {"System", 0, "System"},
    {"MacVendor", 243, nullptr},
    {"PC", 1433, nullptr},
    {"Server", 1434, nullptr},
    {"Portable", 1440, nullptr},
    {"ThinClient", 1447, nullptr},
    {"Printer", 1436, nullptr},
    {"Network", 1437, nullptr},
    {"VM", 1455, nullptr},
    {"IP-Phone", 1456, nullptr},
    {"PDA", 1457, nullptr},
    {"GPS", 1466, nullptr},
};

std::string Caption(const Row& row, strings::Language language) {
  if (row.stringId == 0) return row.literal;
  return strings::LoadResString(strings::kManager, row.stringId, language);
}

}  // namespace

std::string FieldCaption(std::string_view name) {
  return FieldCaption(name, strings::CurrentLanguage());
}

std::string FieldCaption(std::string_view name, strings::Language language) {
  // Rules and other pieces spell some columns in another case (MaskinType, HardDisk); the
  // database takes them as the same column, so the vocabulary does too.
  for (const Row& row : kRows) {
    if (text::StrComp(row.name, name, text::Compare::kText) == 0) return Caption(row, language);
  }
  return std::string(name);
}

std::string FieldFromCaption(std::string_view caption) {
  return FieldFromCaption(caption, strings::CurrentLanguage());
}

std::string FieldFromCaption(std::string_view caption, strings::Language language) {
  for (const Row& row : kRows) {
    if (Caption(row, language) == caption) return row.name;
  }
  return std::string(caption);
}

}  // namespace units
