#pragma once
// Object identifier texts of the SNMP codec. Two forms are in use: the numeric form callers
// write ("1.3.6.1.4.1.232") and the octet-dotted form in which answers name their variables
// ("1.3.6.1.4.1.129.104": "1.3" and the decimal value of every encoded octet after the first).
// Device rules match on both forms exactly as built here.

#include <string>
#include <string_view>

namespace snmp {

// How EncodeOid reads the pieces after "1.3": as sub-identifiers (numeric) or as the
// octets themselves (octet, for names taken from answers).
enum class OidMode { kNumeric, kOctet };

// The content octets of an object identifier (no tag, no length). The first octet is always
// 2B: the first two pieces are not read, so "1.2.x" goes out as "1.3.x". A trailing "." is
// ignored. Writes the octet-dotted form of what it encoded to *octetText. False, with both
// outputs untouched, when a piece is not a decimal number that fits (above 4294967295 in
// numeric mode, above 255 in octet mode).
bool EncodeOid(std::string_view oid, OidMode mode, std::string* octets,
               std::string* octetText = nullptr);

// The octet-dotted name of the content octets of an object identifier: "1.3" and "." with
// the decimal value of every octet after the first.
std::string OctetDottedName(std::string_view octets);

// The text of an OBJECT IDENTIFIER value, by the rules device tables are written against:
// the list 1, 3 and every octet after the first is walked; a number below 130 stands alone
// (128 and 129 included); a larger one joins the next when that is below 192, or else, when
// the next and the one three ahead are above 129, forms one sub-identifier with the four
// after it; a number that fits neither stands alone. "2B 06 01 04 01 8F 65 81 7A 0A" gives
// "1.3.6.1.4.1.2021.129.122.10". No octets give the empty text.
std::string DecodeOidValue(std::string_view octets);

}  // namespace snmp
