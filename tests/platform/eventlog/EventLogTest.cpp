/*
 * Drives the event log through a text file that stands in for the system log. Each test that
 * reports events points ZENVOLTA_EVENTLOG_FILE at a file in its own temporary folder, registers a
 * source, reports through the returned handle and then reads the file back. A handle is valid from
 * registering to deregistering, and 0 is never a valid one. The variable is set before
 * registering, so the sink is known whichever call reads it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/eventlog/EventLog.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(EventLogTest, EntriesGoToTheSinkFileWithTypeIdAndText) {
  TempDir dir;
  const std::string sink = (dir / "events.txt").string();
  ScopedEnv env("ZENVOLTA_EVENTLOG_FILE", sink.c_str());
  const evlog::EventSourceHandle h = evlog::RegisterEventSource("LTXIntakvo");
  ASSERT_NE(h, 0);
  EXPECT_TRUE(evlog::ReportEvent(h, evlog::kEventWarning, 0, 1007, {"Running DB Repair"}));
  // The two strings come back joined by one space. They hold a tab, a backslash and a CR LF pair,
  // which would break a record kept on one line if written as they are.
  EXPECT_TRUE(evlog::ReportEvent(h, evlog::kEventError, 0, 1005, {"a\tb\\c", "line\r\nnext"}));
  EXPECT_TRUE(evlog::DeregisterEventSource(h));

  const auto events = evlog::ReadSinkFile(sink);
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].source, "LTXIntakvo");
  EXPECT_EQ(events[0].type, evlog::kEventWarning);
  EXPECT_EQ(events[0].eventId, 1007u);
  EXPECT_EQ(events[0].text, "Running DB Repair");
  // Separators and line ends inside the text survive the one-line form.
  EXPECT_EQ(events[1].text, "a\tb\\c line\r\nnext");
  // Looks at the raw file: the CR of the second entry must be stored in another form, though
  // reading gives it back.
  EXPECT_EQ(testsupport::ReadFile(sink).find("\r"), std::string::npos);
}

TEST(EventLogTest, ClosedOrUnknownHandlesReportNothing) {
  TempDir dir;
  const std::string sink = (dir / "events.txt").string();
  ScopedEnv env("ZENVOLTA_EVENTLOG_FILE", sink.c_str());
  const evlog::EventSourceHandle h = evlog::RegisterEventSource("X");
  EXPECT_TRUE(evlog::DeregisterEventSource(h));
  // The first call used the handle up, so closing it again reports failure.
  EXPECT_FALSE(evlog::DeregisterEventSource(h));
  EXPECT_FALSE(evlog::ReportEvent(h, evlog::kEventSuccess, 0, 1, {"lost"}));
  EXPECT_FALSE(evlog::ReportEvent(0, evlog::kEventSuccess, 0, 1, {"lost"}));
  EXPECT_TRUE(evlog::ReadSinkFile(sink).empty());
}

TEST(EventLogTest, SinkRefusesALink) {
  TempDir dir;
  testsupport::WriteFile(dir / "target.txt", "");
  std::filesystem::create_symlink(dir / "target.txt", dir / "link.txt");
  ScopedEnv env("ZENVOLTA_EVENTLOG_FILE", (dir / "link.txt").c_str());
  const evlog::EventSourceHandle h = evlog::RegisterEventSource("X");
  EXPECT_FALSE(evlog::ReportEvent(h, evlog::kEventSuccess, 0, 1, {"text"}));
  evlog::DeregisterEventSource(h);
  // The report must fail without having written through the link into its target.
  EXPECT_EQ(testsupport::ReadFile(dir / "target.txt"), "");
}

TEST(EventLogTest, SourceKeyLiesUnderTheApplicationLog) {
  EXPECT_EQ(evlog::SourceKeyPath("LTXDiscovery"),
            "SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\LTXDiscovery");
}

}  // namespace
