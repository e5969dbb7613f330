#pragma once
// The SNMP host record: what one host walk learnt, in the order of the unit record (the first
// 73 members carry the unit record's names), then the host's status and agent family. The
// browser keeps one per thread; callers get copies.

#include <cstdint>

#include "common/dat/Variant.h"

namespace snmpbrowser {

struct Record {
  dat::Variant User, PCMAC, IPHost, ipAdr, CPU, MEM, Disk, OS, Pixel, Datoversjon;       // 0-9
  dat::Variant CDROM, Lydkort, Nettverkskort, Display, BiosVer, BiosDato, RollOutImage;  // -16
  dat::Variant Datamaskinnavn, Tastatur, Mus, VGAChip, MAC, VGAMem, HDC, HardDisk;       // -24
  dat::Variant BackupEnhet, MaskinType, Serienummer, Ports, Monitor, USB, ISDN;          // -31
  dat::Variant NTService, Modem, PCMCIA, Infrared, System, Printer, IPMask, FulltNavn;   // -39
  dat::Variant SNMPStat, SoftWare, RegSoftWare, UnitType, Shares, MIBDescription;        // -45
  dat::Variant MIBContact, MIBLocation, UserInfo;                                        // -48
  dat::Variant UserValue1, UserValue2, UserValue3, UserValue4, UserValue5;               // -53
  dat::Variant UserValue6, UserValue7, UserValue8, UserValue9, UserValue10;              // -58
  dat::Variant CPUSpeed, MemoryTotal, WBEMStat, AssetTag, ChassisType, SNMPCommunity;    // -64
  dat::Variant DiskRaidController, DiskRaidVolume, DiskRaidDisk, MacVendor, SMBios;      // -69
  dat::Variant SmartCard, ImageDevice, ErrorMessage;                                     // -72
  std::int16_t SystemStatus = 0;                                                         // 73
  std::int16_t SNMPClient = 0;                                                           // 74
};

constexpr int kRecordVariantCount = 73;

// Every variant member the empty text, both integers 0 (the state after a reset).
void ClearRecord(Record& record);

// The member's name; nullptr outside 0..74.
const char* RecordMemberName(int index);
// The variant member of that number; nullptr for 73, 74 and outside.
dat::Variant* RecordVariantMember(Record& record, int index);
const dat::Variant* RecordVariantMember(const Record& record, int index);
// The number of the member of that name (exact), or -1.
int RecordMemberIndex(const char* name);

}  // namespace snmpbrowser
