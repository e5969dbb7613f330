#pragma once
// The owner-drawn push button: ten styles in six colour themes (or a reduced scheme on
// displays of 256 colours or fewer), an optional picture and caption, hover and pressed
// looks, a click sound, and a notice to its container when the desktop theme changes. Hosts
// drive it by member name or dispatch identifier; events are callbacks whose arguments are
// references, as by-reference event parameters are.

#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/LateBound.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/ctlhost/StdFont.h"
#include "platform/ctlhost/StdPicture.h"
#include "uicontrols/modButton.h"

namespace zv {

class zvButton : public ctlhost::DrawnControl, public com::Dispatch {
 public:
  enum XBPicturePosition { gbTOP = 0, gbLEFT = 1, gbRIGHT = 2, gbBOTTOM = 3 };
  enum XBPictureSize { size16x16 = 0, size24x24 = 1, size32x32 = 2, sizeDefault = 3, sizeCustom = 4 };
  enum Office2003btType {
    MenuButton = 1, NavigationButton = 2, Frame = 3, Label = 4, ToolBar = 5, NoteFrame = 6,
    CommandBar = 7, ExplorerBar = 8, Label2003 = 9, xButton = 10
  };
  enum AlignmentType { LeftJustify = 0, Center = 2 };
  enum RoundCornerType { RoundNone = 0, LeftOnly = 1, RightOnly = 2, Both = 3 };
  enum ForceThemeType { Default = 0, Blue = 1, Oliven = 2, Silver = 3, NonXP = 4, LightBlue = 5, Black = 6 };

  // Initialisation: the colour scheme, a new standard font, pixels as the unit.
  explicit zvButton(QWidget* parent = nullptr);
  ~zvButton() override;

  long CurrentTheme = 0;

  // A new control: the values of a freshly placed button; the caption is the container's name.
  void InitProperties();
  // A saved control; a value of the wrong type ends the load with error 13.
  com::Error ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;

  float DeviceColors(gdi::HDC hdc) const;
  void Refresh();
  tMenuColorType GetButtonColor() const { return record_; }

  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool v);
  ctlhost::StdFont& Font() { return gFont_; }
  void SetFont(const ctlhost::StdFont& font);
  std::int16_t MousePointer() const { return mousePointer_; }
  void SetMousePointer(std::int16_t v);
  ctlhost::Picture MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(const ctlhost::Picture& v);
  bool ShowFocusRect() const { return showFocusRect_; }
  void SetShowFocusRect(bool v);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  long PicturePosition() const { return picturePosition_; }
  void SetPicturePosition(long v);
  ctlhost::Picture Picture() const { return CurrentPicture; }
  void SetPicture(const ctlhost::Picture& v);
  long PictureWidth() const { return pictureWidth_; }
  void SetPictureWidth(long v);
  long PictureHeight() const { return pictureHeight_; }
  void SetPictureHeight(long v);
  long PictureSize() const { return pictureSize_; }
  void SetPictureSize(long v);
  ctlhost::Picture PictureHover() const { return pictureHover_; }
  void SetPictureHover(const ctlhost::Picture& v);
  std::uint32_t BackColor() const { return backColor_; }
  void SetBackColor(std::uint32_t v);
  // After a face was drawn: the caption colour that face chose.
  std::uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(std::uint32_t v);
  com::Value SoundOver() const { return com::Value(soundOver_); }
  com::Error SetSoundOver(const com::Value& v);
  const std::string& SoundClick() const { return soundClick_; }
  void SetSoundClick(const std::string& v);
  bool DefCurHand() const { return defCurHand_; }
  void SetDefCurHand(bool v);
  std::uint32_t MaskColor() const { return maskColor_; }
  void SetMaskColor(std::uint32_t v);
  bool Office2003Border() const { return office2003Border_; }
  void SetOffice2003Border(bool v);
  long Office2003ButtonType() const { return buttonType_; }
  void SetOffice2003ButtonType(long v);
  long Alignment() const { return alignment_; }
  void SetAlignment(long v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  long RoundCorner() const { return roundCorner_; }
  void SetRoundCorner(long v);
  const std::string& ColorAdjust() const { return colorAdjust_; }
  void SetColorAdjust(const std::string& v);
  bool MenuSeperator() const { return menuSeperator_; }
  void SetMenuSeperator(bool v);
  long ForceTheme() const { return forceTheme_; }
  void SetForceTheme(long v);

  // The access key the caption marks (lower case), "" when none.
  const std::string& AccessKeys() const { return accessKey_; }
  // The theme-change message of the window: scheme again, then ThemeChange.
  long WindowProc();

  // Events.
  std::function<void()> Click;
  std::function<void(std::int16_t& KeyCode, std::int16_t& Shift)> KeyDown;
  std::function<void(std::int16_t& KeyAscii)> KeyPress;
  std::function<void(std::int16_t& KeyCode, std::int16_t& Shift)> KeyUp;
  using MouseEvent = std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)>;
  MouseEvent MouseDown;
  MouseEvent MouseMove;
  MouseEvent MouseUp;
  std::function<void(std::int16_t& Shift)> MouseIn;
  std::function<void(std::int16_t& Shift)> MouseOut;
  std::function<void()> Resize;
  std::function<void(com::Value& ThemeID, std::int32_t& ThemeBackColor)> ThemeChange;

