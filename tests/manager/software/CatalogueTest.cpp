/*
 * Checks the catalogue of software names gathered from the units, and the matching of a name
 * against a unit's text. A unit holds its software as entries parted by semicolons, each with
 * fields parted by bars and the name first. Filling a list scans the units, applies group and
 * filter and counts the units for each name, or in index mode shows names built earlier. A fill
 * may yield to events, and a newer request made there replaces the running one. The fixture keeps
 * one catalogue, so an index built in a test lasts until its end.
 */
#include <gtest/gtest.h>

#include "manager/software/m_Software.h"
#include "platform/jet/Like.h"

namespace software {
namespace {

using Units = std::vector<UnitSoftware>;

// An empty group becomes no value, while the text is passed as it is, so tests can tell a unit
// with no text from one with an empty text.
UnitSoftware U(std::string key, std::string group, std::optional<std::string> text) {
  return {std::move(key), group.empty() ? std::nullopt : std::optional<std::string>(group),
          std::move(text)};
}

std::vector<std::string> Rows(const ui::MemoryList& list) {
  std::vector<std::string> out;
  for (const ui::ListRow& r : list.rows()) {
    // Gives "name=count", or the bare name for rows without a count, as index mode makes them.
    out.push_back(r.text + (r.subItems.empty() ? "" : "=" + r.subItems[0]));
  }
  return out;
}

// The key is made from the current count and so is new for each entry. The order of the calls
// matters, because the last matching entry decides.
void AddFilter(SoftwareFilterState& f, const std::string& text, bool exclude) {
  auto e = f.SWFilter.Add("Filter" + std::to_string(f.SWFilter.count()));
  e->Software = text;
  e->Exclude = exclude;
}

class swcatalogue : public testing::Test {
 protected:
  swcatalogue() {
    // A reload that does nothing keeps filter_ as the test has set it.
    catalogue_.reloadFilter = [](SoftwareFilterState&) {};
  }
  std::vector<std::string> Fill(const Units& units, const std::string& group = "",
                                bool indexMode = false) {
    ui::MemoryList list;
    EXPECT_EQ(catalogue_.FillDistinctSoftwareList(list, indexMode, group, units, filter_, env_,
                                                  &selected_),
              FillResult::kFilled);
    return Rows(list);
  }
  Catalogue catalogue_;
  SoftwareFilterState filter_;
  CatalogueEnv env_;
  std::string selected_;
};

TEST_F(swcatalogue, CountsEachUnitOnce) {
  const Units units = {
      U("1", "", ";Acme Zip|1.0;Acme Zip|2.0;Viewer"),
      U("2", "", "Acme Zip|3.0; "),
      U("3", "", ";acme zip"),
      U("4", "", std::nullopt),
      U("5", "", ""),
      U("6", "", ";KB123|||||Update;Office|1|c:|Ms|Office|;Tool|1|c:|Ms||"),
      U("7", "", ";Hidden|1|||Parent|;Hidden"),
      U("8", "", ";Five|a|b|c|Parent;Seven|1|2|3|4|5|6;;"),
  };
  // "Acme Zip" stands twice in unit 1 but counts once, and with unit 2 makes 2; "acme zip" is a
  // name of its own. An entry of exactly six fields is left out when the fifth or sixth is filled,
  // as for KB123 and Office. The plain ";Hidden" is left out too, because the first entry of that
  // name in a unit decides. Five and Seven have other field counts and stay.
  EXPECT_EQ(Fill(units), (std::vector<std::string>{"Acme Zip=2", "acme zip=1", "Five=1", "Seven=1",
                                                   "Tool=1", "Viewer=1"}));
  EXPECT_EQ(selected_, "Acme Zip");
  EXPECT_TRUE(Fill({}).empty());
  EXPECT_EQ(selected_, "");
}

TEST_F(swcatalogue, GroupsAndIndexMode) {
  const Units units = {U("1", "G1", ";A;B"), U("2", "G2", ";B;C"), U("3", "", ";B;D")};
  EXPECT_EQ(Fill(units, "G1"), (std::vector<std::string>{"A=1", "B=1"}));
  EXPECT_EQ(Fill(units, "G3"), std::vector<std::string>{});
  EXPECT_EQ(Fill(units), (std::vector<std::string>{"A=1", "B=3", "C=1", "D=1"}));
  EXPECT_TRUE(Fill(units, "", true).empty());  // no index before the first rebuild
  catalogue_.BuildSoftwareIndex(units);
  EXPECT_EQ(catalogue_.Index().names, (std::vector<std::string>{"A", "B", "C", "D"}));
  // Index mode ignores the group: G1 has only A and B, but the names from all units are shown,
  // without counts.
  EXPECT_EQ(Fill(units, "G1", true), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(swcatalogue, FilterTheLastMatchingEntryDecides) {
  struct Case {
    bool includeOnly;
    std::vector<std::pair<std::string, bool>> entries;  // text, exclude
    std::vector<std::string> shown;
  };
  const Units units = {U("1", "", ";Office Suite;Office Update;Viewer;Microsoft Hotfix")};
  // In the first case "Office Update" matches both entries and the later one excludes it, while
  // "Viewer" matches none and stays because includeOnly is off. With includeOnly on, a name
  // without a match is dropped, so no entries means an empty list. An empty text matches every
  // name, and case is ignored.
  const Case cases[] = {
      {false,
       {{"Office", false}, {"Update", true}},
       {"Microsoft Hotfix", "Office Suite", "Viewer"}},
      {true, {}, {}},
      {false, {{"office", false}, {"", true}}, {}},
      {true, {{"OFFICE", false}}, {"Office Suite", "Office Update"}},
      {false, {{"Hotfix", true}}, {"Office Suite", "Office Update", "Viewer"}},
  };
  for (const Case& c : cases) {
    filter_ = {};
    filter_.SWFilterOn = true;
    filter_.SWFilterIncludeOnly = c.includeOnly;
    for (const auto& [text, exclude] : c.entries) AddFilter(filter_, text, exclude);
    std::vector<std::string> shown;
    // Cuts the count off the row, since only the names are compared.
    for (const std::string& row : Fill(units)) shown.push_back(row.substr(0, row.find('=')));
    EXPECT_EQ(shown, c.shown);
  }
  filter_.SWFilterOn = false;
  EXPECT_EQ(Fill(units).size(), 4u);
}

TEST_F(swcatalogue, TheCacheIsReadAsASnapshot) {
  clsSWCache cache;
  for (int i = 1; i <= 3; ++i) {
    auto e = cache.Add(std::to_string(i));
    e->Key = std::to_string(i);
    e->Value = ";P" + std::to_string(i);
    e->gGUID = "G";
  }
  const Units units = SnapshotCache(cache);
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[2].key, "3");
  EXPECT_EQ(units[2].regSoftware.value(), ";P3");
  EXPECT_EQ(Fill(units, "G"), (std::vector<std::string>{"P1=1", "P2=1", "P3=1"}));
}

// A refill asked for in a yield: the first scan stops without touching its list, the list
// shows the last request.
TEST_F(swcatalogue, ACallDuringAYieldSupersedesTheRunningOne) {
  auto clock = std::chrono::steady_clock::time_point{};
  // Each reading moves the clock 60 ms forward, so the scan reaches its yields without real
  // waiting and the test does not depend on the speed of the machine.
  env_.now = [&] { return clock += std::chrono::milliseconds(60); };
  clsSWCache cache;
  for (int i = 0; i < 10; ++i) cache.Add(std::to_string(i))->Value = ";Old" + std::to_string(i);
  Units first = SnapshotCache(cache);
  ui::MemoryList list;
  int yields = 0;
  env_.doEvents = [&] {
    // The inner fill may yield as well; only the first yield asks again, which keeps the calls
    // from nesting without end.
    if (++yields != 1) return;
    // The unit tree is rebuilt meanwhile: the cache is refilled and the window asks again.
    cache = clsSWCache();
    cache.Add("1")->Value = ";New";
    catalogue_.FillDistinctSoftwareList(list, false, "", SnapshotCache(cache), filter_, env_);
  };
  // The outer scan reads from its own snapshot, so replacing the cache during the yield does not
  // disturb it. When it resumes it finds a newer request and returns without writing, and the list
  // keeps the one row of the inner fill.
  EXPECT_EQ(catalogue_.FillDistinctSoftwareList(list, false, "", first, filter_, env_),
            FillResult::kSuperseded);
  EXPECT_EQ(Rows(list), std::vector<std::string>{"New=1"});
  EXPECT_GE(yields, 1);
}

TEST(swmatch, ANameMatchesOnlyItself) {
  // The three Like patterns of the query, tried by the engine's own matcher.
  auto matches = [](const std::string& name, const std::string& text) {
    const std::string e = LikeEscape(name);
    // A name must follow a semicolon and be followed by another semicolon, a bar or the end of the
    // text. That keeps out "Super Acme Zip" and a name standing in a later field. Escaping makes
    // *, #, ? and [ in a name stand for themselves.
    for (const std::string& p : {"*;" + e + ";*", "*;" + e + "|*", "*;" + e}) {
      if (jet::LikePattern(p).Matches(text)) return true;
    }
    return false;
  };
  struct Case {
    std::string name, text;
    bool match;
  };
  const Case cases[] = {
      {"Acme Zip", ";Acme Zip|1.0;Other", true},
      {"Acme Zip", ";Other;Acme Zip", true},
      {"Acme Zip", ";Acme Zip;Other", true},
      {"Acme Zip", ";Other;Super Acme Zip", false},
      {"Acme Zip", ";Tool|1|c:|Acme Zip", false},
      {"Acme*", ";Acme*|1", true},
      {"Acme*", ";Acme Zip|1", false},
      {"C#", ";C#|1", true},
      {"C#", ";C1|1", false},
      {"[x]", ";[x]|1", true},
      {"[x]", ";x|1", false},
      {"O'Brien Tools", ";O'Brien Tools|2", true},
      {"O'Brien Tools", ";O?Brien Tools|2", false},
      {"a?c", ";abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " in " + c.text);
    EXPECT_EQ(matches(c.name, c.text), c.match);
  }
  // The apostrophe is doubled because the name stands inside a quoted SQL text, where a single one
  // would end it.
  EXPECT_EQ(HentDataSql("O'Brien", "{G}"),
            "Select * From Tabell1 Where gGUID='{G}' And (Tabell1.RegSoftware Like '*;O''Brien;*' "
            "Or Tabell1.RegSoftware Like '*;O''Brien|*' Or Tabell1.RegSoftware Like '*;O''Brien')");
}

TEST(swmatch, UnitNumbersOfListKeys) {
  EXPECT_EQ(UnitIdFromKey("40000@dbID"), 40000);
  EXPECT_EQ(UnitIdFromKey("12@dbID"), 12);
  // A key gives a number only with the "@dbID" ending and a usable value before it. Zero, letters
  // and a number too large to hold give no value, so a caller never gets a wrapped or made-up unit
  // number.
  EXPECT_EQ(UnitIdFromKey("0@dbID"), std::nullopt);
  EXPECT_EQ(UnitIdFromKey("12"), std::nullopt);
  EXPECT_EQ(UnitIdFromKey("99999999999@dbID"), std::nullopt);
  EXPECT_EQ(UnitIdFromKey("x@dbID"), std::nullopt);
}

}  // namespace
}  // namespace software
