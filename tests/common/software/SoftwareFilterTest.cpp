/*
 * Checks how LoadSoftwareFilter fills a SoftwareFilterState from two sources: switches in the
 * registry and entries in FilterConfig.xml. The outcome depends on the file: without one the
 * built-in entries are used, a readable one replaces them even when it is empty, and an unreadable
 * one gives no entries, a false result and one log line. The fixture gives each test its own
 * registry and program directory and collects log lines through a sink. The last test calls the
 * XML reader directly, without the fixture.
 */
#include "common/software/SoftwareFilter.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "common/registry/Registry.h"
#include "common/software/FilterConfigReader.h"
#include "tests/support/TestSupport.h"

namespace {

using software::FilterEntry;
using software::SoftwareFilterState;

// Shared by Capture and the tests because the log sink is a plain function without state of its
// own. SetUp empties it so that lines from an earlier test aren't counted.
std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

void Capture(std::string_view line) {
  LogLines().emplace_back(line);
}

struct Expected {
  std::string key;
  bool exclude;
  std::string software;
};

// Entries are first collected by position. A key is filled in only when looking up FilterN gives
// the same entry as position N + 1, so a wrong or missing key stays empty and fails the
// comparison.
std::vector<Expected> Entries(const SoftwareFilterState& state) {
  std::vector<Expected> out;
  for (long i = 1; i <= state.SWFilter.count(); ++i) {
    auto e = state.SWFilter.Item(i);
    out.push_back({"", e->Exclude, e->Software});
  }
  // The keys are Filter0, Filter1, ... in the order of the entries.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::string key = "Filter" + std::to_string(i);
    if (state.SWFilter.Item(key) == state.SWFilter.Item(static_cast<long>(i + 1))) out[i].key = key;
  }
  return out;
}

// This and PrintTo sit in the namespace of Expected so that the vector comparison and the test
// library find them by argument-dependent lookup. Without PrintTo a failure would not show
// readable entries.
bool operator==(const Expected& a, const Expected& b) {
  return a.key == b.key && a.exclude == b.exclude && a.software == b.software;
}

void PrintTo(const Expected& e, std::ostream* os) {
  *os << e.key << (e.exclude ? " exclude " : " include ") << e.software;
}

class SoftwareFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    LogLines().clear();
    software::SetLogSink(Capture);
  }
  // The sink is removed here so that code running after the test no longer writes to LogLines.
  void TearDown() override {
    software::SetLogSink(nullptr);
    reg::CloseRegistry();
  }

  void SetSwitch(const char* name, const registry::RegVariant& value, std::uint32_t type) {
    // The key has to exist before a value can be set in it, and a fresh registry directory has
    // none. Later calls overwrite the value, which lets a test step through several cases.
    ASSERT_EQ(registry::CreateRegKey(software::kManagerKey, reg::kHkeyCurrentUser), 0);
    ASSERT_EQ(
        registry::SetRegValue(reg::kHkeyCurrentUser, software::kManagerKey, name, value, type), 0);
  }

  void WriteFilterFile(std::string_view xml, const char* name = "FilterConfig.xml") {
    testsupport::WriteFile(program_ / name, xml);
  }

  // The entry added beforehand must be gone after the load, whether that succeeds or fails. Each
  // test that compares entries or their count therefore also checks that old ones are cleared.
  SoftwareFilterState Load(bool expectOk = true) {
    SoftwareFilterState state;
    state.SWFilter.Add("stale")->Software = "from an earlier load";
    EXPECT_EQ(software::LoadSoftwareFilter(state, program_.path()), expectOk);
    return state;
  }

  testsupport::TempDir registryDir_;
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", registryDir_.path().c_str()};
  testsupport::TempDir program_;
};

