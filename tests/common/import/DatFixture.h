#pragma once
// DAT and SOI files for the import tests, written by the suite's own codec, and a unit record
// with the identity members a test names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/dat/DatFile.h"
#include "common/dat/RandomRecord.h"

namespace importtest {

struct Identity {
  Identity(std::string m = {}, std::string n = {}, std::string i = {}, std::string h = {},
           std::string u = {}, std::string s = {})
      : mac(std::move(m)),
        name(std::move(n)),
        ip(std::move(i)),
        host(std::move(h)),
        user(std::move(u)),
        serial(std::move(s)) {}
  std::string mac, name, ip, host, user, serial;
};

inline dat::UnitRecord MakeRecord(const Identity& id) {
  dat::UnitRecord r;
  auto text = [](const std::string& s) { return s.empty() ? dat::Variant() : dat::Variant(s); };
  r.PCMAC = text(id.mac);
  r.Datamaskinnavn = text(id.name);
  r.ipAdr = text(id.ip);
  r.IPHost = text(id.host);
  r.User = text(id.user);
  r.Serienummer = text(id.serial);
  r.OS = dat::Variant("Debian GNU/Linux 12");
  r.UnitType = dat::Variant("PC");
  r.SoftWare = dat::Variant(";/bin/a;a;1.1.2020;1.0");
  r.RegSoftWare = dat::Variant(";prog|1.0|/opt|maker||");
  r.ErrorMessage = dat::Variant(";");
  r.SystemStatus = 1;
  return r;
}

inline void WriteDat(const std::filesystem::path& path, const dat::UnitRecord& r) {
  const dat::DatStatus s = dat::WriteDatFile(path, r, "12/16/2026 9:00:00 PM");
  ASSERT_TRUE(s.ok()) << s.message;
}

inline void WriteSoi(const std::filesystem::path& path, const std::string& software,
                     const std::string& regSoftware, std::size_t length = 32767) {
  dat::RecordWriter w(length);
  w.PutVariant(dat::Variant("x"));
  w.PutVariant(dat::Variant(software));
  w.PutVariant(dat::Variant(regSoftware));
  ASSERT_FALSE(w.Overflow());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string bytes = w.Finish();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The DAT file of the record cut after its first length bytes, as a copy that broke off
// leaves it.
inline void WriteCutDat(const std::filesystem::path& path, const dat::UnitRecord& r,
                        std::size_t length) {
  std::string bytes;
  ASSERT_TRUE(dat::EncodeUnitRecord(r, &bytes).ok());
  bytes.resize(length);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The lengths a cut copy is tested at; 0 holds no identity and goes as such a record does.
inline constexpr std::size_t kCutLengths[] = {1, 2, 700, dat::kDatRecordLength - 1};

// Sets the file's last write the given number of seconds back.
inline void Age(const std::filesystem::path& path, int seconds) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

}  // namespace importtest
