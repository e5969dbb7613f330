// A 200 KB note read into a QTextDocument and written back as RTF, beside the same content
// through QTextDocument's own setHtml/toHtml in the same run; and the status pane of a unit
// with that note and 20 of 100 000 messages.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <filesystem>
#include <memory>

#include "bench/support/JetChecks.h"
#include "common/ui/RichText.h"
#include "manager/forms/frmHardware.h"
#include "platform/jet/Workspace.h"
#include "resources/schema/SchemaFile.h"

namespace {

namespace fs = std::filesystem;

// About 200 KB of RTF: paragraphs of mixed runs, Norwegian letters and a euro sign.
const std::string& Note() {
  // Built on the first call and shared by both note benchmarks and the pane's fixture, so they all
  // work on the same content.
  static const std::string note = [] {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({"Arial"});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 0, 0));
    std::string rtf;
    // The size is measured only at every 200th paragraph, since writing the whole document out
    // after each one would make the build quadratic. The loop can therefore end only after
    // paragraph 0, 200, 400 and so on, and the note may pass 200 KB by up to 200 paragraphs.
    for (int i = 0; rtf.size() < 200 * 1024; ++i) {
      c.insertText(QString::fromUtf8("Skjerm byttet p\xC3\xA5 rom %1, ").arg(i), plain);
      c.insertText("garanti", bold);
      c.insertText(QString::fromUtf8(" \xE2\x82\xAC 40 "), red);
      c.insertText("til 2027.", plain);
      c.insertBlock();
      if (i % 200 == 0) rtf = ui::GetRtf(doc);
    }
    return ui::GetRtf(doc);
  }();
  return note;
}

void BM_NoteRtfInOut(benchmark::State& state) {
  const std::string& note = Note();
  for (auto _ : state) {
    QTextDocument doc;
    ui::SetRtf(doc, note);
    benchmark::DoNotOptimize(ui::GetRtf(doc));
  }
  // Counts the RTF read, once per iteration, although each iteration also writes a note back.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(note.size()));
}
BENCHMARK(BM_NoteRtfInOut)->Unit(benchmark::kMillisecond);

void BM_NoteHtmlInOut(benchmark::State& state) {
  QTextDocument source;
  // The HTML comes from the same note and is made before the loop, so the RTF reading here is not
  // timed.
  ui::SetRtf(source, Note());
  const QString html = source.toHtml();
  for (auto _ : state) {
    QTextDocument doc;
    doc.setHtml(html);
    benchmark::DoNotOptimize(doc.toHtml());
  }
}
BENCHMARK(BM_NoteHtmlInOut)->Unit(benchmark::kMillisecond);

// Owns a database file in a directory of its own. The destructor closes the database before it
// deletes the directory, and takes the error_code overload so that a failed removal does not
// throw.
struct PaneFixture {
  fs::path dir = fs::temp_directory_path() / ("lt-bench-rtf-" + std::to_string(getpid()));
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;

  PaneFixture() {
    fs::create_directories(dir);
    const std::string path = (dir / "Lumitax.mdb").string();
    schema::Schema s;
    std::string error;
    schema::LoadSchema(std::string(LT_SOURCE_DIR).append("/resources/schema/Lumitax.schema"), &s,
                       &error);
    benchjet::Must(schema::WriteDatabase(s, path, {}));
    benchjet::Must(ws.OpenDatabase(path, &db));
    // One transaction spans all the inserts below and is committed at the end of the constructor.
    jet::Transaction tx(*db);
    benchjet::Must(db->Execute("INSERT INTO Tabell1 (uGUID, Datamaskinnavn) VALUES ('{U}', 'PC')"));
    std::unique_ptr<jet::Recordset> rs;
    benchjet::Must(db->OpenRecordset("SELECT * FROM Messages", &rs));
    for (int i = 0; i < 100000; ++i) {
      benchjet::Must(rs->AddNew());
      benchjet::Must(rs->SetValue("Date", jet::Value::Text("2026-01-01 10:00:" + std::to_string(i % 60))));
      benchjet::Must(rs->SetValue("Level", jet::Value::Text("Info")));
      benchjet::Must(rs->SetValue("Header", jet::Value::Text("message " + std::to_string(i))));
      // Rows 0, 5000, ... 95000 belong to the unit, which gives the 20 of 100 000. As 5000 % 60 is
      // 20, their seconds run 0, 20, 40, 0, ..., so several of them share a date.
      benchjet::Must(rs->SetValue("uGUID", jet::Value::Text(i % 5000 == 0 ? "{U}" : "{other}")));
      benchjet::Must(rs->Update());
    }
    rs.reset();
    benchjet::Must(db->OpenRecordset("SELECT * FROM CustomVal", &rs));
    benchjet::Must(rs->AddNew());
    benchjet::Must(rs->SetValue("uGUID", jet::Value::Text("{U}")));
    benchjet::Must(rs->SetValue("CustomInfo", jet::Value::Text(Note())));
    benchjet::Must(rs->Update());
    rs.reset();
    benchjet::Must(tx.Commit());
  }
  ~PaneFixture() {
    db.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_StatusPane(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the number of
  // iterations; the 100 000 rows are then inserted once. It also lets the lambda below use the
  // fixture without a capture.
  static PaneFixture fixture;
  manager::HardwareServices services;
  services.database = [] { return fixture.db.get(); };
  // Both factories set the error number and return null, so no SNMP or WMI browser is made during
  // the benchmark.
  services.createSnmp = [](long* e) {
    *e = 429;
    return std::unique_ptr<com::SNMPBrowser>();
  };
  services.createWmi = [](long* e) {
    *e = 429;
    return std::unique_ptr<com::WMIBrowser>();
  };
  services.install = [](std::string_view) {};
  manager::frmHardware form(services);
  form.Shown().tag = "1";
  for (auto _ : state) {
    // One iteration is the pair of clicks, so the reported time covers both. The message count
    // after the loop is what the click with 0 leaves in the list.
    form.zvButton2_Click(2);
    form.zvButton2_Click(0);
  }
  state.counters["messages"] = form.ListView1->topLevelItemCount();
}
BENCHMARK(BM_StatusPane)->Unit(benchmark::kMillisecond);

}  // namespace
