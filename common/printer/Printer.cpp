/*
 * Draws text and lines on A4 pages through a QPainter, to a printer or, when the environment names
 * a folder, to a PDF file there. Positions are kept in twips from the top left, and scale_ turns
 * them into device dots. The first call that draws, measures or turns a page opens the document;
 * EndDoc finishes it and KillDoc discards it, and both reset position and page for the next one.
 */
#include "common/printer/Printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdlib>
#include <filesystem>

namespace printer {

namespace {

constexpr double kTwipsPerInch = 1440.0;
// A4 with a quarter inch that the printer cannot reach on every side.
constexpr double kMarginMillimetres = 6.35;

std::string PdfFolder() {
  const char* dir = std::getenv("ZENVOLTA_PRINTER_PDF_DIR");
  return dir != nullptr ? std::string(dir) : std::string();
}

// The first free "<name>.<n>.pdf" in the folder.
std::string NextPdfPath(const std::string& folder, std::string name) {
  // A separator would point into another folder: "\\srv\hp" gives "__srv_hp.1.pdf", or
  // "__srv_hp.2.pdf" when the first exists.
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  for (int n = 1;; ++n) {
    std::filesystem::path path =
        std::filesystem::path(folder) / (name + "." + std::to_string(n) + ".pdf");
    if (!std::filesystem::exists(path)) return path.string();
  }
}

}  // namespace

std::string DefaultPrinterName() {
  return QPrinterInfo::defaultPrinterName().toStdString();
}

QtPrinter::QtPrinter(PrinterChoice choice) : choice_(std::move(choice)) {}

QtPrinter::~QtPrinter() {
  // A document still open here is thrown away, so EndDoc must come first for it to be kept.
  if (painter_) KillDoc();
}

int QtPrinter::Fail(const std::string& text) {
  error_ = text;
  return kErrPrinter;
}

int QtPrinter::Begin() {
  // A live painter_ is the mark of an open document; the drawing methods call this each time and
  // rely on it costing nothing then.
  if (painter_) return 0;
  const std::string folder = PdfFolder();
  if (!folder.empty()) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdfPath_ = NextPdfPath(folder, choice_.printerName.empty() ? "default" : choice_.printerName);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(pdfPath_));
    // At 1440 dots an inch one dot is one twip, so scale_ becomes 1.
    printer_->setResolution(static_cast<int>(kTwipsPerInch));
  } else {
    const QPrinterInfo info =
        choice_.printerName.empty()
            ? QPrinterInfo::defaultPrinter()
            : QPrinterInfo::printerInfo(QString::fromStdString(choice_.printerName));
    if (info.isNull()) return Fail("Printer error: no printer is set up");
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  printer_->setPageLayout(QPageLayout(
      QPageSize(QPageSize::A4), QPageLayout::Portrait,
      QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
      QPageLayout::Millimeter));
  printer_->setCopyCount(1);  // a caller that wants copies prints the document again
  painter_ = std::make_unique<QPainter>();
  // Dropping both objects on failure leaves no document open, so the next call starts afresh.
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    printer_.reset();
    return Fail("Printer error: the document could not be started");
  }
  // Device dots per twip: at 600 dpi this is 600 / 1440, about 0.417, and 1440 twips make 600
  // dots.
  scale_ = printer_->resolution() / kTwipsPerInch;
  QPen pen(Qt::black);
  pen.setWidthF(scale_);  // one twip
  // A pen equal to the painter's default never reaches the PDF engine, which then fills
  // every line as a hairline a tenth of a twip high instead of stroking it one twip wide.
  painter_->setPen(Qt::NoPen);
  painter_->setPen(pen);
  // The new painter has its own default font, so the chosen one must be set again.
  fontDirty_ = true;
  return 0;
}

