/*
 * Gives the host record numbered access: one table of member pointers maps 0 to 72 to the variant
 * members, and both the lookup and the reset go through it. The names come from the unit record
 * instead, so a number found by RecordMemberIndex leads to the right variant only while the two
 * orders agree. Numbers 73 and 74, the two integers, have names but no variant.
 */
#include "snmpbrowser/Record.h"

#include <array>
#include <cstring>

#include "common/dat/UnitRecord.h"

namespace snmpbrowser {
namespace {

using Member = dat::Variant Record::*;
// The position is the member's number, so the order must stay that of the struct: entry 3 is
// ipAdr, entry 72 ErrorMessage. One entry too few would still compile and leave a null member
// pointer at the end for the lookup to dereference.
constexpr std::array<Member, kRecordVariantCount> kVariants = {
    &Record::User,
    &Record::PCMAC,
    &Record::IPHost,
    &Record::ipAdr,
    &Record::CPU,
    &Record::MEM,
    &Record::Disk,
    &Record::OS,
    &Record::Pixel,
    &Record::Datoversjon,
    &Record::CDROM,
    &Record::Lydkort,
    &Record::Nettverkskort,
    &Record::Display,
    &Record::BiosVer,
    &Record::BiosDato,
    &Record::RollOutImage,
    &Record::Datamaskinnavn,
    &Record::Tastatur,
    &Record::Mus,
    &Record::VGAChip,
    &Record::MAC,
    &Record::VGAMem,
    &Record::HDC,
    &Record::HardDisk,
    &Record::BackupEnhet,
    &Record::MaskinType,
    &Record::Serienummer,
    &Record::Ports,
    &Record::Monitor,
    &Record::USB,
    &Record::ISDN,
    &Record::NTService,
    &Record::Modem,
    &Record::PCMCIA,
    &Record::Infrared,
    &Record::System,
    &Record::Printer,
    &Record::IPMask,
    &Record::FulltNavn,
    &Record::SNMPStat,
    &Record::SoftWare,
    &Record::RegSoftWare,
    &Record::UnitType,
    &Record::Shares,
    &Record::MIBDescription,
    &Record::MIBContact,
    &Record::MIBLocation,
    &Record::UserInfo,
    &Record::UserValue1,
    &Record::UserValue2,
    &Record::UserValue3,
    &Record::UserValue4,
    &Record::UserValue5,
    &Record::UserValue6,
    &Record::UserValue7,
    &Record::UserValue8,
    &Record::UserValue9,
    &Record::UserValue10,
    &Record::CPUSpeed,
    &Record::MemoryTotal,
    &Record::WBEMStat,
    &Record::AssetTag,
    &Record::ChassisType,
    &Record::SNMPCommunity,
    &Record::DiskRaidController,
    &Record::DiskRaidVolume,
    &Record::DiskRaidDisk,
    &Record::MacVendor,
    &Record::SMBios,
    &Record::SmartCard,
    &Record::ImageDevice,
    &Record::ErrorMessage,
};

}  // namespace

dat::Variant* RecordVariantMember(Record& record, int index) {
  if (index < 0 || index >= kRecordVariantCount) return nullptr;
  return &(record.*kVariants[static_cast<std::size_t>(index)]);
}

const dat::Variant* RecordVariantMember(const Record& record, int index) {
  if (index < 0 || index >= kRecordVariantCount) return nullptr;
  return &(record.*kVariants[static_cast<std::size_t>(index)]);
}

void ClearRecord(Record& record) {
  // Each becomes a variant holding empty text, not a default-constructed one; the integers are
  // outside the table and are reset by hand.
  for (Member m : kVariants) record.*m = dat::Variant("");
  record.SystemStatus = 0;
  record.SNMPClient = 0;
}

const char* RecordMemberName(int index) {
  // The unit record's names; it has one member more, after these.
  if (index < 0 || index > 74) return nullptr;
  return dat::UnitMemberName(index);
}

// A linear, case-sensitive search in which the first match wins; name must not be null, since
// strcmp reads it.
int RecordMemberIndex(const char* name) {
  for (int i = 0; i <= 74; ++i) {
    if (std::strcmp(RecordMemberName(i), name) == 0) return i;
  }
  return -1;
}

}  // namespace snmpbrowser
