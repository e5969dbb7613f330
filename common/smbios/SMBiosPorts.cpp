// Port connector and system slot structures (types 8 and 9).

#include "common/smbios/SMBiosStructure.h"
#include "common/smbios/m_SMBiosBios.h"

namespace smbios {
namespace {

using detail::Code;
using detail::Find;

// Used for both the internal and the external connector byte. Code 00h has a text of its own, so a
// stored zero sets "None", while a byte beyond the structure's length leaves the field untouched.
// The codes from 22h to 9Fh have no entry and leave it untouched as well.
constexpr Code kConnectorType[] = {
    {0x00, "None"},
    {0x01, "Centronics"},
    {0x02, "Mini Centronics"},
    {0x03, "Proprietary"},
    {0x04, "DB-25 pin male"},
    {0x05, "DB-25 pin female"},
    {0x06, "DB-15 pin male"},
    {0x07, "DB-15 pin female"},
    {0x08, "DB-9 pin male"},
    {0x09, "DB-9 pin female"},
    {0x0A, "RJ-11"},
    {0x0B, "RJ-45"},
    {0x0C, "50 Pin MiniSCSI"},
    {0x0D, "Mini-DN"},
    {0x0E, "Micro-DN"},
    {0x0F, "PS/2"},
    {0x10, "Infrared"},
    {0x11, "HP-HIL"},
    {0x12, "Access Bus (USB)"},
    {0x13, "SSA SCSI"},
    {0x14, "Circular DIN-8 male"},
    {0x15, "Circular DIN-8 female"},
    {0x16, "On Board IDE"},
    {0x17, "On Board Floppy"},
    {0x18, "9 Pin Dual Inline (pin 10 cut)"},
    {0x19, "25 Pin Dual Inline (pin 16 cut)"},
    {0x1A, "50 Pin Dual Inline"},
    {0x1B, "68 Pin Dual Inline"},
    {0x1C, "On Board Sound Input from CD-ROM"},
    {0x1D, "Mini-Centronics Type-14"},
    {0x1E, "Mini-Centronics Type-26"},
    {0x1F, "Mini-jack (headphones)"},
    {0x20, "BNC"},
    {0x21, "1394"},
    {0xA0, "PC-98"},
    {0xA1, "PC-98Hireso"},
    {0xA2, "PC-H98"},
    {0xA3, "PC-98Note"},
    {0xA4, "PC-98Full"},
    {0xFF, "Other"},
};

// As with the connectors, 00h is a listed code and differs from a missing byte. The list jumps
// from 1Fh to A0h; a code in that gap yields nullptr from Find, and the caller's test keeps the
// null pointer from being assigned to a string.
constexpr Code kPortType[] = {
    {0x00, "None"},
    {0x01, "Parallel Port XT/AT Compatible"},
    {0x02, "Parallel Port PS/2"},
    {0x03, "Parallel Port ECP"},
    {0x04, "Parallel Port EPP"},
    {0x05, "Parallel Port ECP/EPP"},
    {0x06, "Serial Port XT/AT Compatible"},
    {0x07, "Serial Port 16450 Compatible"},
    {0x08, "Serial Port 16550 Compatible"},
    {0x09, "Serial Port 16550A Compatible"},
    {0x0A, "SCSI Port"},
    {0x0B, "MIDI Port"},
    {0x0C, "Joy Stick Port"},
    {0x0D, "Keyboard Port"},
    {0x0E, "Mouse Port"},
    {0x0F, "SSA SCSI"},
    {0x10, "USB"},
    {0x11, "FireWire (IEEE P1394)"},
    {0x12, "PCMCIA Type I"},
    {0x13, "PCMCIA Type II"},
    {0x14, "PCMCIA Type III"},
    {0x15, "Cardbus"},
    {0x16, "Access Bus Port"},
    {0x17, "SCSI II"},
    {0x18, "SCSI Wide"},
    {0x19, "PC-98"},
    {0x1A, "PC-98-Hireso"},
    {0x1B, "PC-H98"},
    {0x1C, "Video Port"},
    {0x1D, "Audio Port"},
    {0x1E, "Modem Port"},
    {0x1F, "Network Port"},
    {0xA0, "8251 Compatible"},
    {0xA1, "8251 FIFO Compatible"},
    {0xFF, "Other"},
};

// There is no entry for 00h here, so a pair that reads 0 changes nothing. The same holds for the
// three short lists below, which start at 1.
constexpr Code kSlotType[] = {
    {0x01, "Other"},
    {0x02, "Unknown"},
    {0x03, "ISA"},
    {0x04, "MCA"},
    {0x05, "EISA"},
    {0x06, "PCI"},
    {0x07, "PC Card (PCMCIA)"},
    {0x08, "VL-VESA"},
    {0x09, "Proprietary"},
    {0x0A, "Processor Card Slot"},
    {0x0B, "Proprietary Memory Card Slot"},
    {0x0C, "I/O Riser Card Slot"},
    {0x0D, "NuBus"},
    {0x0E, "PCI - 66MHz Capable"},
    {0x0F, "AGP"},
    {0x10, "AGP 2X"},
    {0x11, "AGP 4X"},
    {0x12, "PCI-X"},
    {0x13, "AGP 8X"},
    {0xA0, "PC-98/C20"},
    {0xA1, "PC-98/C24"},
    {0xA2, "PC-98/E"},
    {0xA3, "PC-98/Local Bus"},
    {0xA4, "PC-98/Card"},
};

constexpr Code kSlotDataBusWidth[] = {
    {1, "Other"},  {2, "Unknown"}, {3, "8 bit"},   {4, "16 bit"},
    {5, "32 bit"}, {6, "64 bit"},  {7, "128 bit"},
};

constexpr Code kCurrentUsage[] = {
    {1, "Other"},
    {2, "Unknown"},
    {3, "Available"},
    {4, "In use"},
};

constexpr Code kSlotLength[] = {
    {1, "Other"},
    {2, "Unknown"},
    {3, "Short Length"},
    {4, "Long Length"},
};

}  // namespace

// Decodes one connector into the next free record and moves pos to the following structure. The
// code bytes are turned into texts at once; the two designators are string numbers, looked up in
// the strings behind the formatted area.
void SMBiosDecoder::DecodePortConnector(std::size_t& pos) {
  // Without a third argument the pairs are read in Leading mode: a damaged connector byte "1Z"
  // counts as 01h and shows "Centronics", where Whole mode would read 0 and show "None".
  detail::Structure s(SMBiosTable, pos);
  MarkPresent(pos, false);
  ++PortConnector[0].Count;
  const int i = PortConnector[0].Count - 1;
  PortConnectorRecord scratch;
  // The limit is this table's own, kPortConnectorRecords, and not the kTableRecords that the slots
  // use. An index outside it selects scratch, which keeps the write inside the array while the
  // count still grows.
  PortConnectorRecord& r = i >= 0 && i < kPortConnectorRecords ? PortConnector[i] : scratch;

  const auto internal = s.Byte(0x04);
  // Find gives nullptr for a missing byte as well as for an unlisted code, so one test covers a
  // short structure and an unknown value.
  if (auto t = Find(kConnectorType, s.Byte(0x05))) r.InternalConnectorType = t;
  const auto external = s.Byte(0x06);
  if (auto t = Find(kConnectorType, s.Byte(0x07))) r.ExternalConnectorType = t;
  if (auto t = Find(kPortType, s.Byte(0x08))) r.PortType = t;
  // The text is added behind what the field holds, so a record has to be empty before it is
  // decoded or its designators run together.
  s.AppendString(r.InternalReferenceDesignator, internal);
  s.AppendString(r.ExternalReferenceDesignator, external);
  pos = s.Next();
}

// Works like DecodePortConnector, in Leading mode too, but has one string and four coded bytes. A
// slot type of 0Fh at offset 05h, for example, gives "AGP".
void SMBiosDecoder::DecodeSystemSlot(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos);
  MarkPresent(pos, false);
  ++SystemSlots[0].Count;
  // The count was raised just before, so the first slot gets index 0 and the last record that is
  // kept has index kTableRecords - 1.
  const int i = SystemSlots[0].Count - 1;
  SystemSlotRecord scratch;
  SystemSlotRecord& r = i >= 0 && i < kTableRecords ? SystemSlots[i] : scratch;

  const auto design = s.Byte(0x04);
  if (auto t = Find(kSlotType, s.Byte(0x05))) r.SlotType = t;
  if (auto t = Find(kSlotDataBusWidth, s.Byte(0x06))) r.SlotDataBusWidth = t;
  if (auto t = Find(kCurrentUsage, s.Byte(0x07))) r.CurrentUsage = t;
  if (auto t = Find(kSlotLength, s.Byte(0x08))) r.SlotLength = t;
  s.AppendString(r.SlotDesign, design);
  // Next() was worked out when the structure was opened, so the step does not depend on which
  // fields were found.
  pos = s.Next();
}

}  // namespace smbios
