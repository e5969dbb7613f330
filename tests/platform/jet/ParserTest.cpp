// The criteria and SQL parser, Like patterns and the date texts of literals.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/jet/Like.h"
#include "platform/jet/Parser.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Value.h"

namespace {

// Checks the text side of the database layer without opening a database: Like patterns,
// comparisons without regard to case, the parser for statements and criteria, and date texts. Most
// tests walk a table of inputs with their expected results, and print the input when one fails.
// The parser tests look both at the error number, which tells the clause that failed, and at the
// tree that comes out. Very long inputs check that the parser limits its depth.
struct LikeCase {
  const char* text;
  const char* pattern;
  bool matches;
};

TEST(LikeTest, PatternsMatchWithoutRegardToCase) {
  // A # takes exactly one digit, so "SRV-##" takes "srv-01" but not "srv-0a". Brackets make a star
  // literal, and a bracket that is never closed stands for itself, so "[pc*" matches "[pc". The
  // long rows of a's would take a simple backtracking matcher through a vast number of splits,
  // above all the one without a final b. Case folds letter by letter: ß is never equal to SS.
  const LikeCase cases[] = {
      {"bø", "*Ø*", true},
      {"BØ", "*ø*", true},
      {"Æble", "æ*", true},
      {"Œuvre", "œ*", true},
      {"Šiška", "š*", true},
      {"ÿes", "Ÿ?S", true},
      {"srv-01", "SRV-##", true},
      {"srv-0a", "SRV-##", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"", "*", true},
      {"", "?", false},
      {"abc", "[a-c]bc", true},
      {"dbc", "[!a-c]bc", true},
      {"abc", "[!a-c]bc", false},
      {"a*c", "a[*]c", true},
      {"abc", "a[*]c", false},
      {"[pc", "[pc*", true},
      {";Office|11", "*;office|*", true},
      {"x;Office", "*;Office", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*b", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*b", false},
      {"ß", "SS", false},
      {"straße", "STRASSE", false},
      {"STRAßE", "straße", true},
  };
  for (const LikeCase& c : cases) {
    EXPECT_EQ(jet::LikePattern(c.pattern).Matches(c.text), c.matches)
        << c.text << " Like " << c.pattern;
  }
}

TEST(LikeTest, NamesAndTextsCompareWithoutRegardToCase) {
  EXPECT_TRUE(jet::SameName("Tabell1", "TABELL1"));
  EXPECT_TRUE(jet::SameName("RegSoftWare", "RegSoftware"));
  EXPECT_TRUE(jet::SameName("Bærbare", "BÆRBARE"));
  // Only case is ignored; a space still makes another name.
  EXPECT_FALSE(jet::SameName("IPAdr", "IP Adr"));
  EXPECT_LT(jet::CompareText("abc", "ABD"), 0);
  // Letters outside ASCII sort after z, so this is the order of the character codes and not that
  // of a Danish or Norwegian alphabet.
  EXPECT_GT(jet::CompareText("Ærlig", "zebra"), 0);
  EXPECT_EQ(jet::CompareText("", ""), 0);
  EXPECT_LT(jet::CompareText("", "a"), 0);
  EXPECT_EQ(jet::UpperText("bø æble"), "BØ ÆBLE");
  // The signs [ ` { are the direct neighbours of Z, a and z in ASCII, so a letter range one too
  // wide would change them.
  EXPECT_EQ(jet::UpperText("az AZ 09 [`{~"), "AZ AZ 09 [`{~");  // ASCII alone: letters only
}

struct ParseCase {
  const char* text;
  int number;  // 0: parses
};

TEST(ParserTest, StatementsParseOrGiveTheEngineErrors) {
  // The number follows the clause being read when the parser gave up. A bracket that is never
  // closed is the exception: it makes the whole statement invalid even inside WHERE. An INSERT
  // that names its columns must get as many values or selected fields, and a star cannot be
  // counted, so it is refused there. One trailing semicolon is fine, but a second statement after
  // it is not.
  const ParseCase cases[] = {
      {"SELECT * FROM Tabell1", 0},
      {"select * from tabell1;", 0},
      {"SELECT * FROM Messages Order by Date", 0},
      {"SELECT * FROM ImportRules Order by ImportRules.Order", 0},
      {"SELECT * FROM Messages Where uGUID = '{0A1B2C3D-0000-0000-0000-000000000000}'", 0},
      {"SELECT * FROM Messages Where level='Warning' Order by cvdate(Date) DESC", 0},
      {"Select * From Tabell1 Where gGUID='g' And (Tabell1.RegSoftware Like '*;x;*' Or "
       "Tabell1.RegSoftware Like '*;x|*')",
       0},
      {"Select * From Tabell1 Where Right(Tabell1.RegSoftware,3) Like 'abc'", 0},
      {"SELECT * FROM Tabell1 Where (UnitType = 'PC' Or UnitType = '') And (CPUSpeed > 1000 AND "
       "OS Like '*XP*') And ActiveState <> 0 And MemoryTotal >= 512",
       0},
      {"SELECT [Datamaskinnavn], Tabell1.MAC FROM [Tabell1] WHERE [ID] = 4", 0},
      {"SELECT Tabell1.* FROM Tabell1", 0},
      {"UPDATE Tabell1 SET ActiveState = 1, UpdateStat = 'NEW' WHERE ActiveState Is Null", 0},
      {"DELETE FROM Messages WHERE uGUID = 'x'", 0},
      {"DELETE * FROM Messages", 0},
      {"INSERT INTO CustomDef (ID, [Value]) VALUES (0, 'Custom Value 0')", 0},
      {"SELECT * FROM Tabell1 WHERE MAC = 'x' Order", jet::kSyntaxInOrderBy},
      {"SELECT * FROM", jet::kSyntaxInFrom},
      {"SELECT * FROM Tabell1 WHERE (MAC = 'x'", jet::kSyntaxInWhere},
      {"SELECT * FROM Tabell1 WHERE MAC = #13/45/2009#", jet::kSyntaxInWhere},
      {"SELECT * FROM Tabell1 WHERE MAC Like", jet::kSyntaxInWhere},
      {"SELECT * FROM Tabell1 WHERE MAC = [x", jet::kInvalidSqlStatement},
      {"UPDATE Tabell1 MAC = 1", jet::kSyntaxInUpdate},
      {"INSERT INTO T (a, b) VALUES (1)", jet::kSyntaxInInsert},
      {"INSERT INTO [TempTable] ([MAC], [ID]) SELECT [MAC], [ID] FROM [Tabell1]", 0},
      {"INSERT INTO T SELECT a FROM S WHERE a > 1 ORDER BY a DESC", 0},
      {"INSERT INTO T (a, b) SELECT a FROM S", jet::kSyntaxInInsert},
      {"INSERT INTO T (a) SELECT * FROM S", jet::kSyntaxInInsert},
      {"INSERT INTO T (a) SELECT a FROM", jet::kSyntaxInFrom},
      {"INSERT INTO T (a) SELECT a FROM S WHERE", jet::kSyntaxInWhere},
      {"INSERT INTO T (a) SELECT a FROM S; DELETE FROM S", jet::kSyntaxInFrom},
      {"DROP TABLE Tabell1", jet::kInvalidSqlStatement},
      {"", jet::kInvalidSqlStatement},
      {"SELECT * FROM Tabell1; DELETE FROM Tabell1", jet::kSyntaxInFrom},
  };
  for (const ParseCase& c : cases) {
    // A new statement for each case keeps the parts of one parse from showing up in the next.
    jet::sql::Statement st;
    EXPECT_EQ(jet::sql::ParseStatement(c.text, &st).Number(), c.number) << c.text;
  }
}

TEST(ParserTest, LiteralsKeepTheirValues) {
  jet::sql::ExprPtr e;
  ASSERT_TRUE(jet::sql::ParseCriteria("[MAC] = 'O''Brien'", &e).ok());
  // Asserted, because the lines below index args: the field is args[0] and the literal args[1].
  ASSERT_EQ(e->kind, jet::sql::ExprKind::kBinary);
  EXPECT_EQ(e->args[0]->name, "MAC");
  // A doubled quote inside a literal stands for one, with single and double quotes alike.
  EXPECT_EQ(e->args[1]->literal, jet::Value::Text("O'Brien"));
  ASSERT_TRUE(jet::sql::ParseCriteria("Name = \"say \"\"hi\"\"\"", &e).ok());
  EXPECT_EQ(e->args[1]->literal, jet::Value::Text("say \"hi\""));
  ASSERT_TRUE(jet::sql::ParseCriteria("D = #12/31/2008 2:22:10 PM#", &e).ok());
  // The slashed date reads month first, and 2 PM becomes hour 14.
  EXPECT_EQ(e->args[1]->literal, jet::Value::FromDate(jet::MakeDate(2008, 12, 31, 14, 22, 10)));
  // 3000000000 is beyond a signed 32-bit integer, whose limit is 2147483647, yet it must parse, as
  // must a fraction and a negative number.
  ASSERT_TRUE(jet::sql::ParseCriteria("n = 3000000000 Or n = 2.5 Or n = -7", &e).ok());
  // Deep nesting is refused, not followed down the stack.
  std::string deep(5000, '(');
  EXPECT_FALSE(jet::sql::ParseCriteria(deep + "1", &e).ok());
  EXPECT_FALSE(jet::sql::ParseCriteria(std::string(5000, '-').append("1"), &e).ok());
  std::string nots;
  for (int i = 0; i < 5000; ++i) nots += "Not ";
  // With a modest count this text would be a valid criterion, so it is the depth of 5000 that gets
  // it refused.
  EXPECT_FALSE(jet::sql::ParseCriteria(nots + "x", &e).ok());
  // A long chain is as deep as it is long: a few hundred terms are taken, thousands are
  // refused in criteria, in a statement's conditions and in its sort.
  const auto chain = [](int n, const char* term, const char* op) {
    std::string s = term;
    // The first term is already in s, so the loop adds n - 1 more: chain(3, "1", " + ") gives "1 +
    // 1 + 1".
    for (int i = 1; i < n; ++i) s.append(op).append(term);
    return s;
  };
  EXPECT_TRUE(jet::sql::ParseCriteria(chain(500, "ID = 1", " Or "), &e).ok());
  EXPECT_FALSE(jet::sql::ParseCriteria(chain(5000, "ID = 1", " Or "), &e).ok());
  EXPECT_FALSE(jet::sql::ParseCriteria("ID = " + chain(5000, "1", " + "), &e).ok());
  jet::sql::Statement st;
  EXPECT_TRUE(jet::sql::ParseStatement(
                  "SELECT * FROM Tabell1 WHERE " + chain(500, "ID = 1", " AND "), &st)
                  .ok());
  EXPECT_FALSE(jet::sql::ParseStatement(
                   "SELECT * FROM Tabell1 WHERE " + chain(5000, "ID = 1", " AND "), &st)
                   .ok());
  EXPECT_FALSE(
      jet::sql::ParseStatement("SELECT * FROM Tabell1 ORDER BY " + chain(5000, "ID", " & "), &st)
          .ok());
  // A row of plus signs changes nothing and is not followed down the stack.
  ASSERT_TRUE(jet::sql::ParseCriteria("n = " + std::string(100000, '+') + "7", &e).ok());
  // The literal is the direct right side of the comparison, so the plus signs left no nodes of
  // their own in the tree.
  EXPECT_EQ(e->args[1]->literal, jet::Value::Long(7));
}

struct DateCase {
  const char* text;
  int y, m, d, h, mi, s;
};

TEST(DateTest, DateTextsOfLiteralsAndStorage) {
  // Slashes mean month first, dots day first and dashes year first. A time left out is midnight,
  // 12 AM is hour 0, and the year 08 is read as 2008. The last case lies before day 0 and so has a
  // negative serial.
  const DateCase cases[] = {
      {"12/31/2008", 2008, 12, 31, 0, 0, 0},
      {"1/5/2009 14:22", 2009, 1, 5, 14, 22, 0},
      {"2008-12-31 23:59:59", 2008, 12, 31, 23, 59, 59},
      {"31.12.2008", 2008, 12, 31, 0, 0, 0},
      {"12/31/08", 2008, 12, 31, 0, 0, 0},
      {"2/29/2008 12:00:00 AM", 2008, 2, 29, 0, 0, 0},
      {"1/1/1899", 1899, 1, 1, 0, 0, 0},
  };
  for (const DateCase& c : cases) {
    jet::Date d;
    ASSERT_TRUE(jet::ParseDateText(c.text, &d)) << c.text;
    int y, m, day, h, mi, s;
    jet::SplitDate(d, &y, &m, &day, &h, &mi, &s);
    EXPECT_EQ((std::vector<int>{y, m, day, h, mi, s}),
              (std::vector<int>{c.y, c.m, c.d, c.h, c.mi, c.s}))
        << c.text;
    jet::Date back;
    // Going to the stored form and back must give the same date exactly, also for the negative
    // serial.
    ASSERT_TRUE(jet::DateFromStorage(jet::DateToStorage(d), &back));
    EXPECT_EQ(back, d);
  }
  // Slashes never fall back to day first, so month 13 is an error rather than the 13th. A day its
  // month lacks, hour 25 and a missing year are refused too.
  for (const char* bad : {"2/30/2008", "13/1/2008", "abc", "", "1/1/2008 25:00", "12/31"}) {
    jet::Date d;
    EXPECT_FALSE(jet::ParseDateText(bad, &d)) << bad;
  }
  EXPECT_EQ(jet::MakeDate(1899, 12, 30).serial, 0);
  // A serial counts days from the day 0 checked above, with the time of day as its fraction.
  EXPECT_EQ(jet::MakeDate(2008, 12, 31).serial, 39813);
  EXPECT_EQ(jet::Value::FromDate(jet::MakeDate(2008, 12, 31, 14, 5, 0)).ToText(),
            "12/31/2008 2:05:00 PM");
  // A serial no date can hold reads as day 0 instead of overflowing the conversion.
  const std::string zero = jet::Value::FromDate(jet::Date{0}).ToText();
  // 2958466 and -657435 lie one day outside the range of the platform's date type, at its upper
  // and lower end, so they test the limits themselves. Converting the huge values, NaN or infinity
  // to an integer would be undefined in C++.
  for (double serial : {3.88174e130, -1e300, 2958466.0, -657435.0, std::nan(""), HUGE_VAL})
    EXPECT_EQ(jet::Value::FromDate(jet::Date{serial}).ToText(), zero) << serial;
}

}  // namespace
