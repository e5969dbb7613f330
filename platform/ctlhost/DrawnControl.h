#pragma once
// The base of the drawn controls: a widget that draws into a back image through a device
// context of the drawing layer and whose paint only copies that image, as a control with a
// persistent image does. It carries what the container gives a control (ambient values, the
// extender's name and tag) and tells the container when a property changed.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ctlhost/StdFont.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/gdi/Gdi.h"

class QKeyEvent;

namespace ctlhost {

// What the container tells its controls.
struct Ambient {
  std::string DisplayName;
  StdFont Font{"MS Sans Serif", 8.25};
  bool UserMode = true;  // false in a designer
  std::uint32_t BackColor = 0x8000000F;
  std::uint32_t ForeColor = 0x80000012;
};

// What the container keeps of a placed control.
struct Extender {
  std::string Name;
  std::string Tag;
};

class DrawnControl : public QWidget {
 public:
  explicit DrawnControl(QWidget* parent = nullptr);
  ~DrawnControl() override;

  gdi::HDC hDC() const { return dc_; }
  QImage& BackImage() { return back_; }
  long hWnd();

  // The surface's colours, as colour values of the programs (system colours allowed).
  std::uint32_t SurfaceColor() const { return surfaceColor_; }
  void SetSurfaceColor(std::uint32_t oleColor);
  std::uint32_t SurfaceTextColor() const { return surfaceTextColor_; }
  void SetSurfaceTextColor(std::uint32_t oleColor);
  // Clears the back image to the surface colour.
  void Cls();
  // Called before a picture is drawn into the back image at rect: on a screen of more device
  // pixels a pixel the paint then draws the picture over that place again from its icon
  // (its sharp image scaled down rather than the image scaled up), over the ground the back
  // image had there before. The back image itself keeps the picture as drawn. Cls forgets it.
  void DrawSharp(const QRect& rect, const StdPicture& picture);
  // Selects the font into the surface's context.
  void SetDrawingFont(const StdFont& font);
  const StdFont& DrawingFont() const { return drawingFont_; }

  // Outer size and place in twips, 15 to the pixel.
  int WidthTwips() const { return width() * 15; }
  int HeightTwips() const { return height() * 15; }
  int LeftTwips() const { return x() * 15; }
  int TopTwips() const { return y() * 15; }
  void MoveTwips(int left, int top, int width, int height);
  void SetWidthTwips(int width);
  void SetHeightTwips(int height);

  Ambient& ambient() { return ambient_; }
  const Ambient& ambient() const { return ambient_; }
  Extender& extender() { return extender_; }

  // The container's notice of a changed property (marks its form modified).
  std::function<void(const std::string&)> propertyChanged;
  void PropertyChanged(const std::string& name);

  // Gives the window a region (it owns and deletes it from then on); pixels outside are cut.
  void SetWindowRegion(gdi::HRGN region);

 protected:
  // After the back image followed a new size.
  virtual void OnResized() {}
  // The desktop's theme or style changed.
  virtual void OnThemeChanged() {}
  // The control's effective enabled state changed (its own or an ancestor's): a control that
  // draws its enabled look draws itself again.
  virtual void OnEnabledChanged() {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Sharp {
    QRect rect;
    QImage ground;
    QIcon icon;
  };
  QImage back_;
  std::vector<Sharp> sharp_;
  gdi::HDC dc_ = 0;
  gdi::HFONT font_ = 0;
  std::uint32_t surfaceColor_ = 0x8000000F;
  std::uint32_t surfaceTextColor_ = 0x80000012;
  StdFont drawingFont_;
  Ambient ambient_;
  Extender extender_;
};

// A widget's place and size in twips as last set through SetTwipsGeometry (the pixels are the
// twips divided by 15, rounded); a widget placed otherwise answers its pixels times 15.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipsRect&) const = default;
};
void SetTwipsGeometry(QWidget* widget, const TwipsRect& rect);
TwipsRect TwipsGeometry(const QWidget* widget);

// Mouse buttons (1 left, 2 right, 4 middle), shift states (1 shift, 2 control, 4 alt) and
// virtual-key codes as the programs' events pass them.
int VbButton(Qt::MouseButton button);
int VbButtons(Qt::MouseButtons buttons);
int VbShift(Qt::KeyboardModifiers modifiers);
int VbKeyCode(const QKeyEvent* event);

}  // namespace ctlhost
