/*
 * Paints the 16 by 16 pictures of the tree nodes in code and hands them out by key name or by
 * number. NodeImage turns a number into its key, splits a composite key into base and mark, and
 * has DrawStoredImage paint each part on a ground of kMaskColour. Masked then makes that ground
 * transparent, which is what lets a mark lie over a base. Finished pictures stay in a cache for
 * the life of the program. QPixmap needs a running GUI application, so ask for pictures only after
 * it exists and from its thread.
 */
#include "snmpbrowser/widget/NodeImages.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <map>

#include "snmpbrowser/control/ImageKeys.h"

namespace snmpbrowser {
namespace {

// An outlined drawRect covers one pixel more than its width and height, while fillRect covers
// exactly what it is given. The case thus reaches x 14 and y 11, and the screen spans x 3 to 12,
// which leaves a frame around it.
void Monitor(QPainter& p, QColor screen) {
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(230, 230, 230));
  p.drawRect(1, 1, 13, 10);
  p.fillRect(3, 3, 10, 7, screen);
  p.fillRect(6, 12, 4, 2, QColor(90, 90, 90));
  p.fillRect(3, 14, 10, 1, QColor(60, 60, 60));
}

// Ports start at x 2 and repeat every 3 pixels, so four of them end at x 12. Four is the most that
// fits: a fifth would cover x 14 and 15 and run into the outline.
void Box(QPainter& p, QColor body, int ports) {
  p.setPen(QColor(30, 30, 30));
  p.setBrush(body);
  p.drawRect(0, 5, 15, 6);
  for (int i = 0; i < ports; ++i) p.fillRect(2 + i * 3, 7, 2, 2, QColor(255, 255, 120));
}

void Cylinder(QPainter& p, QColor body) {
  p.setPen(QColor(40, 40, 40));
  p.setBrush(body);
  p.drawRect(1, 4, 13, 8);
  p.drawEllipse(1, 1, 13, 6);
  p.drawEllipse(1, 9, 13, 6);
  // Has to come last: it paints over the ellipse arcs that cross the side, leaving the rounded top
  // and bottom.
  p.fillRect(2, 5, 12, 6, body);
}

void Badge(QPainter& p, QColor colour, const char* letters) {
  p.setPen(colour.darker(150));
  p.setBrush(colour);
  p.drawRoundedRect(0, 0, 15, 15, 3, 3);
  p.setPen(Qt::white);
  QFont f("DejaVu Sans");
  // Two letters get the smaller size to fit the width. The text needs at least one character,
  // because index 1 is read without a length check; for a single letter that is the terminator.
  f.setPixelSize(letters[1] ? 7 : 10);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letters));
}

void Dot(QPainter& p, QColor colour) {
  p.setPen(colour.darker(160));
  p.setBrush(colour);
  p.drawEllipse(3, 3, 10, 10);
}

// Marks stay in the lower right, so that they sit over a base picture.
void Mark(QPainter& p, const std::string& key) {
  // Any key other than "ok" and "warning" gets the red cross. Draw passes just three keys, so in
  // practice that means "fail".
  if (key == "ok") {
    p.setPen(QPen(QColor(0, 150, 0), 2));
    p.drawLine(8, 12, 10, 14);
    p.drawLine(10, 14, 15, 8);
  } else if (key == "warning") {
    QPainterPath tri;
    tri.moveTo(11.5, 7);
    tri.lineTo(16, 15.5);
    tri.lineTo(7, 15.5);
    tri.closeSubpath();
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(255, 210, 0));
    p.drawPath(tri);
    p.fillRect(11, 10, 1, 3, Qt::black);
    p.fillRect(11, 14, 1, 1, Qt::black);
  } else {
    p.setPen(QPen(QColor(210, 0, 0), 2));
    p.drawLine(8, 8, 15, 15);
    p.drawLine(15, 8, 8, 15);
  }
}

