/*
 * Checks the one-line text that holds a report's choices, in both directions. ReadParameters
 * splits it at "|" into up to nine fields, some of which are split further, and WriteParameters
 * builds it again; UnstorableValue names a value whose own characters would break that splitting.
 * Joined and Conditions turn the parsed parts into bracketed text, and Example gives the writing
 * tests a common starting point.
 */
#include "common/reports/Parameters.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

// The sign U+00A4 as its two UTF-8 bytes; it stands between the three parts of a condition.
const std::string kSep = "\xC2\xA4";

// The brackets keep an empty part visible: no parts give "", one empty part gives "[]".
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += "[" + p + "]";
  return out;
}
// Shows the three split parts only; the condition's text member is left out and has to be checked
// by itself.
std::string Conditions(const ReportParameters& p) {
  std::string out;
  for (const Condition& c : p.conditions) out += "[" + c.op + "/" + c.caption + "/" + c.value + "]";
  return out;
}

// Field order: unit types, columns, memory, cpu, os, group, conditions, link, excludeInactive.
// Conditions are divided by "~", so "1709¤1401¤PC" becomes operator 1709, caption 1401 and value
// PC.
TEST(parameters, NineFieldsAsTheQueryWindowsWriteThem) {
  const ReportParameters p =
      ReadParameters("1434;1433|Datamaskinnavn;OS|>=;128|<;500|Windows XP|{G-1}|1709" + kSep +
                     "1401" + kSep + "PC~1714" + kSep + "User" + kSep + "adm|And|1");
  EXPECT_EQ(p.fieldCount, 9);
  EXPECT_EQ(Joined(p.unitTypes), "[1434][1433]");
  EXPECT_EQ(Joined(p.columns), "[Datamaskinnavn][OS]");
  EXPECT_EQ(p.memory->op, ">=");
  EXPECT_EQ(p.memory->value, "128");
  EXPECT_EQ(p.cpu->op, "<");
  EXPECT_EQ(p.cpu->value, "500");
  EXPECT_EQ(*p.os, "Windows XP");
  EXPECT_EQ(*p.group, "{G-1}");
  EXPECT_EQ(Conditions(p), "[1709/1401/PC][1714/User/adm]");
  // Besides its parts, a condition keeps the text it was read from, separators included.
  EXPECT_EQ(p.conditions[0].text, "1709" + kSep + "1401" + kSep + "PC");
  EXPECT_EQ(*p.link, "And");
  EXPECT_EQ(*p.excludeInactive, "1");
}

TEST(parameters, FieldTable) {
  // For memory and cpu "" means the field was not read at all, while "[][]" means it was there
  // with operator and value empty. The two flags ask only whether link and excludeInactive are
  // present, not what they hold. So "|||||||", with eight fields, has an empty link but no
  // excludeInactive.
  struct Case {
    std::string text;
    int fields;
    std::string types, columns, memory, cpu, conditions;
    bool link, check;
  };
  // Empty entries in the lists are dropped (";1434" gives one type), and a third part of a
  // criterion is ignored ("=;5;6" gives "=" and "5"). A condition needs exactly three parts, but
  // they may be empty: two bare separators make one condition shown as "[//]".
  const Case cases[] = {
      // lone ";": no part checks anything; no ";": the operator alone
      {";|;|;|>||", 6, "", "", "[][]", "[>][]", "", false, false},
      {"|||||", 6, "", "", "[][]", "[][]", "", false, false},
      {";1434|x;;y|=;5;6|<||", 6, "[1434]", "[x][y]", "[=][5]", "[<][]", "", false, false},
      // 2- and 4-part conditions are passed over, a 3-part one beside them stays
      {"|||||g|a" + kSep + "b~a" + kSep + "b" + kSep + "c" + kSep + "d~o" + kSep + "c" + kSep + "v",
       7, "", "", "[][]", "[][]", "[o/c/v]", false, false},
      // an empty field 6 still leaves 7 and 8
      {"||||||||0", 9, "", "", "[][]", "[][]", "", true, true},
      // fewer than six fields
      {"1434|a", 2, "[1434]", "[a]", "", "", "", false, false},
      {"", 1, "", "", "", "", "", false, false},
      // more than nine: the extra ones are not read
      {"||||||||1|x|y", 11, "", "", "[][]", "[][]", "", true, true},
      // empty value parts and condition separators at the ends
      {"|||||||", 8, "", "", "[][]", "[][]", "", true, false},
      {"|||||g|~" + kSep + kSep + "~", 7, "", "", "[][]", "[][]", "[//]", false, false},
  };
  for (const Case& c : cases) {
    const ReportParameters p = ReadParameters(c.text);
    EXPECT_EQ(p.fieldCount, c.fields) << c.text;
    EXPECT_EQ(Joined(p.unitTypes), c.types) << c.text;
    EXPECT_EQ(Joined(p.columns), c.columns) << c.text;
    EXPECT_EQ(p.memory ? "[" + p.memory->op + "][" + p.memory->value + "]" : "", c.memory)
        << c.text;
    EXPECT_EQ(p.cpu ? "[" + p.cpu->op + "][" + p.cpu->value + "]" : "", c.cpu) << c.text;
    EXPECT_EQ(Conditions(p), c.conditions) << c.text;
    EXPECT_EQ(p.link.has_value(), c.link) << c.text;
    EXPECT_EQ(p.excludeInactive.has_value(), c.check) << c.text;
  }
}

TEST(parameters, EqualConditionsBothKept) {
  const std::string cond = "1709" + kSep + "1401" + kSep + "PC";
  const ReportParameters p = ReadParameters("||||||" + cond + "~" + cond + "|Or|0");
  ASSERT_EQ(p.conditions.size(), 2u);
  EXPECT_EQ(p.conditions[0].text, p.conditions[1].text);
}

