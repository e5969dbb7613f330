/*
 * Checks late-bound member access and value conversion through com::Dispatch. A small counter
 * object fills one static member table with lambdas, and the tests reach it by name or by
 * identifier, so that a call goes through the table to a lambda that casts back to the counter.
 * Member calls report failure in a returned Error, conversions through an optional long. The later
 * tests convert Values directly, without the counter.
 */
#include <gtest/gtest.h>

#include "platform/com/Dispatch.h"

namespace {

using com::DispArgs;
using com::DispKind;
using com::Value;

class Counter : public com::Dispatch {
 public:
  const com::DispatchTable& Table() const override {
    // Built once and shared by every Counter, so the lambdas must take their state from the
    // Dispatch argument and capture nothing.
    static const com::DispatchTable table = [] {
      com::DispatchTable t;
      t.Add("Count", 0x68030000, DispKind::kGet, [](com::Dispatch& s, DispArgs&, Value* r) {
        *r = Value(static_cast<Counter&>(s).count);
        return com::Error{};
      });
      // Same name and identifier as the getter; only the kind tells the two entries apart.
      t.Add("Count", 0x68030000, DispKind::kLet, [](com::Dispatch& s, DispArgs& a, Value*) {
        if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, "Counter");
        long e = 0;
        // Converted into a local first, so that a failed conversion leaves count as it was.
        const std::int16_t v = a[0].ToInteger(&e);
        if (e) return com::MakeError(e, "Counter");
        static_cast<Counter&>(s).count = v;
        return com::Error{};
      });
      // Writes its by-reference argument back.
      t.Add("Bump", 0x60030001, DispKind::kMethod, [](com::Dispatch& s, DispArgs& a, Value*) {
        auto& c = static_cast<Counter&>(s);
        a.at(0) = Value(static_cast<std::int32_t>(++c.count));
        return com::Error{};
      });
      t.AddEvent("Changed", 1);
      return t;
    }();
    return table;
  }
  std::int16_t count = 0;
};

TEST(DispatchTest, MembersAnswerByNameWithoutCaseAndByIdentifier) {
  Counter c;
  // The setter converts the text itself. An Error tests false when the call succeeded.
  ASSERT_FALSE(c.Let("count", Value("41")));
  DispArgs args{Value()};
  ASSERT_FALSE(c.Invoke(0x60030001, DispKind::kMethod, args));
  EXPECT_EQ(args[0].ToLong(), 42);
  Value v;
  ASSERT_FALSE(c.Invoke(0x68030000, DispKind::kGet, args, &v));
  EXPECT_EQ(v.ToLong(), 42);
  EXPECT_EQ(c.Table().IdOfName("CHANGED"), 1);
  EXPECT_EQ(c.Table().IdOfName("bump"), 0x60030001);
}

TEST(DispatchTest, ErrorsCarryTheRuntimeNumbers) {
  Counter c;
  struct Case {
    Value value;
    long want;
  } cases[] = {{Value(40000), com::kErrOverflow}, {Value("abc"), com::kErrTypeMismatch},
               {Value(2.5), 0}};
  // One counter serves the three cases in turn. The first two fail before the assignment, so the 2
  // below comes from 2.5.
  for (const Case& k : cases) EXPECT_EQ(c.Let("Count", k.value).Number, k.want);
  EXPECT_EQ(c.count, 2);  // half to even
  com::Error e = c.Let("Missing", Value(1));
  EXPECT_EQ(e.Number, com::kErrNoMember);
  EXPECT_EQ(e.Description, "Object doesn't support this property or method");
}

TEST(DispatchTest, ValuesConvertAsTheRuntimeDoes) {
  EXPECT_EQ(Value(true).ToLong(), -1);
  EXPECT_EQ(Value("True").ToBool(), true);
  EXPECT_EQ(Value(12).ToString(), "12");
  EXPECT_EQ(Value(false).ToString(), "False");
  EXPECT_EQ(Value(3.5).ToInteger(), 4);
  long e = 0;
  Value().ToObject();
  Value(static_cast<com::Dispatch*>(nullptr)).ToString(&e);
  EXPECT_EQ(e, com::kErrTypeMismatch);
}

// A long beyond the 32-bit range is kept whole as a Double; reading it as a Long overflows
// instead of giving a cut value.
TEST(DispatchTest, ALongOutsideThirtyTwoBitsIsNotCut) {
  // This is 2^32 + 5: keeping only the low 32 bits would give 5.
  const long big = 0x100000005L;
  EXPECT_EQ(Value(big).type(), Value::Type::kDouble);
  EXPECT_EQ(Value(big).ToDouble(), 4294967301.0);
  long e = 0;
  Value(big).ToLong(&e);
  EXPECT_EQ(e, com::kErrOverflow);
  EXPECT_EQ(Value(-big).type(), Value::Type::kDouble);
  EXPECT_EQ(Value(-2147483648L).type(), Value::Type::kLong);
  EXPECT_EQ(Value(-2147483648L).ToLong(), -2147483648);
  EXPECT_EQ(Value(2147483647L).ToLong(), 2147483647);
}

}  // namespace