// A missing file is a normal state, so the load succeeds and logs nothing. The key numbers run on
// from the excludes to the single include.
TEST_F(SoftwareFilterTest, WithoutAFileTheBuiltInEntriesComeInOrder) {
  const SoftwareFilterState state = Load();
  const std::vector<Expected> expected = {
      {"Filter0", true, "Hotfix"},
      {"Filter1", true, "Security Update"},
      {"Filter2", true, "Sikkerhetsoppdatering"},
      {"Filter3", true, "hurtigreparasjon"},
      {"Filter4", true, "Oppdatering for Windows XP"},
      {"Filter5", true, "Update for Windows XP"},
      {"Filter6", false, "Microsoft"},
  };
  EXPECT_EQ(Entries(state), expected);
  EXPECT_FALSE(state.SWFilterOn);
  EXPECT_FALSE(state.SWFilterIncludeOnly);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(SoftwareFilterTest, AFileWrittenByTheFilterWindowReadsBackInDocumentOrder) {
  // Written the way the filter window saves: root FilterConfig, Include first, then Exclude,
  // one FilterString per entry, reserved characters escaped by the writer.
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("FilterConfig");
  pugi::xml_node include = root.append_child("Include");
  // The second text has blanks at both ends as well as reserved characters, so it comes back
  // unchanged only if the reader neither trims nor leaves escapes in place.
  for (const char* s : {"Microsoft", "  Adobe <Reader> & \"Tools\"  "}) {
    include.append_child("FilterString").append_child(pugi::node_pcdata).set_value(s);
  }
  pugi::xml_node exclude = root.append_child("Exclude");
  exclude.append_child("FilterString").append_child(pugi::node_pcdata).set_value("Hotfix");
  ASSERT_TRUE(doc.save_file((program_ / "FilterConfig.xml").c_str(), "  ",
                            pugi::format_default | pugi::format_no_declaration));

  const std::vector<Expected> expected = {
      {"Filter0", false, "Microsoft"},
      {"Filter1", false, "  Adobe <Reader> & \"Tools\"  "},
      {"Filter2", true, "Hotfix"},
  };
  EXPECT_EQ(Entries(Load()), expected);
}

// The cases share one directory, and each overwrites the file of the one before. The text of an
// entry is joined from its nested elements, so t, w and o give "two". Blanks inside an entry
// element count as a pattern, while blanks directly under Include are only layout and are skipped.
TEST_F(SoftwareFilterTest, ReadingRules) {
  struct Case {
    const char* what;
    const char* xml;
    std::vector<Expected> entries;
  } cases[] = {
      {"exclude before include keeps the document's order",
       "<FilterConfig><Exclude><FilterString>Hotfix</FilterString></Exclude>"
       "<Include><FilterString>Microsoft</FilterString></Include>"
       "<Exclude><FilterString>KB</FilterString></Exclude></FilterConfig>",
       {{"Filter0", true, "Hotfix"}, {"Filter1", false, "Microsoft"}, {"Filter2", true, "KB"}}},
      {"an empty root gives no entries and no built-in ones", "<FilterConfig/>", {}},
      {"names are compared with their case",
       "<FilterConfig><include><FilterString>x</FilterString></include>"
       "<EXCLUDE><FilterString>y</FilterString></EXCLUDE></FilterConfig>",
       {}},
      {"the root's and the children's names play no part; other children are ignored",
       "<Other><Note>n</Note><Include><A>one</A><B>t<i>w</i>o</B></Include></Other>",
       {{"Filter0", false, "one"}, {"Filter1", false, "two"}}},
      {"text and CDATA directly under Include are entries, layout blanks are not",
       "<FilterConfig>\n  <Include>\n    <FilterString>a</FilterString>\n    "
       "<![CDATA[b&c]]>\n  </Include>\n</FilterConfig>\n",
       {{"Filter0", false, "a"}, {"Filter1", false, "b&c"}}},
      {"an empty pattern is still an entry",
       "<FilterConfig><Exclude><FilterString/><FilterString>   </FilterString></Exclude>"
       "</FilterConfig>",
       {{"Filter0", true, ""}, {"Filter1", true, "   "}}},
      {"letters outside ASCII",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
       "<FilterConfig><Include><FilterString>Ærlig Øl på Nett</FilterString></Include>"
       "</FilterConfig>",
       {{"Filter0", false, "Ærlig Øl på Nett"}}},
  };
  for (const Case& c : cases) {
    WriteFilterFile(c.xml);
    EXPECT_EQ(Entries(Load()), c.entries) << c.what;
  }
  EXPECT_TRUE(LogLines().empty());
}

// An empty file counts as malformed, unlike a missing one, and must not bring back the built-in
// entries. The switch is set beforehand to show that it is loaded even when the file fails.
TEST_F(SoftwareFilterTest, AMalformedFileGivesNoEntriesAndALogLine) {
  SetSwitch("SoftwareFilter", std::int32_t{1}, reg::kRegDword);
  for (const char* xml : {"<FilterConfig><Include><FilterString>a</Include></FilterConfig>", "",
                          "not xml at all", "<FilterConfig>"}) {
    LogLines().clear();
    WriteFilterFile(xml);
    const SoftwareFilterState state = Load(false);
    EXPECT_EQ(state.SWFilter.count(), 0) << xml;
    EXPECT_TRUE(state.SWFilterOn) << "the switches are read first";
    ASSERT_EQ(LogLines().size(), 1u) << xml;
    EXPECT_NE(LogLines()[0].find("FilterConfig.xml"), std::string::npos);
  }
}

// A directory of that name counts as present but unreadable, so the rule for a missing file
// doesn't apply.
TEST_F(SoftwareFilterTest, AFolderInPlaceOfTheFileIsReportedNotReplacedByTheBuiltIns) {
  std::filesystem::create_directory(program_ / "FilterConfig.xml");
  const SoftwareFilterState state = Load(false);
  EXPECT_EQ(state.SWFilter.count(), 0);
  EXPECT_EQ(LogLines().size(), 1u);
}

// If the file were missed because of its case, the seven built-in entries would come back instead
// of this one.
TEST_F(SoftwareFilterTest, TheFileIsFoundWithoutRegardToCase) {
  WriteFilterFile("<FilterConfig><Include><X>only</X></Include></FilterConfig>",
                  "filterconfig.XML");
  EXPECT_EQ(Entries(Load()), (std::vector<Expected>{{"Filter0", false, "only"}}));
}

// The value is turned into text and compared with "1", so the number 1 and the text "1" both
// switch on, while 2 and "true" do not.
TEST_F(SoftwareFilterTest, SwitchesAreOnForTheTextOneOnly) {
  struct Case {
    registry::RegVariant value;
    std::uint32_t type;
    bool on;
  } cases[] = {
      {std::int32_t{1}, reg::kRegDword, true},   {std::int32_t{0}, reg::kRegDword, false},
      {std::string("1"), reg::kRegSz, true},     {std::string("0"), reg::kRegSz, false},
      {std::string("true"), reg::kRegSz, false}, {std::string(""), reg::kRegSz, false},
      {std::int32_t{2}, reg::kRegDword, false},
  };
  // This has to run before the loop, since the first SetSwitch creates the value.
  EXPECT_FALSE(Load().SWFilterOn) << "a missing value is off";
  for (const Case& c : cases) {
    SetSwitch("SoftwareFilter", c.value, c.type);
    SetSwitch("SoftwareFilterIncludeOnly", c.value, c.type);
    const SoftwareFilterState state = Load();
    EXPECT_EQ(state.SWFilterOn, c.on) << registry::VariantText(c.value);
    EXPECT_EQ(state.SWFilterIncludeOnly, c.on) << registry::VariantText(c.value);
  }
}

TEST(FilterConfigReader, ReportsWhyADocumentIsRefused) {
  std::vector<FilterEntry> entries{{"left over", true}};
  std::string error;
  EXPECT_FALSE(software::ReadFilterConfig("<a><b></a>", &entries, &error));
  // The output is emptied even when the document is refused, so entries from an earlier call can't
  // be taken for its content.
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(error.empty());
  // A comment alone is refused because the document has no root element, whereas an empty root is
  // accepted. The error pointer may be null.
  EXPECT_FALSE(software::ReadFilterConfig("<!-- only a comment -->", &entries, &error));
  EXPECT_TRUE(software::ReadFilterConfig("<r/>", &entries, nullptr));
}

}  // namespace
