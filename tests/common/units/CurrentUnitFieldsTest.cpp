/*
 * Fills a dat::UnitRecord, runs units::ClearUnitRecord on it and expects empty texts and zero
 * numbers, with SNMPCommunity left as it was.
 */
#include "common/units/CurrentUnitFields.h"

#include <gtest/gtest.h>

namespace {

TEST(ClearUnitRecord, EmptiesEveryMemberButTheCommunity) {
  dat::UnitRecord r;
  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    // An index without a Variant member gives a null pointer and is skipped.
    if (dat::Variant* v = dat::UnitVariantMember(r, i)) *v = dat::Variant::Long(i);
  }
  r.SNMPCommunity = dat::Variant("private");
  // Null must turn into an empty text too.
  r.MonitorEDID = dat::Variant::Null();
  r.SystemStatus = 3;
  r.SNMPClient = 2;

  units::ClearUnitRecord(r);

  for (int i = 0; i < dat::kUnitMemberCount; ++i) {
    const dat::Variant* v = dat::UnitVariantMember(r, i);
    if (v == nullptr || v == &r.SNMPCommunity) continue;
    EXPECT_TRUE(v->IsText()) << dat::UnitMemberName(i);
    EXPECT_EQ(v->text(), "") << dat::UnitMemberName(i);
  }
  EXPECT_EQ(r.SNMPCommunity.text(), "private");
  EXPECT_EQ(r.SystemStatus, 0);
  EXPECT_EQ(r.SNMPClient, 0);
}

}  // namespace
