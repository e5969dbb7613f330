/*
 * Paints the small pictures from a table instead of loading image files. A key leads to a look,
 * made of a shape, a fill colour and an optional mark, and one drawing routine turns that look
 * into pixels on an image first filled with the mask colour. The list images and the toolbar
 * pictures share the table, but only the names in the separate key list go into the viewer's image
 * list. The drawing coordinates are fixed for a 16 by 16 image, so a change of the list's picture
 * size needs new numbers here.
 */
#include "agent/forms/AgentImages.h"

#include <QFont>
#include <QPainter>

#include <map>

#include "common/ui/ImageList.h"

namespace agentforms {

namespace {

// Each shape needs its own case in Draw, whose switch has no default: a shape added without one
// would leave the picture entirely in the mask colour.
enum class Shape {
  kScreen,
  kTower,
  kBoard,
  kDrum,
  kDisc,
  kChip,
  kPerson,
  kTag,
  kFolder,
  kPrinter,
  kStick,
  kCell,
  kFloppy,
  kArrow,
  kRing,
  kDoor
};

// Draw uses the mark for boards, chips and tags; on another shape it has no effect.
struct Look {
  Shape shape;
  // Written as 0xRRGGBB without an alpha byte, because a QColor built from a QRgb ignores alpha
  // and is opaque.
  QRgb colour;
  const char* mark;  // up to two letters on the picture
};

const std::map<std::string, Look>& Looks() {
  // Built at the first call and kept, so the returned reference and the iterators into it stay
  // valid. The "default" entry must stay: AgentPicture falls back to it and uses the result
  // without another check.
  static const std::map<std::string, Look> looks = {
      {"card", {Shape::kBoard, 0x1E7B34, ""}},
      {"disk", {Shape::kDrum, 0x8C8C9A, ""}},
      {"cdrom", {Shape::kDisc, 0xD8D8F4, ""}},
      {"workstation", {Shape::kScreen, 0x1C6FB8, ""}},
      {"server", {Shape::kTower, 0x4A5A78, ""}},
      {"tcpip", {Shape::kTag, 0x0B7D8C, "IP"}},
      {"user", {Shape::kPerson, 0x2F6CC0, ""}},
      {"os", {Shape::kTag, 0x2050A0, "OS"}},
      {"bios", {Shape::kChip, 0x7A5A1E, "B"}},
      {"audio", {Shape::kTag, 0x9A3C8C, "♪"}},
      {"display", {Shape::kScreen, 0x2A2A80, ""}},
      {"keyboard", {Shape::kBoard, 0x6A6A6A, "K"}},
      {"mouse", {Shape::kRing, 0x7A7A7A, ""}},
      {"scsi", {Shape::kDrum, 0xB4884E, ""}},
      {"usb", {Shape::kTag, 0x3A3A3A, "U"}},
      {"ports", {Shape::kBoard, 0x5A4A8A, "P"}},
      {"modem", {Shape::kBoard, 0x2A6A9A, "M"}},
      {"system", {Shape::kTower, 0x356F9E, ""}},
      {"infrared", {Shape::kRing, 0xB02020, ""}},
      {"pcmcia", {Shape::kBoard, 0x50508C, "PC"}},
      {"printer", {Shape::kPrinter, 0x707070, ""}},
      {"backup", {Shape::kDrum, 0x5A7A4A, ""}},
      {"ram", {Shape::kStick, 0x1E6E1E, ""}},
      {"cpu", {Shape::kChip, 0x464646, ""}},
      {"chip", {Shape::kChip, 0x1E5A2A, "IC"}},
      {"software", {Shape::kTag, 0x4682B4, "SW"}},
      {"share", {Shape::kFolder, 0xF0C850, ""}},
      {"default", {Shape::kScreen, 0x108080, ""}},
      {"volume", {Shape::kDrum, 0x9AC48E, ""}},
      {"smartcard", {Shape::kTag, 0xC08A10, "SC"}},
      {"imagedevice", {Shape::kRing, 0x303030, ""}},
      {"battery", {Shape::kCell, 0x2E8B2E, ""}},
      {"save", {Shape::kFloppy, 0x2A4F8C, ""}},
      {"send", {Shape::kArrow, 0x2E7D32, ""}},
      {"about", {Shape::kTag, 0x1565C0, "i"}},
      {"exit", {Shape::kDoor, 0xA0522D, ""}},
  };
  return looks;
}

void Mark(QPainter& p, const QRect& area, const char* mark, const QColor& pen) {
  if (!*mark) return;
  QFont f("Liberation Sans");
  // Counts characters after decoding, not bytes: "♪" takes three bytes in UTF-8 but is one
  // character and gets the larger size, while "IP" gets the smaller one so that both letters fit.
  const bool two = QString::fromUtf8(mark).size() > 1;
  f.setPixelSize(two ? 8 : 11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(pen);
  p.drawText(area, Qt::AlignCenter, QString::fromUtf8(mark));
}

// With the one-pixel pen an outlined shape covers one pixel more each way than its width and
// height say, so drawRect(0, 3, 15, 9) fills columns 0 to 15 and rows 3 to 12. The fillRect calls
// have no outline and cover exactly the size given.
void Draw(QPainter& p, const Look& look) {
  const QColor c(look.colour);
  const QColor edge = c.darker(170);
  p.setPen(edge);
  p.setBrush(c);
  switch (look.shape) {
    case Shape::kScreen:
      p.setBrush(QColor(0xEE, 0xEE, 0xEE));
      p.drawRect(0, 1, 15, 10);
      p.fillRect(2, 3, 12, 7, c);
      p.fillRect(5, 12, 6, 2, edge);
      p.fillRect(3, 14, 10, 1, edge);
      break;
    case Shape::kTower:
      p.drawRect(4, 0, 8, 15);
      p.fillRect(6, 2, 4, 1, Qt::white);
      p.fillRect(6, 4, 4, 1, Qt::white);
      p.fillRect(7, 11, 2, 2, QColor(0x60, 0xFF, 0x60));
      break;
    case Shape::kBoard:
      p.drawRect(0, 3, 15, 9);
      Mark(p, QRect(0, 3, 16, 10), look.mark, Qt::white);
      // The gold contacts, at x = 2, 5, 8 and 11, appear only on a board without a mark.
      if (!*look.mark)
        for (int x = 2; x < 14; x += 3) p.fillRect(x, 12, 2, 3, QColor(0xD4, 0xAF, 0x37));
      break;
    case Shape::kDrum:
      p.drawRect(1, 4, 13, 9);
      p.drawEllipse(1, 1, 13, 6);
      p.fillRect(11, 9, 2, 2, QColor(0x40, 0xE0, 0x40));
      break;
    case Shape::kDisc:
      p.drawEllipse(0, 0, 15, 15);
      // The hub is painted grey rather than left in the mask colour, so it does not turn
      // transparent.
      p.setBrush(QColor(0xC0, 0xC0, 0xC0));
      p.drawEllipse(5, 5, 5, 5);
      break;
    case Shape::kChip:
      p.drawRect(3, 3, 9, 9);
      // Four pins on each side, at 4, 6, 8 and 10. They take pixels 0 to 2 and 13 to 15, and so
      // just touch the body, which covers 3 to 12.
      for (int i = 4; i < 12; i += 2) {
        p.fillRect(i, 0, 1, 3, edge);
        p.fillRect(i, 13, 1, 3, edge);
        p.fillRect(0, i, 3, 1, edge);
        p.fillRect(13, i, 3, 1, edge);
      }
      Mark(p, QRect(3, 3, 10, 10), look.mark, Qt::white);
      break;
    case Shape::kPerson:
      p.drawEllipse(5, 0, 6, 6);
      p.drawRoundedRect(2, 7, 12, 8, 3, 3);
      break;
    case Shape::kTag:
      p.drawRoundedRect(0, 0, 15, 15, 3, 3);
      Mark(p, QRect(0, 0, 16, 16), look.mark, Qt::white);
      break;
    case Shape::kFolder:
      p.drawRect(0, 4, 15, 10);
      p.drawRect(0, 2, 6, 2);
      p.fillRect(2, 11, 5, 4, QColor(0x10, 0x30, 0xA0));
      break;
    case Shape::kPrinter:
      // Painted from back to front: the body covers the lower edge of the upper sheet, and the
      // front sheet then covers the lower edge of the body.
      p.setBrush(Qt::white);
      p.drawRect(4, 0, 8, 6);
      p.setBrush(c);
      p.drawRect(0, 6, 15, 6);
      p.setBrush(Qt::white);
      p.drawRect(3, 11, 10, 4);
      break;
    case Shape::kStick:
      p.drawRect(0, 4, 15, 7);
      for (int x = 1; x < 15; x += 4) p.fillRect(x, 5, 2, 5, Qt::black);
      p.fillRect(1, 11, 14, 2, QColor(0xD4, 0xAF, 0x37));
      break;
    case Shape::kCell:
      p.drawRect(0, 4, 13, 8);
      p.fillRect(13, 6, 2, 4, edge);
      p.fillRect(2, 6, 6, 4, QColor(0x90, 0xEE, 0x90));
      break;
    case Shape::kFloppy:
      p.drawRect(0, 0, 15, 15);
      p.fillRect(3, 1, 9, 5, Qt::white);
      p.fillRect(4, 9, 8, 6, QColor(0xE0, 0xE0, 0xE0));
      break;
    case Shape::kArrow: {
      const QPoint arrow[] = {{0, 5}, {8, 5}, {8, 1}, {15, 8}, {8, 15}, {8, 11}, {0, 11}};
      p.drawPolygon(arrow, 7);
      break;
    }
    case Shape::kRing:
      // Without a brush the inside of the ring keeps the mask colour and becomes transparent,
      // apart from the square in the middle.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(c, 2));
      p.drawEllipse(2, 2, 11, 11);
      p.fillRect(6, 6, 4, 4, c);
      break;
    case Shape::kDoor:
      p.drawRect(2, 0, 9, 15);
      p.fillRect(8, 7, 2, 2, QColor(0xFF, 0xD7, 0x00));
      p.setPen(QPen(QColor(0xC0, 0x10, 0x10), 2));
      p.drawLine(11, 8, 15, 8);
      break;
  }
}

}  // namespace

// Has to stay in step with the table: a key listed here without a look would silently get the
// default picture. The toolbar's four keys are left out on purpose of the list, as they are asked
// for singly through AgentPicture.
const std::vector<std::string>& ViewerImageKeys() {
  static const std::vector<std::string> keys = {
      "card",   "disk",      "cdrom",       "workstation", "server",   "tcpip",  "user",
      "os",     "bios",      "audio",       "display",     "keyboard", "mouse",  "scsi",
      "usb",    "ports",     "modem",       "system",      "infrared", "pcmcia", "printer",
      "backup", "ram",       "cpu",         "chip",        "software", "share",  "default",
      "volume", "smartcard", "imagedevice", "battery"};
  return keys;
}

QImage AgentPicture(const std::string& key) {
  QImage image(ui::ImageList::kSize, ui::ImageList::kSize, QImage::Format_ARGB32);
  // Whatever the shape leaves unpainted stays in this colour, so a look must not use it as its
  // own.
  image.fill(ui::ImageList::kMaskColor);
  const auto& looks = Looks();
  auto it = looks.find(key);
  if (it == looks.end()) it = looks.find("default");
  QPainter p(&image);
  Draw(p, it->second);
  return image;
}

void FillViewerImages(ui::ImageList& images) {
  for (const std::string& key : ViewerImageKeys()) images.Add(key, AgentPicture(key));
}

}  // namespace agentforms
