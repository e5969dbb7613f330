#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "manager/shell/mURLDetect.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(urldetect, OnlyWebAndMailAddressesAreLinks) {
  const struct {
    const char* text;
    const char* url;  // "" refused
  } cases[] = {
      {"http://example.org/a?b=c", "http://example.org/a?b=c"},
      {"HTTPS://example.org", "HTTPS://example.org"},
      {"www.example.org/x", "http://www.example.org/x"},
      {"mailto:help@example.org", "mailto:help@example.org"},
      {"file:///etc/passwd", ""},
      {"/usr/bin/id", ""},
      {"javascript:x", ""},
      {"ftp://example.org", ""},
      {"http://", ""},
      {"mailto:", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const QUrl url = manager::LinkTarget(c.text);
    EXPECT_EQ(url.isValid() ? url.toString().toStdString() : std::string(),
              QUrl(c.url).toString().toStdString())
        << c.text;
  }
  const QString longLink = "http://example.org/" + QString(1500 - 19, u'a');
  ASSERT_EQ(longLink.size(), 1500);
  EXPECT_EQ(manager::LinkTarget(longLink).toString().size(), 1023);
}

TEST(urldetect, FindLinksMarksTheAddressRunsOfAText) {
  const QString text =
      "See www.example.org/news. Or mail mailto:a@b.no, not file:///etc/passwd "
      "(http://x.org/a) nowww.example.org";
  const auto links = manager::FindLinks(text);
  std::vector<QString> found;
  for (const auto& l : links) found.push_back(text.mid(l.first, l.last - l.first));
  EXPECT_EQ(found,
            (std::vector<QString>{"www.example.org/news", "mailto:a@b.no", "http://x.org/a"}));
  EXPECT_TRUE(manager::FindLinks("no links here").empty());
}

TEST(urldetect, AClickedLinkReachesTheDesktopHandlerOnceAsOneArgument) {
  testsupport::TempDir dir;
  const auto log = dir / "argv.log";
  testsupport::WriteFile(
      dir / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string() +
                            "'; done\necho end >> '" + log.string() + "'\n");
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  const std::string path = dir.path().string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
  testsupport::ScopedEnv env("PATH", path.c_str());

  EXPECT_FALSE(manager::OpenLink("file:///etc/passwd"));
  EXPECT_FALSE(manager::OpenLink("/usr/bin/id"));
  EXPECT_FALSE(manager::OpenLink("javascript:x"));
  ASSERT_TRUE(manager::OpenLink("http://example.org/a;id&x=$(id)"));
  std::string seen;
  for (int i = 0; i < 100 && seen.find("end") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (std::filesystem::exists(log)) seen = testsupport::ReadFile(log);
  }
  EXPECT_EQ(seen, "http://example.org/a;id&x=$(id)\nend\n");
}

}  // namespace