TEST(parameters, SplitKeepsEmptyParts) {
  // An empty text is one empty part, not none, and a separator at the end adds an empty part after
  // it.
  EXPECT_EQ(Joined(SplitText("", "|")), "[]");
  EXPECT_EQ(Joined(SplitText("a||b|", "|")), "[a][][b][]");
  EXPECT_EQ(Joined(SplitText("x" + kSep + "y", kSep)), "[x][y]");
  // A lone byte of the two-byte separator does not split.
  EXPECT_EQ(Joined(SplitText("x\xC2y", kSep)), "[x\xC2y]");
}

// A full set of choices that can be stored, with cpu, os and group present but empty. The
// condition's text is left empty, so the written text has to come from its three parts.
ReportParameters Example() {
  ReportParameters p;
  p.unitTypes = {"1434", "1436"};
  p.columns = {"x274", "x206"};
  p.memory = Criterion{">", "512"};
  p.cpu = Criterion{"", ""};
  p.os = "";
  p.group = "";
  p.conditions = {Condition{"1709", "206", "SP2", ""}};
  p.link = " AND ";
  p.excludeInactive = "1";
  return p;
}

TEST(parameters, WrittenByteForByte) {
  // The empty cpu criterion is written as ";", empty os and group leave nothing between their
  // bars, and the blanks around AND are kept.
  EXPECT_EQ(WriteParameters(Example()),
            "1434;1436|x274;x206|>;512|;|||1709" + kSep + "206" + kSep + "SP2| AND |1");
  // Only the first column, nothing else chosen: eight "|", criteria as lone ";".
  ReportParameters minimal;
  // Criteria that were never set are written like empty ones, so the reader still finds nine
  // fields.
  minimal.columns = {"x274"};
  minimal.link = " AND ";
  minimal.excludeInactive = "0";
  EXPECT_EQ(WriteParameters(minimal), "|x274|;|;|||| AND |0");
  ReportParameters two = Example();
  two.conditions.push_back(Condition{"", "RegSoftware", "a@b", ""});
  two.group = "{6F1C0A52-0000-4000-8000-00000000000A}";
  EXPECT_EQ(WriteParameters(two),
            "1434;1436|x274;x206|>;512|;||{6F1C0A52-0000-4000-8000-00000000000A}|1709" + kSep +
                "206" + kSep + "SP2~" + kSep + "RegSoftware" + kSep + "a@b| AND |1");
}

TEST(parameters, WrittenTextReadsBack) {
  ReportParameters p = Example();
  p.conditions.push_back(Condition{"", "UserValue1", "a@b", ""});
  p.conditions.push_back(Condition{"1710", "200", "", ""});
  p.os = "Windows XP";
  const std::string text = WriteParameters(p);
  // Asked on the same choices that are written, since only values free of separators can be
  // expected to read back.
  EXPECT_FALSE(UnstorableValue(p));
  const ReportParameters q = ReadParameters(text);
  EXPECT_EQ(q.fieldCount, 9);
  EXPECT_EQ(Joined(q.unitTypes), "[1434][1436]");
  EXPECT_EQ(Joined(q.columns), "[x274][x206]");
  EXPECT_EQ(q.memory->op + "/" + q.memory->value, ">/512");
  EXPECT_EQ(q.cpu->op + "/" + q.cpu->value, "/");
  EXPECT_EQ(*q.os, "Windows XP");
  EXPECT_EQ(*q.group, "");
  // The last condition is written with its separator at the end, so its empty value still counts
  // as a third part and the condition is not passed over.
  EXPECT_EQ(Conditions(q), "[1709/206/SP2][/UserValue1/a@b][1710/200/]");
  EXPECT_EQ(*q.link, " AND ");
  EXPECT_EQ(*q.excludeInactive, "1");
  // Read, written and read again: the same text.
  EXPECT_EQ(WriteParameters(q), text);
}

TEST(parameters, SeparatorsInValuesRefused) {
  // One change to a fresh Example and the value that must be named as refused; "" means that
  // nothing is refused.
  struct Case {
    void (*change)(ReportParameters&);
    std::string refused;
  };
  const Case cases[] = {
      {[](ReportParameters& p) { p.conditions[0].value = "x|y"; }, "x|y"},
      {[](ReportParameters& p) { p.conditions[0].value = "x~y"; }, "x~y"},
      {[](ReportParameters& p) {
         // The literal is split because a hexadecimal escape takes in every hex digit that
         // follows: "\xA4b" would be read as one escape.
         p.conditions[0].caption =
             "a\xC2\xA4"
             "b";
       },
       "a\xC2\xA4"
       "b"},
      {[](ReportParameters& p) { p.conditions[0].op = "|"; }, "|"},
      {[](ReportParameters& p) { p.memory->value = "5;12"; }, "5;12"},
      {[](ReportParameters& p) { p.cpu->op = ">|"; }, ">|"},
      {[](ReportParameters& p) { p.os = "XP|2000"; }, "XP|2000"},
      {[](ReportParameters& p) { p.columns.push_back("x1;x2"); }, "x1;x2"},
      // ";" and "~" are plain text outside their own fields
      {[](ReportParameters& p) { p.os = "a;b~c"; }, ""},
      {[](ReportParameters& p) { p.conditions[0].value = "a;b@c"; }, ""},
  };
  for (const Case& c : cases) {
    ReportParameters p = Example();
    c.change(p);
    EXPECT_EQ(UnstorableValue(p).value_or(""), c.refused) << c.refused;
  }
}

}  // namespace
}  // namespace reports
