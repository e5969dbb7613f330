/*
 * Checks how a registry value of each type is turned into the text that ReadRegValue leaves in the
 * state. The tests store raw bytes under one key, read them back by name and compare; RegText then
 * gives that text without its closing NUL.
 */
#include "agent/collectors/RegistryReaders.h"

#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::CollectorTest;
using namespace std::string_literals;

constexpr const char* kKey = "HARDWARE\\DEVICEMAP\\VIDEO\\Device0";

class ReadRegValue : public CollectorTest {
 protected:
  // The result is left in the state, so each read replaces the one before it.
  std::string Read(const std::string& name) {
    agent::ReadRegValue(state, reg::kHkeyLocalMachine, kKey, name);
    return state.Form1.RegValueText;
  }
};

TEST_F(ReadRegValue, ValuesByType) {
  // Four-byte binaries are little-endian byte counts shown in megabytes: 00 00 40 00 is 4194304,
  // divided by 1048576 gives 4. The same bytes as a DWORD stay 4194304. Multi and Wide end at a
  // pair of NULs and lose their single ones; NoPair has no such pair and gives nothing.
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string data;
    std::string expected;
  } cases[] = {
      {"Text", reg::kRegSz, "abc\0"s, "abc\0"s},
      {"EmptyText", reg::kRegSz, "\0"s, "\0"s},
      {"Number", reg::kRegDword, "\x00\x00\x40\x00"s, "4194304"},
      {"AllBits", reg::kRegDword, "\xFF\xFF\xFF\xFF"s, "-1"},
      {"Size4", reg::kRegBinary, "\x00\x00\x40\x00"s, "4"},
      {"Size32", reg::kRegBinary, "\x00\x00\x00\x02"s, "32"},
      {"Size24", reg::kRegBinary, "\x00\x00\x80\x01"s, "24"},
      {"HalfMegabyte", reg::kRegBinary, "\x00\x00\x08\x00"s, "0.5"},
      {"Multi", reg::kRegMultiSz, "ab\0cd\0\0"s, "abcd"},
      {"Wide", reg::kRegBinary, "A\0B\0\0"s, "AB"},
      {"NoPair", reg::kRegExpandSz, std::string(300, 'x'), ""},
  };
  for (const auto& c : cases) SetValue(kKey, c.name, c.type, c.data);
  for (const auto& c : cases) EXPECT_EQ(Read(c.name), c.expected) << c.name;
  EXPECT_EQ(agent::RegText(state), "");  // the last one: no NUL, the whole (empty) text
  Read("Text");
  EXPECT_EQ(agent::RegText(state), "abc");
}

TEST_F(ReadRegValue, MissingKeyOrValueGivesTheEmptyText) {
  SetValue(kKey, "Text", reg::kRegSz, "abc\0"s);
  // Leaves "abc" in the state first, so the failed reads have something to clear.
  Read("Text");
  EXPECT_EQ(Read("Missing"), "");
  agent::ReadRegValue(state, reg::kHkeyLocalMachine, "HARDWARE\\NoSuchKey", "Text");
  EXPECT_EQ(state.Form1.RegValueText, "");
}

TEST_F(ReadRegValue, MegabytesInTheLocalesDecimalForm) {
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  SetValue(kKey, "HalfMegabyte", reg::kRegBinary, "\x00\x00\x08\x00"s);
  EXPECT_EQ(Read("HalfMegabyte"), "0,5");
}

}  // namespace
