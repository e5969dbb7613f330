/*
 * Turns a vendor list in either of two text layouts into entries and stores them in a new
 * database. Both parsers go line by line, pass over lines that do not fit and bring the prefix to
 * one form with MacIdOf, so SortAndDedupe can compare plain strings. WriteVendorDatabase makes the
 * table through the jet layer, closes it, then opens the same file with SQLite for the rows.
 */
#include "resources/macvendor/VendorList.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/text/Ascii.h"
#include "platform/jet/Workspace.h"

namespace vendorlist {
namespace {

// True for an empty text as well, so the length has to be assured separately.
bool IsHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Reads six characters unchecked, so hex6 must hold that many: 000c29 becomes 00:0C:29.
std::string MacIdOf(std::string_view hex6) {
  std::string out;
  for (size_t i = 0; i < 6; ++i) {
    if (i > 0 && i % 2 == 0) out += ':';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(hex6[i])));
  }
  return out;
}

std::string Trim(std::string_view s) {
  return std::string(text::TrimSet(s, " \t\n\v\f\r"));
}

// The fields of one CSV line; a quoted field may hold commas and doubled quotes.
std::vector<std::string> CsvFields(std::string_view line) {
  std::vector<std::string> fields;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote is tested before the closing one: "A ""B"", C" yields A "B", C as one
      // field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cur += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last field has no comma after it; an empty line therefore gives one empty field.
  fields.push_back(std::move(cur));
  return fields;
}

template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    // Without a newline nl is npos and substr takes the rest, so an unended last line still
    // reaches fn.
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

std::vector<Entry> ParseOuiCsv(std::string_view text) {
  std::vector<Entry> out;
  ForEachLine(text, [&](std::string_view line) {
    const std::vector<std::string> f = CsvFields(line);
    if (f.size() < 3 || f[0] != "MA-L" || f[1].size() != 6 || !IsHex(f[1])) return;
    const std::string vendor = Trim(f[2]);
    if (!vendor.empty()) out.push_back({MacIdOf(f[1]), vendor});
  });
  return out;
}

std::vector<Entry> ParseOuiTxt(std::string_view text) {
  std::vector<Entry> out;
  ForEachLine(text, [&](std::string_view line) {
    const size_t mark = line.find("(hex)");
    if (mark == std::string_view::npos) return;
    const std::string key = Trim(line.substr(0, mark));
    // For 00-22-72 this fixes the dashes at 2 and 5, which the three substr calls rely on.
    if (key.size() != 8 || key[2] != '-' || key[5] != '-') return;
    const std::string hex = key.substr(0, 2) + key.substr(3, 2) + key.substr(6, 2);
    if (!IsHex(hex)) return;
    const std::string vendor = Trim(line.substr(mark + 5));
    if (!vendor.empty()) out.push_back({MacIdOf(hex), vendor});
  });
  return out;
}

void SortAndDedupe(std::vector<Entry>* entries) {
  // The sort must be stable: unique keeps the first of equal neighbours, which is then the one
  // that came first in the list.
  std::stable_sort(entries->begin(), entries->end(),
                   [](const Entry& a, const Entry& b) { return a.macId < b.macId; });
  entries->erase(std::unique(entries->begin(), entries->end(),
                             [](const Entry& a, const Entry& b) { return a.macId == b.macId; }),
                 entries->end());
}

jet::Status WriteVendorDatabase(const std::string& path, const std::vector<Entry>& entries) {
  {
    // The block destroys the workspace and database objects before SQLite opens the file directly.
    jet::Workspace ws;
    std::unique_ptr<jet::Database> db;
    jet::Status st = ws.CreateDatabase(path, &db);
    if (!st.ok()) return st;
    jet::TableDef td = db->CreateTableDef("VendorTable");
    jet::Field macId = td.CreateField("MacID", jet::kText, 8);
    jet::Field vendor = td.CreateField("Vendor", jet::kText, 255);
    macId.SetAllowZeroLength(true);
    vendor.SetAllowZeroLength(true);
    st = td.AppendField(macId);
    if (st.ok()) st = td.AppendField(vendor);
    if (st.ok()) st = db->AppendTableDef(td);
    // Close runs even after a failed step, but its error counts only when no earlier one is held.
    if (const jet::Status closed = db->Close(); st.ok()) st = closed;
    if (!st.ok()) return st;
  }
  // The layer writes row by row, each its own transaction; tens of thousands of rows go into
  // the table it made in one transaction of their own.
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    sqlite3_close(h);
    return jet::Status::Error(jet::kCantOpenFile, path);
  }
  auto fail = [&](const char* what) {
    // The message is copied first, because the rollback would replace it and the close frees the
    // handle.
    jet::Status st(jet::kDiskError, std::string(what) + ": " + sqlite3_errmsg(h));
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return st;
  };
  if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(h, "INSERT INTO \"VendorTable\" (\"MacID\", \"Vendor\") VALUES (?1, ?2)",
                         -1, &ins, nullptr) != SQLITE_OK) {
    return fail("prepare");
  }
  for (const Entry& e : entries) {
    // The column holds 255 characters; a longer name keeps its first 255.
    std::string vendor = e.vendor;
    size_t chars = 0, i = 0;
    for (; i < vendor.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The loop stops
      // on the first byte of character 256, so the cut never splits one; 200 two-byte characters
      // stay whole at 400 bytes.
      if ((static_cast<unsigned char>(vendor[i]) & 0xC0) != 0x80 && ++chars > 255) break;
    }
    vendor.resize(i);
    sqlite3_bind_text(ins, 1, e.macId.data(), static_cast<int>(e.macId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, vendor.data(), static_cast<int>(vendor.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(ins) != SQLITE_DONE) {
      // The statement must go before fail closes the handle, since sqlite3_close refuses while one
      // is open.
      sqlite3_finalize(ins);
      return fail("insert");
    }
    // A stepped statement must be reset before the next round can bind to it.
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
  sqlite3_close(h);
  return jet::Status();
}

}  // namespace vendorlist
