#pragma once
// A fixture database opened into the manager's state, with the unit tree and lists that the
// unit commands change held in memory.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/strings/StringTables.h"
#include "common/text/Locale.h"
#include "common/text/VbDate.h"
#include "common/units/UnitViews.h"
#include "tests/manager/software/SoftwareDb.h"

namespace unitstest {

// The day the date tests take as today.
inline text::VbDate Today() {
  text::VbDate d = 0;
  EXPECT_TRUE(text::ParseDate("12/17/2026", text::LocaleFromCode("us"), &d));
  return d;
}
// A date so many days before Today, in the short form of a language ("us" or "no"), with a
// time part when given.
inline std::string DaysBack(int days, const char* code = "us", const char* time = "") {
  return text::FormatDate(Today() - days, text::DateForm::kShortDate, text::LocaleFromCode(code)) +
         time;
}

class MemoryViews : public units::UnitViews {
 public:
  bool IsFormLoaded(std::string_view name) const override {
    return loaded.count(std::string(name)) != 0;
  }
  std::string HostedFormName() const override { return {}; }
  bool SplitUnits() const override { return true; }
  ui::KeyedTree* Tree(units::UnitTreeId id) override {
    return id == units::UnitTreeId::kUnits ? &tree : nullptr;
  }
  ui::KeyedList* List(units::UnitListId id) override { return &lists[id]; }

  std::set<std::string> loaded;
  ui::MemoryTree tree;
  std::map<units::UnitListId, ui::MemoryList> lists;
};

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { strings::SetLanguageOverride(strings::Language::kEnglish); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // A unit with the fields given; ID, name and type first.
  void AddUnit(long id, const std::string& name, const jet::Value& type, dbtest::Row more = {}) {
    more["ID"] = jet::Value::Long(static_cast<std::int32_t>(id));
    more["Datamaskinnavn"] = jet::Value::Text(name);
    more["UnitType"] = type;
    if (!more.count("ActiveState")) more["ActiveState"] = jet::Value::Long(1);
    db_.Add("Tabell1", {more});
  }
  static std::string Key(long id) { return std::to_string(id) + "@dbID"; }

  swtest::SoftwareDb db_;
};

}  // namespace unitstest