// Picks the shape by key, trying the badge table last. A key known to neither paints nothing, so
// the picture is all ground and becomes fully transparent once masked.
void Draw(QPainter& p, const std::string& k) {
  static const std::map<std::string, std::pair<QColor, const char*>> badges = {
      {"netware", {QColor(200, 0, 0), "N"}},     {"windows", {QColor(0, 90, 200), "W"}},
      {"3com1", {QColor(0, 110, 60), "3C"}},     {"3com", {QColor(0, 140, 70), "3C"}},
      {"hp", {QColor(0, 80, 160), "hp"}},        {"sun", {QColor(90, 40, 140), "S"}},
      {"linux", {QColor(40, 40, 40), "L"}},      {"cisco", {QColor(0, 130, 170), "C"}},
      {"redhat", {QColor(190, 0, 0), "RH"}},     {"canon", {QColor(180, 20, 30), "Ca"}},
      {"vmware", {QColor(100, 100, 100), "vm"}}, {"user", {QColor(60, 120, 200), "U"}},
      {"service", {QColor(120, 120, 60), "S"}},  {"software", {QColor(70, 130, 180), "SW"}},
      {"process", {QColor(130, 80, 30), "P"}},   {"keyboard", {QColor(90, 90, 90), "K"}},
      {"chip", {QColor(20, 90, 40), "IC"}},      {"pcmcia", {QColor(80, 80, 140), "PC"}}};
  if (k == "computer" || k == "default") {
    Monitor(p, k == "computer" ? QColor(0, 110, 180) : QColor(0, 128, 128));
  } else if (k == "monitor") {
    Monitor(p, QColor(20, 20, 90));
  } else if (k == "card") {
    Box(p, QColor(0, 120, 0), 3);
  } else if (k == "router") {
    Box(p, QColor(0, 90, 150), 2);
  } else if (k == "switch") {
    Box(p, QColor(60, 60, 160), 4);
  } else if (k == "printer") {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5);
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(1, 6, 14, 6);
  } else if (k == "share" || k == "folder") {
    p.setPen(QColor(130, 100, 0));
    p.setBrush(QColor(250, 210, 80));
    p.drawRect(1, 4, 14, 10);
    p.drawRect(1, 2, 6, 2);
    if (k == "share") p.fillRect(2, 12, 4, 3, QColor(0, 0, 160));
  } else if (k == "disk" || k == "ide" || k == "scsi" || k == "volume") {
    Cylinder(p, k == "disk"   ? QColor(160, 160, 170)
                : k == "ide"  ? QColor(120, 160, 200)
                : k == "scsi" ? QColor(200, 160, 120)
                              : QColor(170, 200, 150));
  } else if (k == "cdrom") {
    p.setPen(QColor(80, 80, 80));
    p.setBrush(QColor(220, 220, 250));
    p.drawEllipse(1, 1, 14, 14);
    p.setBrush(QColor(192, 192, 192));
    p.drawEllipse(6, 6, 4, 4);
  } else if (k == "tape") {
    p.setPen(Qt::black);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(0, 3, 15, 9);
    p.setBrush(Qt::white);
    p.drawEllipse(3, 5, 4, 4);
    p.drawEllipse(9, 5, 4, 4);
  } else if (k == "processor" || k == "cpu" || k == "ram") {
    p.setPen(QColor(30, 30, 30));
    p.setBrush(k == "ram" ? QColor(0, 100, 0) : QColor(70, 70, 70));
    if (k == "ram") {
      p.drawRect(0, 5, 15, 6);
      // The chips start at x 1, 5, 9 and 13, each 2 wide, so the last ends at 14, just inside the
      // outline at 15.
      for (int i = 0; i < 4; ++i) p.fillRect(1 + i * 4, 6, 2, 4, Qt::black);
    } else {
      p.drawRect(3, 3, 9, 9);
      for (int i = 0; i < 4; ++i) {
        p.fillRect(4 + i * 2, 1, 1, 2, QColor(200, 170, 0));
        p.fillRect(4 + i * 2, 13, 1, 2, QColor(200, 170, 0));
      }
    }
  } else if (k == "green" || k == "statusok") {
    Dot(p, QColor(0, 190, 0));
  } else if (k == "red" || k == "statusfail") {
    Dot(p, QColor(220, 0, 0));
  } else if (k == "statuswarning") {
    Dot(p, QColor(255, 200, 0));
  } else if (k == "suspended") {
    Dot(p, QColor(120, 120, 120));
    p.fillRect(6, 5, 2, 6, Qt::white);
    p.fillRect(9, 5, 2, 6, Qt::white);
  } else if (k == "ok" || k == "warning" || k == "fail") {
    Mark(p, k);
  } else if (auto it = badges.find(k); it != badges.end()) {
    Badge(p, it->second.first, it->second.second);
  }
}

// Every pixel of exactly kMaskColour becomes transparent, so a shape painted in that colour would
// turn into a hole. Shapes are drawn without antialiasing, which keeps their edges from blending
// with the ground and leaving a coloured fringe.
QPixmap Masked(QPixmap pm) {
  pm.setMask(pm.createMaskFromColor(kMaskColour, Qt::MaskInColor));
  return pm;
}

}  // namespace

// The result still has its opaque ground; a caller that wants transparency must pass it through
// Masked.
QPixmap DrawStoredImage(const std::string& key) {
  QPixmap pm(16, 16);
  pm.fill(kMaskColour);
  QPainter p(&pm);
  Draw(p, key);
  return pm;
}

QPixmap NodeImage(const std::string& keyOrNumber) {
  static std::map<std::string, QPixmap> cache;
  auto it = cache.find(keyOrNumber);
  if (it != cache.end()) return it->second;
  std::string key = keyOrNumber;
  // Zero means the text is not a known key, so it is tried as a number. A composite key needs a
  // nonzero number too, or it would return here before being split.
  if (ImageNumber(key) == 0) {
    bool digits = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
    // At most three digits reach std::stoi, so it cannot overflow. "1234" becomes 0 and, like
    // other text out of range, yields a null pixmap that is not cached.
    const int n = digits && key.size() < 4 ? std::stoi(key) : 0;
    if (n < 1 || n > static_cast<int>(ImageKeys().size())) return {};
    // Numbers count from 1: "1" takes the element at index 0.
    key = ImageKeys()[static_cast<std::size_t>(n - 1)];
  }
  std::string base, mark;
  QPixmap result;
  if (SplitCompositeKey(key, &base, &mark)) {
    result = Masked(DrawStoredImage(base));
    QPainter p(&result);
    // The mark is masked before it is drawn; otherwise its ground would cover the whole base.
    p.drawPixmap(0, 0, Masked(DrawStoredImage(mark)));
  } else {
    result = Masked(DrawStoredImage(key));
  }
  // Stored under the text as given, so a number and the key it stands for take two entries with
  // the same picture.
  cache.emplace(keyOrNumber, result);
  return result;
}

}  // namespace snmpbrowser