  const com::DispatchTable& Table() const override;

  // State, for tests and the drawing.
  bool hover() const { return Hover; }
  bool pressed() const { return Pressed; }
  const ButtonColors& colors() const { return colors_; }
  const gdi::Rect& pictureRect() const { return PictureRect; }
  const gdi::Rect& captionRect() const { return CaptionRect; }
  // The font the caption was last drawn in: the Font property's, or a smaller size of it
  // when the caption would not fit the face otherwise.
  const ctlhost::StdFont& captionFont() const { return DrawingFont(); }
  // Whether the last drawing left the picture out to make room for the caption.
  bool pictureLeftOut() const { return pictureLeftOut_; }
  // One poll of the hover timer.
  void OverTimerTick();

 protected:
  void OnResized() override;
  void OnThemeChanged() override;
  void OnEnabledChanged() override { Refresh(); }
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  // Drawing (modButton.cpp).
  void ApplyColorScheme();
  void PaintState();
  void DrawFace(int state, bool hover, long style);
  void LayoutContent();
  void FitCaption();
  bool CaptionFits() const;
  void LayoutCaption();
  void DrawCaption();
  void DrawPicture();
  void DrawBitmapPicture(bool enabled, const gdi::Rect& rect, bool shadow);
  void DrawIconPicture(bool enabled, const gdi::Rect& rect, bool shadow);
  void DrawFadedPicture(const gdi::Rect& rect);
  void ApplyCornerRegion();

  void UpdateAccessKey();
  void PlayWave();
  void Press(std::int16_t button, std::int16_t shift, float x, float y);
  void ApplyDrawingFont();

  ButtonColors colors_;
  tMenuColorType record_;
  ctlhost::Picture CurrentPicture;
  ctlhost::Picture NormalPicture;
  ctlhost::Picture pictureHover_;
  ctlhost::Picture mouseIcon_;
  long OriginalPicSizeW = 0;
  long OriginalPicSizeH = 0;
  ctlhost::StdFont gFont_;
  int gFontToken_ = 0;
  // What the late-bound members hand out: the font itself, and the colour record of the last
  // GetButtonColor (one object, refreshed at each call, so no earlier result dangles).
  std::unique_ptr<ctlhost::FontObject> fontObject_ = std::make_unique<ctlhost::FontObject>(gFont_);
  tMenuColorType recordCopy_;
  std::unique_ptr<com::Dispatch> recordObject_;
  // One picture object per picture handed out, kept while the button lives, so a host can
  // assign what it read to another picture property.
  std::vector<std::unique_ptr<ctlhost::PictureObject>> pictureObjects_;
  com::Dispatch* PictureObjectOf(const ctlhost::Picture& picture);
  bool Hover = false;
  bool Pressed = false;
  bool HasFocus = false;
  bool KeyLatch = false;
  bool spacePressed_ = false;
  std::int16_t LastButton = 0;
  std::int16_t LastShift = 0;
  float LastX = 0;
  float LastY = 0;
  int SeparatorWidth = 0;
  long FaceWidth = 0;
  long FaceHeight = 0;
  gdi::Rect FocusRect;
  gdi::Rect ButtonRect;
  gdi::Rect InnerRect;
  gdi::Rect PictureRect;
  gdi::Rect CaptionRect;
  QTimer OverTimer;
  bool pictureLeftOut_ = false;

  long alignment_ = Center;
  std::string caption_;
  std::string accessKey_;
  bool checked_ = false;
  long picturePosition_ = gbLEFT;
  long pictureWidth_ = 32;
  long pictureHeight_ = 32;
  long pictureSize_ = size32x32;
  std::int16_t mousePointer_ = 0;
  bool showFocusRect_ = false;
  std::uint32_t backColor_ = 0xFEECDD;
  std::uint32_t foreColor_ = 0x80000012;
  std::string soundOver_;
  std::string soundClick_;
  bool defCurHand_ = false;
  std::uint32_t maskColor_ = 0;
  bool office2003Border_ = false;
  long buttonType_ = NavigationButton;
  long roundCorner_ = RoundNone;
  bool menuSeperator_ = false;
  long forceTheme_ = Default;
  std::string colorAdjust_;
};

}  // namespace zv
