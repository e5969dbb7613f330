#pragma once
// The vendor list of the IEEE registration authority as Debian ships it (oui.csv or oui.txt),
// and writing it into a vendor database: table VendorTable with MacID ("00:0C:29") and Vendor.

#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Status.h"

namespace vendorlist {

struct Entry {
  std::string macId;   // three upper-case hex pairs joined by ":"
  std::string vendor;  // the organisation's name
};

// The MA-L assignments of oui.csv ("Registry,Assignment,Organization Name,..." with quoted
// fields). Lines that are not a 24-bit assignment are left out.
std::vector<Entry> ParseOuiCsv(std::string_view text);
// The "(hex)" lines of oui.txt ("00-22-72   (hex)\t\tName").
std::vector<Entry> ParseOuiTxt(std::string_view text);

// Sorted by MacID; the first entry of a MacID wins.
void SortAndDedupe(std::vector<Entry>* entries);

// Writes a new database file at path (which must not exist): the table through the database
// layer, the rows in one transaction.
jet::Status WriteVendorDatabase(const std::string& path, const std::vector<Entry>& entries);

}  // namespace vendorlist