void QtPrinter::ApplyFont() {
  if (!fontDirty_) return;
  QFont font(QString::fromStdString(fontName_));
  font.setPointSizeF(fontSize_);
  font.setBold(bold_);
  font.setItalic(italic_);
  painter_->setFont(font);
  // Measured against the painter's device, so ascent_ and lineHeight_ are in dots, not twips.
  const QFontMetricsF metrics(painter_->font(), painter_->device());
  ascent_ = metrics.ascent();
  lineHeight_ = metrics.height();
  fontDirty_ = false;
}

int QtPrinter::CurrentX() const {
  // Text printed without a line end moves x_ only when the position is needed. Its width comes
  // from the painter's current font, which must still be the one it was drawn in.
  if (pendingAdvance_.empty()) return x_;
  const QFontMetricsF metrics(painter_->font(), painter_->device());
  return x_ + static_cast<int>(
                  metrics.horizontalAdvance(QString::fromStdString(pendingAdvance_)) / scale_ +
                  0.5);
}

void QtPrinter::SettleX() {
  x_ = CurrentX();
  pendingAdvance_.clear();
}

int QtPrinter::Print(const std::string& text, bool endLine) {
  if (int rc = Begin(); rc != 0) return rc;
  // Must precede ApplyFont: the pending text was drawn in the old font and would otherwise be
  // measured in the new one.
  SettleX();
  ApplyFont();
  const double k = scale_;
  const QString line = QString::fromStdString(text);
  // drawText places the baseline, while y_ is the top of the line, hence the added ascent.
  painter_->drawText(QPointF((x_ - scaleLeft_) * k, y_ * k + ascent_), line);
  if (endLine) {
    x_ = 0;
    // Rounded to whole twips: 100 dots at 600 dpi add 240.
    y_ += static_cast<int>(lineHeight_ / k + 0.5);
  } else {
    pendingAdvance_ = text;
  }
  return 0;
}

int QtPrinter::TextWidth(const std::string& text) {
  // Measuring needs a device, so even this opens the document; 0 also stands for a failed start.
  if (Begin() != 0) return 0;
  SettleX();
  ApplyFont();
  const QFontMetricsF metrics(painter_->font(), painter_->device());
  return static_cast<int>(metrics.horizontalAdvance(QString::fromStdString(text)) / scale_ + 0.5);
}

int QtPrinter::Line(int x1, int y1, int x2, int y2) {
  if (int rc = Begin(); rc != 0) return rc;
  const double k = scale_;
  painter_->drawLine(QPointF((x1 - scaleLeft_) * k, y1 * k),
                     QPointF((x2 - scaleLeft_) * k, y2 * k));
  return 0;
}

int QtPrinter::NewPage() {
  if (int rc = Begin(); rc != 0) return rc;
  if (!printer_->newPage()) return Fail("Printer error: no new page");
  ++page_;
  x_ = 0;
  y_ = 0;
  pendingAdvance_.clear();
  return 0;
}

int QtPrinter::EndDoc() {
  if (!painter_) return 0;  // nothing was drawn
  // The painter has to end and go before its printer does, and the printer's state is read between
  // the two, once the output is complete.
  const bool ended = painter_->end();
  painter_.reset();
  const bool failed = !ended || printer_->printerState() == QPrinter::Error;
  printer_.reset();
  x_ = y_ = 0;
  pendingAdvance_.clear();
  page_ = 1;
  return failed ? Fail("Printer error: the document could not be finished") : 0;
}

void QtPrinter::KillDoc() {
  if (!painter_) return;
  // A printer job is aborted before the painter ends, which would otherwise complete it; a PDF is
  // ended normally and its file deleted below.
  if (pdfPath_.empty()) printer_->abort();
  painter_->end();
  painter_.reset();
  printer_.reset();
  if (!pdfPath_.empty()) {
    std::error_code ec;
    // The error_code form does not throw, which matters because the destructor comes through here.
    std::filesystem::remove(pdfPath_, ec);
    pdfPath_.clear();
  }
  x_ = y_ = 0;
  pendingAdvance_.clear();
  page_ = 1;
}

}  // namespace printer
