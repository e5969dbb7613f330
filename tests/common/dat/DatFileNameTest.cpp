/*
 * Tests how a unit's DAT file name is derived from its identity values. The first usable value in
 * the order MAC, name, IP, host, user is taken, passed through an optional unscrambling function,
 * cleaned and cut to its last eight characters.
 */
#include "common/dat/DatFileName.h"

#include <gtest/gtest.h>

namespace {

using dat::Variant;

// values() hands out pointers to these members, so the object must outlive their use, and changes
// made through them show up here.
struct Identity {
  Variant mac, name, ip, host, user;
  dat::IdentityValues values() { return {&mac, &name, &ip, &host, &user}; }
};

TEST(DatFileName, FirstIdentityValueGivesTheName) {
  // "00:0C:29:3A:4B:5C" loses its colons and keeps the last eight characters, "293A4B5C". Empty,
  // Null and zero-length values are passed over. The limit counts characters, since "BJØRN-PC"
  // stays whole at nine UTF-8 bytes. Separators and spaces become "_", dots go, and a NUL ends the
  // value.
  struct Case {
    Variant mac, name, ip, host, user;
    const char* expected;
  } cases[] = {
      {"00:0C:29:3A:4B:5C", "PC-01", {}, {}, {}, "293A4B5C.DAT"},
      {{}, "PC-01", "10.0.0.1", {}, {}, "PC-01.DAT"},
      {"", "WORKSTATION-12", {}, {}, {}, "ATION-12.DAT"},
      // The dots of 10.0.0.25 leave six digits, all kept.
      {Variant::Null(), "", "10.0.0.25", {}, {}, "100025.DAT"},
      {{}, {}, {}, "host.example", {}, "texample.DAT"},
      {{}, {}, {}, {}, "ola", "ola.DAT"},
      {{}, "BJØRN-PC", {}, {}, {}, "BJØRN-PC.DAT"},
      {{}, "a/b\\c d", {}, {}, {}, "a_b_c_d.DAT"},
      {{}, std::string("PC7\0tail", 8), {}, {}, {}, "PC7.DAT"},
      {{}, "../..", {}, {}, {}, "_.DAT"},
      {{}, {}, {}, {}, {}, ""},
  };
  for (auto& c : cases) {
    Identity id{c.mac, c.name, c.ip, c.host, c.user};
    EXPECT_EQ(dat::MakeDatFileName(id.values()), c.expected);
  }
}

TEST(DatFileName, ChosenValueIsUnscrambledInPlace) {
  Identity id{"vrylSCRAMBLED", "PC-01", {}, {}, {}};
  auto unscramble = [](const std::string& s) {
    return s.rfind("vryl", 0) == 0 ? std::string("00:0C:29:3A:4B:5C") : s;
  };
  EXPECT_EQ(dat::MakeDatFileName(id.values(), unscramble), "293A4B5C.DAT");
  EXPECT_EQ(id.mac.text(), "00:0C:29:3A:4B:5C");
  EXPECT_EQ(id.name.text(), "PC-01");  // only the chosen value changes
}

}  // namespace
