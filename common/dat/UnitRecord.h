#pragma once
// The unit record: the inventory of one unit as the agent writes it and the importers read it,
// 76 members in the DAT file's order.

#include <cstdint>
#include <span>
#include <string>

#include "common/dat/Variant.h"

namespace dat {

struct UnitRecord {
  Variant User;                   // 0
  Variant PCMAC;                  // 1
  Variant IPHost;                 // 2
  Variant ipAdr;                  // 3
  Variant CPU;                    // 4
  Variant MEM;                    // 5
  Variant Disk;                   // 6
  Variant OS;                     // 7
  Variant Pixel;                  // 8
  Variant Datoversjon;            // 9
  Variant CDROM;                  // 10
  Variant Lydkort;                // 11
  Variant Nettverkskort;          // 12
  Variant Display;                // 13
  Variant BiosVer;                // 14
  Variant BiosDato;               // 15
  Variant RollOutImage;           // 16
  Variant Datamaskinnavn;         // 17
  Variant Tastatur;               // 18
  Variant Mus;                    // 19
  Variant VGAChip;                // 20
  Variant MAC;                    // 21
  Variant VGAMem;                 // 22
  Variant HDC;                    // 23
  Variant HardDisk;               // 24
  Variant BackupEnhet;            // 25
  Variant MaskinType;             // 26
  Variant Serienummer;            // 27
  Variant Ports;                  // 28
  Variant Monitor;                // 29
  Variant USB;                    // 30
  Variant ISDN;                   // 31
  Variant NTService;              // 32
  Variant Modem;                  // 33
  Variant PCMCIA;                 // 34
  Variant Infrared;               // 35
  Variant System;                 // 36
  Variant Printer;                // 37
  Variant IPMask;                 // 38
  Variant FulltNavn;              // 39
  Variant SNMPStat;               // 40
  Variant SoftWare;               // 41
  Variant RegSoftWare;            // 42
  Variant UnitType;               // 43
  Variant Shares;                 // 44
  Variant MIBDescription;         // 45
  Variant MIBContact;             // 46
  Variant MIBLocation;            // 47
  Variant UserInfo;               // 48
  Variant UserValue1;             // 49
  Variant UserValue2;             // 50
  Variant UserValue3;             // 51
  Variant UserValue4;             // 52
  Variant UserValue5;             // 53
  Variant UserValue6;             // 54
  Variant UserValue7;             // 55
  Variant UserValue8;             // 56
  Variant UserValue9;             // 57
  Variant UserValue10;            // 58
  Variant CPUSpeed;               // 59
  Variant MemoryTotal;            // 60
  Variant WBEMStat;               // 61
  Variant AssetTag;               // 62
  Variant ChassisType;            // 63
  Variant SNMPCommunity;          // 64
  Variant DiskRaidController;     // 65
  Variant DiskRaidVolume;         // 66
  Variant DiskRaidDisk;           // 67
  Variant MacVendor;              // 68
  Variant SMBios;                 // 69
  Variant SmartCard;              // 70
  Variant ImageDevice;            // 71
  Variant ErrorMessage;           // 72
  std::int16_t SystemStatus = 0;  // 73, two raw bytes in the file
  std::int16_t SNMPClient = 0;    // 74, two raw bytes in the file
  Variant MonitorEDID;            // 75
};

constexpr int kUnitMemberCount = 76;
constexpr int kSystemStatusMember = 73;
constexpr int kSNMPClientMember = 74;

// The member's name, for messages and tests; nullptr outside 0..75.
const char* UnitMemberName(int index);
// The variant member of that number; nullptr for the two 16-bit members and outside 0..75.
Variant* UnitVariantMember(UnitRecord& record, int index);
const Variant* UnitVariantMember(const UnitRecord& record, int index);

// Where a record's values come from in one run of the agent.
struct UnitSources {
  std::span<const Variant> info;  // the information array, at least indices 0 to 60
  // The members of the agent's host fields that reach the record.
  Variant mibDescription, mibContact, mibLocation;
  Variant diskRaidController, diskRaidVolume, diskRaidDisk;
  Variant errorMessage;
  std::int16_t systemStatus = 0;
  std::int16_t snmpClient = 0;
  std::string smbiosHex;  // the SMBIOS structure table as upper-case hex, empty when none
  std::int16_t smbiosVersion = 0;
  Variant monitorEdid;
  std::string software, regSoftware;  // the two software lists
  double now = 0;                     // the date serial of Datoversjon
};

// Builds the record member by member. Fails (false, with the member's name in *error) when a
// member that is cut to 248 characters has a value without a text (Null); nothing is built then.
bool BuildUnitRecord(const UnitSources& sources, UnitRecord* record, std::string* error);

}  // namespace dat
