// Rows of the printer makers' private MIBs: Canon, Lexmark and Ricoh product, version and
// serial number, and the caption of the enterprises whose encoding starts with octet 148.

#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// Same identifier as the first Canon row. The second row merges its answer into that product's
// node and extends MaskinType, so the product has to be decoded first: its Assign would otherwise
// overwrite the added text.
constexpr Lit kCanonProduct = "1.3.6.1.4.1.140.66.1.1.1.1.0";

// clang-format off
constexpr Row kCanonRows[] = {
  // contains                            caption             value                 image      parent                     record
  {"1.3.6.1.4.1.140.66.1.1.1.1.0",  "Product: ",        PrependText<"Canon ">, "canon",   nullptr,                   Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.140.66.1.1.1.4.0",  nullptr,            nullptr,               nullptr,   MergeInto<kCanonProduct>,  AppendSpaced<&Record::MaskinType>},
  {"1.3.6.1.4.1.140.66.1.2.1.4.0",  "Serial Number: ",  nullptr,               nullptr,   nullptr,                   Assign<&Record::Serienummer>},
};
constexpr Row kLexmarkRows[] = {
  {"1.3.6.1.4.1.133.1.2.1.2.1.2.1", "Product: ",        nullptr,               nullptr,   nullptr,                   Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.133.1.2.1.2.1.6.1", "Serial number: ",  nullptr,               nullptr,   nullptr,                   Assign<&Record::Serienummer>},
};
// Kept apart from kLexmarkRows because the page count lies under "2.1.5.", outside the "2.1.2.1."
// section that guards that table; as a row there it would not be reached.
constexpr Row kLexmarkPageRows[] = {
  {"1.3.6.1.4.1.133.1.2.1.5.1.0",   "Page Count: ",     nullptr,               nullptr,   nullptr,                   nullptr},
};
// Serienummer is taken from the "1.2.1.4.0" object; "Snr1" is displayed without being recorded.
constexpr Row kRicohRows[] = {
  {"1.3.6.1.4.1.130.111.3.2.1.1.1.1.0",  "Product: ",       PrependText<"Richo ">, "printer", nullptr, Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.130.111.3.2.1.1.1.2.0",  "Version: ",       nullptr,               nullptr,   nullptr, Assign<&Record::BiosVer>},
  {"1.3.6.1.4.1.130.111.3.2.1.1.1.10.0", "Snr1: ",          nullptr,               nullptr,   nullptr, nullptr},
  {"1.3.6.1.4.1.130.111.3.2.1.2.1.4.0",  "Serial Number: ", nullptr,               nullptr,   nullptr, Assign<&Record::Serienummer>},
};
// The pattern is the bare enterprise prefix, so each answer below it gets the same caption,
// whatever the object.
constexpr Row kOctet148Rows[] = {
  {"1.3.6.1.4.1.148.", "Minolta: ", nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

}  // namespace

// Sections with a guard go through ChainOrSuppress, while the two single-row tables use RunRows
// and are tried for each identifier.
void DecodePrinters(Answer& a) {
  if (Contains(a.oid, "1.3.6.1.4.1.140.66.1.")) ChainOrSuppress(kCanonRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.133.1.2.1.2.1.")) ChainOrSuppress(kLexmarkRows, a);
  RunRows(kLexmarkPageRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.130.111.")) ChainOrSuppress(kRicohRows, a);
  RunRows(kOctet148Rows, a);
}

}  // namespace snmpdevice
