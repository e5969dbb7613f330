#pragma once
// The printer object the procedures print through: positions in twips from the printable
// area's top-left corner (shifted by ScaleLeft), text drawn with its top at CurrentY, lines,
// pages and the end or abort of a document. The document starts with the first drawing.
// Operations return 0 or the runtime's printer error number; after a failure the document
// is aborted by the caller.

#include <memory>
#include <string>

#include "common/ui/PrintDialog.h"

class QPainter;
class QPrinter;

namespace printer {

constexpr int kErrPrinter = 482;  // "Printer error"

// What a print dialog chose; an empty name means the default printer.
using PrinterChoice = ui::PrintChoice;

class Printer {
 public:
  virtual ~Printer() = default;

  // The x of the printable area's left edge (a negative value moves x 0 to the right).
  virtual void SetScaleLeft(int twips) = 0;
  virtual void SetCurrentX(int twips) = 0;
  virtual void SetCurrentY(int twips) = 0;
  virtual int CurrentX() const = 0;
  virtual int CurrentY() const = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontSize(double points) = 0;
  virtual void SetFontBold(bool bold) = 0;
  virtual void SetFontItalic(bool italic) = 0;

  // Prints text at the current position. Ending the line moves x to 0 and y one line down;
  // staying on it moves x past the text.
  virtual int Print(const std::string& text, bool endLine = true) = 0;
  // The width of text in the current font, in twips.
  virtual int TextWidth(const std::string& text) = 0;
  // A black line from (x1, y) to (x2, y2).
  virtual int Line(int x1, int y1, int x2, int y2) = 0;
  virtual int NewPage() = 0;
  // 1 on the first page of a document, raised by every new page.
  virtual int Page() const = 0;
  // Finishes the document and hands it to the printer.
  virtual int EndDoc() = 0;
  // Throws the unfinished document away; nothing reaches the printer.
  virtual void KillDoc() = 0;
  virtual std::string ErrorText() const = 0;
};

// Over QPrinter: the chosen printer, else the system's default one (none is a failure at the
// first drawing). The test-only setting ZENVOLTA_PRINTER_PDF_DIR writes each document instead
// as a PDF file "<printer>.<n>.pdf" in that folder ("default" for the default printer).
class QtPrinter : public Printer {
 public:
  explicit QtPrinter(PrinterChoice choice = {});
  ~QtPrinter() override;

  void SetScaleLeft(int twips) override { scaleLeft_ = twips; }
  void SetCurrentX(int twips) override {
    x_ = twips;
    pendingAdvance_.clear();
  }
  void SetCurrentY(int twips) override { y_ = twips; }
  int CurrentX() const override;
  int CurrentY() const override { return y_; }
  void SetFontName(const std::string& name) override {
    fontName_ = name;
    fontDirty_ = true;
  }
  void SetFontSize(double points) override {
    fontSize_ = points;
    fontDirty_ = true;
  }
  void SetFontBold(bool bold) override {
    bold_ = bold;
    fontDirty_ = true;
  }
  void SetFontItalic(bool italic) override {
    italic_ = italic;
    fontDirty_ = true;
  }

  int Print(const std::string& text, bool endLine = true) override;
  int TextWidth(const std::string& text) override;
  int Line(int x1, int y1, int x2, int y2) override;
  int NewPage() override;
  int Page() const override { return page_; }
  int EndDoc() override;
  void KillDoc() override;
  std::string ErrorText() const override { return error_; }

  // The PDF file the last document went to (test-only setting), else empty.
  const std::string& PdfPath() const { return pdfPath_; }

 private:
  int Begin();
  void ApplyFont();
  void SettleX();
  int Fail(const std::string& text);

  PrinterChoice choice_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  std::string pdfPath_;
  std::string error_;
  int scaleLeft_ = 0;
  int x_ = 0;
  int y_ = 0;
  int page_ = 1;
  std::string fontName_ = "Arial";
  double fontSize_ = 10;
  bool bold_ = false;
  bool italic_ = false;
  // The painter's font and its metrics follow the settings only when they changed.
  bool fontDirty_ = true;
  double ascent_ = 0;
  double lineHeight_ = 0;
  double scale_ = 1;  // device units per twip
  // A text printed without ending its line moves x past it, but its advance is measured only
  // when x is read or used, in the painter's font, which stays until the next ApplyFont: the
  // unit sheet sets x anew after every caption, and measuring shapes the text a second time.
  std::string pendingAdvance_;
};

// The names of the printers the system knows, the default one first.
std::string DefaultPrinterName();

}  // namespace printer
