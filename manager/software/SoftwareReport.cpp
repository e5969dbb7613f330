/*
 * Prints the installed-software report at fixed positions and builds the heading lines of its
 * exports. PrintSoftwareReport sets the fonts on the printer directly but sends text and bars
 * through Steps, which keeps the first error and turns each later Text or Bar into nothing. That
 * is why the calls follow each other without a test. SoftwareReportPrintout holds the chosen
 * program and its units until Utskrift is called.
 */
#include "manager/software/SoftwareReport.h"

#include "common/printer/UnitSheet.h"
#include "common/strings/StringTables.h"

namespace software {

namespace {

constexpr int kRight = 9000;
constexpr int kValueX = 3500;
constexpr int kLastRowStart = 14800;

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// Stops at the first failing step.
struct Steps {
  printer::Printer& p;
  int rc = 0;
  void Text(int x, int y, const std::string& text) {
    if (rc != 0) return;
    p.SetCurrentX(x);
    p.SetCurrentY(y);
    rc = p.Print(text);
  }
  void Bar(int y, int lines) {
    // A thick bar is drawn as single lines one unit apart, from y downwards.
    for (int i = 0; i < lines && rc == 0; ++i) rc = p.Line(0, y + i, kRight, y + i);
  }
};

}  // namespace

int PrintSoftwareReport(printer::Printer& p, const std::string& program, const std::string& count,
                        const std::vector<ReportUnit>& units, print::Version version) {
  Steps s{p};
  // Moves the origin, so that x 0 stands 800 units in from the left edge.
  p.SetScaleLeft(-800);
  s.Bar(1300, 26);
  p.SetFontName("Arial");
  p.SetFontSize(18);
  p.SetFontBold(true);
  s.Text(3000, 800, Res(1302));
  p.SetFontBold(false);
  p.SetFontSize(10);
  // The footer is printed before the rows, which works because every text is placed by
  // coordinates.
  s.Bar(15500, 11);
  p.SetFontItalic(true);
  s.Text(0, 15700, printer::SheetFooter(Res(401), version.major, version.minor));
  p.SetFontItalic(false);
  p.SetFontSize(12);
  s.Text(0, 1900, Res(500));
  s.Text(kValueX, 1900, program);
  s.Text(0, 2200, Res(1303));
  s.Text(kValueX, 2200, count);
  s.Text(0, 3200, Res(200));
  s.Text(kValueX, 3200, "Bruker");
  s.Bar(3500, 26);
  p.SetFontSize(10);
  int y = 3500;
  for (const ReportUnit& unit : units) {
    if (s.rc != 0) break;
    // Tested before the step of 300: the last row of the first page starts from 14600 and stands
    // at 14900, the last of a further page at 15000, both above the footer bar at 15500.
    if (y > kLastRowStart) {
      s.rc = print::PrintPageHeader(p, "", version);
      y = 1200;
    }
    y += 300;
    s.Text(0, y, unit.name);
    s.Text(kValueX, y, unit.user);
  }
  return s.rc;
}

int SoftwareReportPrintout::Utskrift(printer::Printer& p) {
  if (!chosen_) {
    prompt_.MsgBox(noProgram_, ui::kVbInformation, boxTitle_);
    // Nothing chosen is not a printer error, so the result is 0.
    return 0;
  }
  return PrintSoftwareReport(p, program_, count_, units_);
}

std::vector<std::string> ProgramListTitle() {
  return {Res(1415)};
}

std::vector<std::string> UnitListTitle(const std::string& program, const std::string& count) {
  return {Res(1415), program, Res(1300) + ": " + count};
}

}  // namespace software
