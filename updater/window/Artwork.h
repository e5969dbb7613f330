#pragma once
// The updater's own pictures: the step markers and the two panels of artwork.

#include <QImage>
#include <QWidget>

namespace updalink {

enum class Marker { kHand, kCross, kTick };

// A 16 x 16 marker on a transparent ground.
QImage MarkerIcon(Marker marker);

class ArtworkPanel : public QWidget {
 public:
  enum Kind { kTexture, kLogo };
  ArtworkPanel(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
};

}  // namespace updalink
