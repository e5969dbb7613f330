/*
 * Fixes the order of the unit record's members in the file and fills a record from collected
 * values. The index tables serve the encoder, the decoder and the size count through
 * UnitVariantMember, and the error texts through UnitMemberName. BuildUnitRecord follows a second
 * table that maps positions of the information array to members, then sets the members that come
 * from other sources. Because the file stores no names, moving an entry in the variant table
 * changes the meaning of files already written.
 */
#include "common/dat/UnitRecord.h"

#include <array>

#include "base/text/Cp1252.h"

namespace dat {
namespace {

using Member = Variant UnitRecord::*;

// The 73 variants in file order; MonitorEDID follows the two 16-bit members.
constexpr std::array<Member, 73> kVariants = {&UnitRecord::User,
                                              &UnitRecord::PCMAC,
                                              &UnitRecord::IPHost,
                                              &UnitRecord::ipAdr,
                                              &UnitRecord::CPU,
                                              &UnitRecord::MEM,
                                              &UnitRecord::Disk,
                                              &UnitRecord::OS,
                                              &UnitRecord::Pixel,
                                              &UnitRecord::Datoversjon,
                                              &UnitRecord::CDROM,
                                              &UnitRecord::Lydkort,
                                              &UnitRecord::Nettverkskort,
                                              &UnitRecord::Display,
                                              &UnitRecord::BiosVer,
                                              &UnitRecord::BiosDato,
                                              &UnitRecord::RollOutImage,
                                              &UnitRecord::Datamaskinnavn,
                                              &UnitRecord::Tastatur,
                                              &UnitRecord::Mus,
                                              &UnitRecord::VGAChip,
                                              &UnitRecord::MAC,
                                              &UnitRecord::VGAMem,
                                              &UnitRecord::HDC,
                                              &UnitRecord::HardDisk,
                                              &UnitRecord::BackupEnhet,
                                              &UnitRecord::MaskinType,
                                              &UnitRecord::Serienummer,
                                              &UnitRecord::Ports,
                                              &UnitRecord::Monitor,
                                              &UnitRecord::USB,
                                              &UnitRecord::ISDN,
                                              &UnitRecord::NTService,
                                              &UnitRecord::Modem,
                                              &UnitRecord::PCMCIA,
                                              &UnitRecord::Infrared,
                                              &UnitRecord::System,
                                              &UnitRecord::Printer,
                                              &UnitRecord::IPMask,
                                              &UnitRecord::FulltNavn,
                                              &UnitRecord::SNMPStat,
                                              &UnitRecord::SoftWare,
                                              &UnitRecord::RegSoftWare,
                                              &UnitRecord::UnitType,
                                              &UnitRecord::Shares,
                                              &UnitRecord::MIBDescription,
                                              &UnitRecord::MIBContact,
                                              &UnitRecord::MIBLocation,
                                              &UnitRecord::UserInfo,
                                              &UnitRecord::UserValue1,
                                              &UnitRecord::UserValue2,
                                              &UnitRecord::UserValue3,
                                              &UnitRecord::UserValue4,
                                              &UnitRecord::UserValue5,
                                              &UnitRecord::UserValue6,
                                              &UnitRecord::UserValue7,
                                              &UnitRecord::UserValue8,
                                              &UnitRecord::UserValue9,
                                              &UnitRecord::UserValue10,
                                              &UnitRecord::CPUSpeed,
                                              &UnitRecord::MemoryTotal,
                                              &UnitRecord::WBEMStat,
                                              &UnitRecord::AssetTag,
                                              &UnitRecord::ChassisType,
                                              &UnitRecord::SNMPCommunity,
                                              &UnitRecord::DiskRaidController,
                                              &UnitRecord::DiskRaidVolume,
                                              &UnitRecord::DiskRaidDisk,
                                              &UnitRecord::MacVendor,
                                              &UnitRecord::SMBios,
                                              &UnitRecord::SmartCard,
                                              &UnitRecord::ImageDevice,
                                              &UnitRecord::ErrorMessage};

// Indexed by the file position, so entries 0 to 72 must run parallel to kVariants; BuildUnitRecord
// also relies on this to name a member it could not convert. After them come SystemStatus at 73,
// SNMPClient at 74 and MonitorEDID at 75. A surplus entry does not compile, but a missing one
// would leave a null pointer at the end, and a swapped pair would give wrong names in error
// messages without any other sign.
constexpr std::array<const char*, kUnitMemberCount> kNames = {"User",
                                                              "PCMAC",
                                                              "IPHost",
                                                              "ipAdr",
                                                              "CPU",
                                                              "MEM",
                                                              "Disk",
                                                              "OS",
                                                              "Pixel",
                                                              "Datoversjon",
                                                              "CDROM",
                                                              "Lydkort",
                                                              "Nettverkskort",
                                                              "Display",
                                                              "BiosVer",
                                                              "BiosDato",
                                                              "RollOutImage",
                                                              "Datamaskinnavn",
                                                              "Tastatur",
                                                              "Mus",
                                                              "VGAChip",
                                                              "MAC",
                                                              "VGAMem",
                                                              "HDC",
                                                              "HardDisk",
                                                              "BackupEnhet",
                                                              "MaskinType",
                                                              "Serienummer",
                                                              "Ports",
                                                              "Monitor",
                                                              "USB",
                                                              "ISDN",
                                                              "NTService",
                                                              "Modem",
                                                              "PCMCIA",
                                                              "Infrared",
                                                              "System",
                                                              "Printer",
                                                              "IPMask",
                                                              "FulltNavn",
                                                              "SNMPStat",
                                                              "SoftWare",
                                                              "RegSoftWare",
                                                              "UnitType",
                                                              "Shares",
                                                              "MIBDescription",
                                                              "MIBContact",
                                                              "MIBLocation",
                                                              "UserInfo",
                                                              "UserValue1",
                                                              "UserValue2",
                                                              "UserValue3",
                                                              "UserValue4",
                                                              "UserValue5",
                                                              "UserValue6",
                                                              "UserValue7",
                                                              "UserValue8",
                                                              "UserValue9",
                                                              "UserValue10",
                                                              "CPUSpeed",
                                                              "MemoryTotal",
                                                              "WBEMStat",
                                                              "AssetTag",
                                                              "ChassisType",
                                                              "SNMPCommunity",
                                                              "DiskRaidController",
                                                              "DiskRaidVolume",
                                                              "DiskRaidDisk",
                                                              "MacVendor",
                                                              "SMBios",
                                                              "SmartCard",
                                                              "ImageDevice",
                                                              "ErrorMessage",
                                                              "SystemStatus",
                                                              "SNMPClient",
                                                              "MonitorEDID"};

// One step of BuildUnitRecord: which member receives which element of the information array, and
// whether the value keeps its type or becomes shortened text.
struct FromInfo {
  Member member;
  int index;
  bool cut;  // converted to text and cut to 248 characters
};

// The indexes 1 to 60 occur once each, and element 0 is not used. The source positions differ from
// the file positions: User comes from element 7 but is member 0 in the file. The order of the rows
// does not affect the finished record, but it decides which member is reported when several cannot
// be converted: Ports stands before USB here, so Ports is named although its index 28 is higher
// than 27. A row with an index above 60 also needs a higher size check in BuildUnitRecord.
const FromInfo kFromInfo[] = {{&UnitRecord::User, 7, false},
                              {&UnitRecord::PCMAC, 6, false},
                              {&UnitRecord::IPHost, 8, false},
                              {&UnitRecord::ipAdr, 11, false},
                              {&UnitRecord::CPU, 1, false},
                              {&UnitRecord::MEM, 4, false},
                              {&UnitRecord::Disk, 5, false},
                              {&UnitRecord::OS, 2, false},
                              {&UnitRecord::Pixel, 3, false},
                              {&UnitRecord::CDROM, 9, false},
                              {&UnitRecord::Lydkort, 10, false},
                              {&UnitRecord::Nettverkskort, 15, false},
                              {&UnitRecord::Display, 12, true},
                              {&UnitRecord::BiosVer, 13, true},
                              {&UnitRecord::BiosDato, 14, true},
                              {&UnitRecord::RollOutImage, 16, true},
                              {&UnitRecord::Datamaskinnavn, 17, true},
                              {&UnitRecord::Tastatur, 18, true},
                              {&UnitRecord::Mus, 19, true},
                              {&UnitRecord::VGAChip, 20, true},
                              {&UnitRecord::VGAMem, 21, true},
                              {&UnitRecord::HDC, 22, false},
                              {&UnitRecord::HardDisk, 23, true},
                              {&UnitRecord::BackupEnhet, 24, true},
                              {&UnitRecord::MaskinType, 25, false},
                              {&UnitRecord::Serienummer, 26, false},
                              {&UnitRecord::Ports, 28, true},
                              {&UnitRecord::Monitor, 29, true},
                              {&UnitRecord::USB, 27, true},
                              {&UnitRecord::ISDN, 30, true},
                              {&UnitRecord::NTService, 31, true},
                              {&UnitRecord::Modem, 32, true},
                              {&UnitRecord::PCMCIA, 33, true},
                              {&UnitRecord::Infrared, 34, true},
                              {&UnitRecord::System, 35, false},
                              {&UnitRecord::Printer, 36, false},
                              {&UnitRecord::IPMask, 37, false},
                              {&UnitRecord::FulltNavn, 38, false},
                              {&UnitRecord::SNMPStat, 39, false},
                              {&UnitRecord::UnitType, 40, false},
                              {&UnitRecord::Shares, 41, false},
                              {&UnitRecord::UserInfo, 42, false},
                              {&UnitRecord::CPUSpeed, 53, false},
                              {&UnitRecord::MemoryTotal, 54, false},
                              {&UnitRecord::WBEMStat, 55, false},
                              {&UnitRecord::AssetTag, 56, true},
                              {&UnitRecord::ChassisType, 57, true},
                              {&UnitRecord::SNMPCommunity, 58, false},
                              {&UnitRecord::SmartCard, 59, false},
                              {&UnitRecord::ImageDevice, 60, false},
                              {&UnitRecord::UserValue1, 43, false},
                              {&UnitRecord::UserValue2, 44, false},
                              {&UnitRecord::UserValue3, 45, false},
                              {&UnitRecord::UserValue4, 46, false},
                              {&UnitRecord::UserValue5, 47, false},
                              {&UnitRecord::UserValue6, 48, false},
                              {&UnitRecord::UserValue7, 49, false},
                              {&UnitRecord::UserValue8, 50, false},
                              {&UnitRecord::UserValue9, 51, false},
                              {&UnitRecord::UserValue10, 52, false}};

// Counted in characters, not bytes. When each character has one byte in Windows-1252, a cut member
// takes at most 2 + 2 + 248 = 252 bytes in the record.
constexpr std::size_t kCutLength = 248;

// Cuts by code points, because cutting the UTF-8 bytes could split a character in the middle. A
// text of 300 "å" is 600 bytes long and comes back as 248 characters in 496 bytes.
std::string FirstChars(const std::string& utf8, std::size_t count) {
  std::u32string chars = text::Utf8ToU32(utf8);
  // A text that is short enough is returned as it came, without a trip through the conversion
  // back.
  if (chars.size() <= count) return utf8;
  chars.resize(count);
  return text::U32ToUtf8(chars);
}

}  // namespace

const char* UnitMemberName(int index) {
  // An index outside 0 to 75 gives null, so test the result before building a string from it if
  // the index is not known to be in range.
  return index >= 0 && index < kUnitMemberCount ? kNames[static_cast<std::size_t>(index)] : nullptr;
}

// Maps a file position to the variant stored there. Positions 73 and 74 give null because those
// members are plain 16-bit integers; loops over all members must either branch on them first, as
// the encoder and decoder do, or skip null, as UnitRecordSize does.
Variant* UnitVariantMember(UnitRecord& record, int index) {
  // The table holds pointers to members, so one table works for any record: index 41 gives the
  // address of this record's SoftWare. The pointer is valid as long as the record lives.
  if (index >= 0 && index < 73) return &(record.*kVariants[static_cast<std::size_t>(index)]);
  // MonitorEDID stands behind the two integers, so it cannot be reached through kVariants, whose
  // index equals the file position only up to 72.
  if (index == 75) return &record.MonitorEDID;
  return nullptr;
}

const Variant* UnitVariantMember(const UnitRecord& record, int index) {
  // The cast selects the overload above; without it this function would call itself. Casting const
  // away does no harm here, since the other overload just takes an address and the result is const
  // again on return.
  return UnitVariantMember(const_cast<UnitRecord&>(record), index);
}

// Builds the record in a local and hands it over at the end, so *record is unchanged when the
// result is false. On failure *error gets either a sentence about the array or the bare name of
// the member that has no text form; error may be null. MAC and MacVendor are not set here and keep
// the value of a new UnitRecord.
bool BuildUnitRecord(const UnitSources& src, UnitRecord* record, std::string* error) {
  // The highest index in kFromInfo is 60, so 61 elements are needed. This single check covers all
  // the array accesses in the loop below; a longer array is accepted and its extra elements are
  // ignored.
  if (src.info.size() < 61) {
    if (error) *error = "information array too short";
    return false;
  }
  UnitRecord r;
  for (const FromInfo& f : kFromInfo) {
    const Variant& v = src.info[static_cast<std::size_t>(f.index)];
    if (!f.cut) {
      // Copies the value with its type, so a number or date stays one in the file. No length limit
      // applies here: a very long text in such a member can make the record too long, and
      // FitUnitRecord makes room by shortening the two software lists, not this member.
      r.*f.member = v;
      continue;
    }
    std::string s;
    // Only members marked for cutting are converted, so only they can make the build fail at this
    // point; a value without a text form in an uncut member is passed on as it is.
    if (!v.ToText(&s)) {
      if (error) {
        // kFromInfo holds no name, so the member is looked up in kVariants to find its position
        // and from there its name. If Display fails, the match is at position 13 and *error
        // becomes "Display". Each member stands once in kVariants, so at most one position
        // matches.
        for (int i = 0; i < 73; ++i)
          if (kVariants[static_cast<std::size_t>(i)] == f.member)
            *error = kNames[static_cast<std::size_t>(i)];
      }
      // Stops at the first failure; the members already set are lost with the local record.
      return false;
    }
    // The member is stored as text from here on, whatever type the source had, even when nothing
    // was cut off.
    r.*f.member = Variant(FirstChars(s, kCutLength));
  }
  // Stored as a date, not as text. GetVariant refuses dates that text::InDateRange rejects, so
  // src.now has to lie in that range or the written record cannot be read again.
  r.Datoversjon = Variant::Date(src.now);
  // The two lists go in at full length. If the record is then too long, WriteDatFile lets
  // FitUnitRecord drop entries from their ends, which relies on ";" between the entries.
  r.SoftWare = Variant(src.software);
  r.RegSoftWare = Variant(src.regSoftware);
  // These values come from fields of their own in the sources rather than from the information
  // array, and are neither converted nor cut.
  r.MIBDescription = src.mibDescription;
  r.MIBContact = src.mibContact;
  r.MIBLocation = src.mibLocation;
  r.DiskRaidController = src.diskRaidController;
  r.DiskRaidVolume = src.diskRaidVolume;
  r.DiskRaidDisk = src.diskRaidDisk;
  // Version and data share one text, split by "|": version 2 with the data "0A1B" gives
  // "_SM_2|0A1B". Without data the member keeps its initial value, so no prefix with nothing
  // behind it is stored.
  if (!src.smbiosHex.empty())
    r.SMBios = Variant("_SM_" + std::to_string(src.smbiosVersion) + "|" + src.smbiosHex);
  // FitUnitRecord may later append its own entry to this value, behind a ";", when it has to
  // shorten the lists.
  r.ErrorMessage = src.errorMessage;
  // The next two are 16-bit integers, not variants: in the file they take 2 bytes each without a
  // type code, between ErrorMessage and MonitorEDID.
  r.SystemStatus = src.systemStatus;
  r.SNMPClient = src.snmpClient;
  // The last member in the file; what follows it in a record is zero filler.
  r.MonitorEDID = src.monitorEdid;
  *record = std::move(r);
  return true;
}

}  // namespace dat
