#pragma once
// The installed-software report: the chosen program, its count and the units that have it,
// 38 rows on the first page and 46 on each further one, and the titles of its list exports.

#include <string>
#include <vector>

#include "common/printer/Printer.h"
#include "common/ui/Prompt.h"
#include "manager/print/PrintModule.h"

namespace software {

struct ReportUnit {
  std::string name;
  std::string user;
};

// Prints the whole document; 0, or the first failing printer step's number (the caller
// throws the document away).
int PrintSoftwareReport(printer::Printer& p, const std::string& program, const std::string& count,
                        const std::vector<ReportUnit>& units,
                        print::Version version = print::ManagerVersion());

// The window's Utskrift: the program whose units are listed. With none chosen (empty
// program, or Clear) it shows noProgram and prints nothing.
class SoftwareReportPrintout : public print::Printable {
 public:
  explicit SoftwareReportPrintout(ui::Prompt& prompt,
                                  std::string noProgram = "Velg et program først.",
                                  std::string boxTitle = "")
      : prompt_(prompt), noProgram_(std::move(noProgram)), boxTitle_(std::move(boxTitle)) {}
  void Set(std::string program, std::string count, std::vector<ReportUnit> units) {
    program_ = std::move(program);
    count_ = std::move(count);
    units_ = std::move(units);
    chosen_ = true;
  }
  void Clear() {
    Set({}, {}, {});
    chosen_ = false;
  }
  int Utskrift(printer::Printer& p) override;
  void SetPrinting(bool) override {}

 private:
  ui::Prompt& prompt_;
  std::string noProgram_, boxTitle_;
  bool chosen_ = false;
  std::string program_, count_;
  std::vector<ReportUnit> units_;
};

// The heading lines of the exports: the window's caption, and for the unit list the program
// and "Count: n" under it.
std::vector<std::string> ProgramListTitle();
std::vector<std::string> UnitListTitle(const std::string& program, const std::string& count);

}  // namespace software
