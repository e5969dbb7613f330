/*
 * Table-driven checks of the WMI text parsers: queries, quoted literals, monikers and object
 * paths. Each parser returns an HResult and fills a struct, whose fields are compared only after
 * success. Backslashes are doubled once for C++ and, inside WQL literals, once more for the query
 * language.
 */
#include <gtest/gtest.h>

#include "platform/wmi/Wql.h"

namespace {

struct QueryCase {
  const char* wql;
  wmi::HResult hr;
  const char* cls;
  const char* prop;
  const char* value;
};

// Keywords match in either case and extra spaces are ignored, while the class name keeps its
// spelling. In the PnP case the query holds two backslashes and the parsed value one. Column
// lists, double quotes, further conditions, trailing text and a backslash before an ordinary
// letter are all refused.
TEST(Wql, QueriesOfTheSubset) {
  const QueryCase cases[] = {
      {"SELECT * FROM Win32_Processor", wmi::kOk, "Win32_Processor", "", ""},
      {"  select  *  from win32_bios  ", wmi::kOk, "win32_bios", "", ""},
      {"SELECT * FROM Win32_PnPEntity WHERE DeviceID = 'PCI\\\\VEN_8086'", wmi::kOk,
       "Win32_PnPEntity", "DeviceID", "PCI\\VEN_8086"},
      {"SELECT * FROM c WHERE p='it\\'s'", wmi::kOk, "c", "p", "it's"},
      {"SELECT * FROM c WHERE p = ''", wmi::kOk, "c", "p", ""},
      {"SELECT Name FROM c", wmi::kInvalidQuery, "", "", ""},
      {"SELECT * FROM", wmi::kInvalidQuery, "", "", ""},
      {"SELECT * FROM c WHERE p = 'x", wmi::kInvalidQuery, "", "", ""},
      {"SELECT * FROM c WHERE p = 'a\\b'", wmi::kInvalidQuery, "", "", ""},
      {"SELECT * FROM c WHERE p = 'a' OR 1=1", wmi::kInvalidQuery, "", "", ""},
      {"SELECT * FROM c WHERE p = \"a\"", wmi::kInvalidQuery, "", "", ""},
      {"SELECT * FROMc", wmi::kInvalidQuery, "", "", ""},
      {"SELECT * FROM c; DROP", wmi::kInvalidQuery, "", "", ""},
  };
  for (const QueryCase& c : cases) {
    wmi::Query q;
    EXPECT_EQ(wmi::ParseQuery(c.wql, &q), c.hr) << c.wql;
    if (c.hr != wmi::kOk) continue;
    EXPECT_EQ(q.className, c.cls) << c.wql;
    EXPECT_EQ(q.whereProperty, c.prop) << c.wql;
    EXPECT_EQ(q.whereValue, c.value) << c.wql;
  }
}

// QuoteLiteral has to undo exactly what ParseQuery does to a literal, so that text with quotes and
// backslashes can be put into a query unchanged.
TEST(Wql, LiteralsRoundTrip) {
  for (const char* text : {"", "plain", "a\\b", "it's", "\\'\\\\'", "ROOT\\HUB\\4&1C\\0"}) {
    wmi::Query q;
    ASSERT_EQ(wmi::ParseQuery("SELECT * FROM c WHERE p = " + wmi::QuoteLiteral(text), &q), wmi::kOk)
        << text;
    EXPECT_EQ(q.whereValue, text);
  }
  EXPECT_EQ(wmi::QuoteLiteral("USB\\ROOT'1"), "'USB\\\\ROOT\\'1'");
}

TEST(Wql, Monikers) {
  struct Case {
    const char* text;
    wmi::HResult hr;
    const char* host;
    const char* ns;
    const char* path;
  };
  // The host and namespace may both be left out, but an opened part must not stay empty: "\\\\h"
  // alone would do, "\\\\h\\" does not. Forward slashes in a namespace become backslashes, and the
  // colon inside the quoted "C:" does not split the path.
  const Case cases[] = {
      {"WinMgmts:", wmi::kOk, "", "", ""},
      {"winmgmts:\\\\pc17", wmi::kOk, "pc17", "", ""},
      {"WinMgmts:\\\\127.0.0.1\\root\\WMI", wmi::kOk, "127.0.0.1", "root\\WMI", ""},
      {"WinMgmts:\\\\127.0.0.1\\root\\default:StdRegProv", wmi::kOk, "127.0.0.1", "root\\default",
       "StdRegProv"},
      {"winmgmts:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2", wmi::kOk, ".", "root\\cimv2",
       ""},
      {"winmgmts:root/cimv2", wmi::kOk, "", "root\\cimv2", ""},
      {"winmgmts:Win32_LogicalDisk.DeviceID=\"C:\"", wmi::kOk, "", "",
       "Win32_LogicalDisk.DeviceID=\"C:\""},
      {"winmgmt:", wmi::kInvalidSyntax, "", "", ""},
      {"winmgmts:\\\\", wmi::kInvalidSyntax, "", "", ""},
      {"winmgmts:\\\\h\\", wmi::kInvalidSyntax, "", "", ""},
      {"winmgmts:{x", wmi::kInvalidSyntax, "", "", ""},
  };
  for (const Case& c : cases) {
    wmi::Moniker m;
    EXPECT_EQ(wmi::ParseMoniker(c.text, &m), c.hr) << c.text;
    if (c.hr != wmi::kOk) continue;
    EXPECT_EQ(m.host, c.host) << c.text;
    EXPECT_EQ(m.nameSpace, c.ns) << c.text;
    EXPECT_EQ(m.objectPath, c.path) << c.text;
  }
}

TEST(Wql, ObjectPaths) {
  wmi::ObjectPath p;
  // The comma separates two keys, and the escaped quote stays part of the second value.
  ASSERT_EQ(wmi::ParsePath("\\\\PC\\root\\cimv2:Win32_Account.Domain=\"PC\",Name=\"an\\\"ne\"", &p),
            wmi::kOk);
  EXPECT_EQ(p.server, "PC");
  EXPECT_EQ(p.nameSpace, "root\\cimv2");
  EXPECT_EQ(p.className, "Win32_Account");
  ASSERT_EQ(p.keys.size(), 2u);
  EXPECT_EQ(p.keys[1].first, "Name");
  EXPECT_EQ(p.keys[1].second, "an\"ne");

  ASSERT_EQ(wmi::ParsePath("Win32_Process.Handle=42", &p), wmi::kOk);
  EXPECT_EQ(p.keys[0].second, "42");
  ASSERT_EQ(wmi::ParsePath("Win32_Service=\"x\"", &p), wmi::kOk);
  // A value without a key name is accepted and stored under an empty name.
  EXPECT_EQ(p.keys[0].first, "");
  ASSERT_EQ(wmi::ParsePath("Win32_WMISetting=@", &p), wmi::kOk);
  EXPECT_TRUE(p.singleton);
  ASSERT_EQ(wmi::ParsePath("StdRegProv", &p), wmi::kOk);
  // The same p is parsed into repeatedly, so this also shows that keys of earlier paths do not
  // linger.
  EXPECT_TRUE(p.keys.empty());
  for (const char* bad : {"", "\\\\PC", "\\\\PC\\root:", "C.K=", "C.K=\"x", "C.=1", "C x"}) {
    EXPECT_EQ(wmi::ParsePath(bad, &p), wmi::kInvalidSyntax) << bad;
  }
}

}  // namespace
