/*
 * Implements a push button that draws itself, raises mouse, keyboard and theme events, and can be
 * driven late-bound through a dispatch table. Most setters store a value, report it with
 * PropertyChanged and call Refresh, which redraws the whole face from the current fields. The
 * input handlers work the same way: they change Pressed, Hover, HasFocus or CurrentPicture,
 * redraw, and raise the event callbacks. ReadProperties bypasses most setters, fills the fields
 * directly and ends in OnResized, so the sizes are worked out and the face is drawn after the
 * fields are in place.
 */
#include "uicontrols/zvButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "base/text/VbStrings.h"
#include "platform/ctlhost/Sound.h"
#include "platform/ctlhost/Window.h"
#include "platform/gdi/System.h"

namespace zv {

namespace {

constexpr const char* kSource = "zvControl1.zvButton";
constexpr std::int32_t kDefaultBack = 0xFEECDD;
// With its high bit set this is negative as a 32-bit integer, the form in which colours travel
// through the property bag; ReadProperties casts it back to unsigned.
constexpr std::int32_t kButtonText = static_cast<std::int32_t>(0x80000012);
const char* const kDefaultOver = ".\\resources\\over.wav";
const char* const kDefaultClick = ".\\resources\\click.wav";

// The right and bottom edges are outside: on a button 24 wide, x = 23.5 counts as inside and x =
// 24 does not.
bool Inside(float x, float y, int w, int h) {
  return x >= 0 && x < w && y >= 0 && y < h;
}

// A record handed out late-bound: its fields by name, in their order; an inner record is an
// object of its own. Fields read the record they were made for when they are asked.
class RecordObject : public com::Dispatch {
 public:
  const com::DispatchTable& Table() const override { return table_; }
  // Stores the address of the field, not its value, so the record must outlive this object and
  // later changes to it show through.
  void Long(const char* name, const std::int32_t* field) {
    table_.Add(name, NextId(), com::DispKind::kGet,
               [field](com::Dispatch&, com::DispArgs&, com::Value* r) {
                 *r = com::Value(*field);
                 return com::Error{};
               });
  }
  // The inner object is held by a unique_ptr, so the raw pointer in the getter and the returned
  // reference stay valid when inner_ grows.
  RecordObject& Record(const char* name) {
    RecordObject* inner = inner_.emplace_back(std::make_unique<RecordObject>()).get();
    table_.Add(name, NextId(), com::DispKind::kGet,
               [inner](com::Dispatch&, com::DispArgs&, com::Value* r) {
                 *r = com::Value(static_cast<com::Dispatch*>(inner));
                 return com::Error{};
               });
    return *inner;
  }

 private:
  // Numbers the members by how many are already in the table, so an id depends on the order in
  // which the fields are added.
  long NextId() const { return static_cast<long>(table_.Members().size()); }
  com::DispatchTable table_;
  std::vector<std::unique_ptr<RecordObject>> inner_;
};

// Builds a tree of objects whose leaves point into rec. The caller has to keep rec at the same
// address for as long as the tree is used; GetButtonColor does this with recordCopy_.
std::unique_ptr<com::Dispatch> MenuColorObject(const tMenuColorType& rec) {
  auto root = std::make_unique<RecordObject>();
  auto colorType = [](RecordObject& o, const tColorType& t) {
    for (auto [name, c] : {std::pair{"Back", &t.Back}, std::pair{"Move", &t.Move},
                           std::pair{"Press", &t.Press}, std::pair{"Frame", &t.Frame}}) {
      RecordObject& l = o.Record(name);
      l.Long("StartColor", &c->StartColor);
      l.Long("StopColor", &c->StopColor);
    }
  };
  colorType(root->Record("MenuButton"), rec.MenuButton);
  colorType(root->Record("NavigationButton"), rec.NavigationButton);
  colorType(root->Record("ToolBar"), rec.ToolBar);
  root->Long("DefaultBackColor", &rec.DefaultBackColor);
  return root;
}

// A picture argument of a set: a picture object, or Nothing for no picture.
com::Error PictureArg(const com::DispArgs& a, ctlhost::Picture* picture) {
  if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, kSource);
  com::Dispatch* o = a[0].ToObject();
  if (!o) {
    // A null pointer comes both from Nothing and from a value that is no object. IsObject tells
    // them apart: Nothing clears the picture, while a number is a type mismatch.
    if (!a[0].IsObject()) return com::MakeError(com::kErrTypeMismatch, kSource);
    *picture = nullptr;
    return {};
  }
  auto* p = dynamic_cast<ctlhost::PictureObject*>(o);
  if (!p) return com::MakeError(com::kErrTypeMismatch, kSource);
  *picture = p->picture();
  return {};
}

}  // namespace

zvButton::zvButton(QWidget* parent) : DrawnControl(parent) {
  // Without tracking, Qt sends move events only while a mouse button is held, and mouseMoveEvent
  // could not notice the pointer entering.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The control's child timer, found by its name as the designer's child controls are.
  OverTimer.setParent(this);
  OverTimer.setObjectName("OverTimer");
  // While the timer runs, the pointer's position is checked every 10 milliseconds, so the hover
  // face goes soon after the pointer has left.
  OverTimer.setInterval(10);
  QObject::connect(&OverTimer, &QTimer::timeout, [this] { OverTimerTick(); });
  NormalPicture = std::make_shared<ctlhost::StdPicture>();
  pictureHover_ = std::make_shared<ctlhost::StdPicture>();
  // The theme-change message reaches OnThemeChanged through the widget's own events.
  ApplyColorScheme();
  // Changes to gFont_ are drawn through this listener, which is why SetFont has no Refresh of its
  // own.
  gFontToken_ = gFont_.AddListener([this](const std::string&) {
    ApplyDrawingFont();
    Refresh();
  });
}

zvButton::~zvButton() {
  OverTimer.stop();
  // The listener captures this, so it has to go before the button does.
  gFont_.RemoveListener(gFontToken_);
}

// Gives the surface the designed font again. The listener calls it before Refresh, so that the
// caption is laid out with the changed font.
void zvButton::ApplyDrawingFont() {
  SetDrawingFont(gFont_);
}

// Takes caption and font from the container's ambient values. SetCaption is used for the caption
// so that the access key is worked out as well.
void zvButton::InitProperties() {
  SetCaption(ambient().DisplayName);
  SetDrawingFont(ambient().Font);
  gFont_ = ambient().Font;
}

float zvButton::DeviceColors(gdi::HDC hdc) const {
  // No error argument is passed, so an overflow shows only as a result of 0.
  return zv::DeviceColors(hdc);
}

// Redraws everything from the current fields. The face metrics come first because the painting
// steps work from them, and the steps then follow in stacking order: face, picture, focus
// rectangle, caption. The closing update() has Qt schedule the paint event once the drawing is
// complete.
void zvButton::Refresh() {
  FaceHeight = buttonType_ == Frame ? 25 : height();
  SeparatorWidth = buttonType_ == MenuButton && menuSeperator_ ? 6 : 0;
  Cls();
  PaintState();
  FitCaption();
  DrawPicture();
  // DrawFocusRect inverts pixels, so a second call on the same face would remove the rectangle;
  // each Refresh starts from a cleared surface and draws it once.
  if (HasFocus && showFocusRect_) gdi::DrawFocusRect(hDC(), FocusRect);
  DrawCaption();
  update();
}

void zvButton::OnResized() {
  // Keeps the button from becoming too narrow: 150 twips are 10 pixels at 96 dots per inch.
  if (width() < 10) SetWidthTwips(150);
  FaceWidth = width();
  FaceHeight = buttonType_ == Frame ? 25 : height();
  SeparatorWidth = buttonType_ == MenuButton && menuSeperator_ ? 6 : 0;
  // Four pixels in from each edge: a button of 100 by 24 gets the rectangle 4, 4, 96, 20.
  FocusRect = {4, 4, width() - 4, height() - 4};
  // The region is cut for one particular size, so a rounded button needs a new one after each
  // change of size.
  if (roundCorner_ != RoundNone) ApplyCornerRegion();
  Refresh();
  // Raised last, so a handler finds the metrics updated and the face redrawn.
  if (Resize) Resize();
}

void zvButton::OnThemeChanged() {
  WindowProc();
}

// Picks the colours anew and then offers the theme number to the ThemeChange handler. The number
// is read back afterwards, so a handler can replace it; if what it leaves cannot be converted to a
// number, CurrentTheme keeps its value. The result is 0 in every case.
long zvButton::WindowProc() {
  ApplyColorScheme();
  com::Value themeId(static_cast<std::int32_t>(CurrentTheme));
  // Selector 0 asks for the start colour of the label gradient.
  std::int32_t back = GradientEnd(colors_.LabelBack, 0);
  if (ThemeChange) ThemeChange(themeId, back);
  long e = 0;
  const std::int32_t v = themeId.ToLong(&e);
  if (!e) CurrentTheme = v;
  return 0;
}

void zvButton::UpdateAccessKey() {
  // Cleared first, so each early return below leaves the button without an access key.
  accessKey_.clear();
  const std::string& c = caption_;
  const long n = text::Len(c);
  if (n < 2) return;
  const long p = text::InStr(c, "&");
  // An ampersand at the very end has no letter after it: "Save &" gives no key, whereas "&Open"
  // has p = 1 and gives "o".
  if (p == 0 || p == n) return;
  const std::string next = text::Mid(c, p + 1, 1);
  if (next != "&") {
    accessKey_ = text::LCase(next);
    return;
  }
  // A doubled ampersand stands for the character itself, so the search goes on behind the pair. In
  // "A&&B &C" p is 2, the search starts at 4 and finds q = 6, and the key is "c".
  const long q = text::InStr(c, "&", p + 2);
  if (q == 0 || q == n) return;
  const std::string after = text::Mid(c, q + 1, 1);
  if (after != "&") accessKey_ = text::LCase(after);
}

// Plays asynchronously: the call returns while the sound is still running, so the Click event that
// follows is not held up.
void zvButton::PlayWave() {
  // A missing or unplayable file plays nothing; the result is ignored.
  (void)ctlhost::PlaySound(soundClick_,
                           ctlhost::kSndAsync | ctlhost::kSndNoDefault | ctlhost::kSndFilename);
}

// --- Properties ---

void zvButton::SetEnabled(bool v) {
  // The widget's own enabled state is the only store for this property; WriteProperties reads it
  // back with isEnabled().
  setEnabled(v);
  PropertyChanged("Enabled");
  Refresh();
}

// Copies the attributes one by one instead of keeping f, so later changes to the caller's font do
// not reach the button.
void zvButton::SetFont(const ctlhost::StdFont& f) {
  gFont_.SetName(f.Name());
  gFont_.SetSize(f.Size());
  gFont_.SetBold(f.Bold());
  gFont_.SetItalic(f.Italic());
  gFont_.SetUnderline(f.Underline());
  gFont_.SetStrikethrough(f.Strikethrough());
  PropertyChanged("Font");
}

namespace {
// 11 the hourglass, 13 the arrow with it, 99 the button's own picture (a hand without one).
QCursor PointerCursor(std::int16_t v, const ctlhost::Picture& icon) {
  // Pointer 99 without a usable image falls through to the hand below, as does any other number
  // not listed there.
  if (v == 99 && icon && !icon->Image().isNull()) return QCursor(QPixmap::fromImage(icon->Image()));
  return QCursor(v == 0 || v == 1 ? Qt::ArrowCursor
                 : v == 11        ? Qt::WaitCursor
                 : v == 13        ? Qt::BusyCursor
                                  : Qt::PointingHandCursor);
}
}  // namespace

void zvButton::SetMousePointer(std::int16_t v) {
  mousePointer_ = v;
  setCursor(PointerCursor(v, mouseIcon_));
  PropertyChanged("MousePointer");
}

void zvButton::SetMouseIcon(const ctlhost::Picture& v) {
  mouseIcon_ = v;
  // Together with SetMousePointer this lets the two properties be set in either order: an icon
  // that arrives after pointer 99 is shown at once, and one set earlier waits in mouseIcon_.
  if (mousePointer_ == 99 && v && !v->Image().isNull())
    setCursor(QCursor(QPixmap::fromImage(v->Image())));
  PropertyChanged("MouseIcon");
}

void zvButton::SetShowFocusRect(bool v) {
  showFocusRect_ = v;
  PropertyChanged("ShowFocusRect");
  Refresh();
}

void zvButton::SetCaption(const std::string& v) {
  caption_ = v;
  PropertyChanged("Caption");
  // Reads caption_, so it has to follow the assignment.
  UpdateAccessKey();
  Refresh();
}

void zvButton::SetPicturePosition(long v) {
  picturePosition_ = v;
  PropertyChanged("PicturePosition");
  Refresh();
}

void zvButton::SetPicture(const ctlhost::Picture& v) {
  // CurrentPicture is the one being shown and NormalPicture the one OverTimerTick restores after a
  // hover. Setting only the first would bring the old picture back when the pointer leaves.
  CurrentPicture = v;
  NormalPicture = v;
  if (!v || v->type() == ctlhost::StdPicture::kNone) {
    OriginalPicSizeW = OriginalPicSizeH = 32;
  } else {
    // The picture's own measurements are not in pixels and have to be converted before they can
    // serve as a drawing size.
    OriginalPicSizeW = ctlhost::StdPicture::ToPixels(v->Width());
    OriginalPicSizeH = ctlhost::StdPicture::ToPixels(v->Height());
  }
  PropertyChanged("Picture");
  // Only sizeDefault follows the picture: a 48 by 48 picture is then drawn at 48, while under
  // size24x24 the width and height stay at 24.
  if (pictureSize_ == sizeDefault) {
    pictureWidth_ = OriginalPicSizeW;
    pictureHeight_ = OriginalPicSizeH;
  }
  Refresh();
}

void zvButton::SetPictureWidth(long v) {
  pictureWidth_ = v;
  PropertyChanged("PictureWidth");
  Refresh();
}

void zvButton::SetPictureHeight(long v) {
  pictureHeight_ = v;
  PropertyChanged("PictureHeight");
  Refresh();
}

void zvButton::SetPictureSize(long v) {
  pictureSize_ = v;
  PropertyChanged("PictureSize");
  switch (v) {
    case size16x16:
      pictureWidth_ = pictureHeight_ = 16;
      break;
    case size24x24:
      pictureWidth_ = pictureHeight_ = 24;
      break;
    case size32x32:
      pictureWidth_ = pictureHeight_ = 32;
      break;
    case sizeDefault:
      // OriginalPicSizeW and OriginalPicSizeH were recorded by SetPicture or read from the bag;
      // without a picture the size is 32 by 32.
      if (CurrentPicture && CurrentPicture->type() != ctlhost::StdPicture::kNone) {
        pictureWidth_ = OriginalPicSizeW;
        pictureHeight_ = OriginalPicSizeH;
      } else {
        pictureWidth_ = pictureHeight_ = 32;
      }
      break;
    // For any other value the width and height stay as they were last set.
    default:
      break;
  }
  Refresh();
}

void zvButton::SetPictureHover(const ctlhost::Picture& v) {
  // Nothing is redrawn, because the picture is first used when the pointer next enters the button.
  pictureHover_ = v;
  PropertyChanged("PictureHover");
}

void zvButton::SetBackColor(std::uint32_t v) {
  backColor_ = v;
  // The surface must have the new colour before Refresh clears and repaints it.
  SetSurfaceColor(v);
  PropertyChanged("BackColor");
  Refresh();
}

void zvButton::SetForeColor(std::uint32_t v) {
  foreColor_ = v;
  PropertyChanged("ForeColor");
  SetSurfaceTextColor(v);
  Refresh();
}

com::Error zvButton::SetSoundOver(const com::Value& v) {
  long e = 0;
  const std::string s = v.ToString(&e);
  // A value that cannot become a string is refused before anything is stored, so the previous
  // sound stays.
  if (e) return com::MakeError(e, kSource);
  soundOver_ = s;
  PropertyChanged("SoundOver");
  return {};
}

void zvButton::SetSoundClick(const std::string& v) {
  soundClick_ = v;
  PropertyChanged("SoundClick");
}

void zvButton::SetDefCurHand(bool v) {
  defCurHand_ = v;
  PropertyChanged("DefCurHand");
}

void zvButton::SetMaskColor(std::uint32_t v) {
  maskColor_ = v;
  PropertyChanged("MaskColor");
  Refresh();
}

void zvButton::SetOffice2003Border(bool v) {
  office2003Border_ = v;
  Refresh();
}

void zvButton::SetOffice2003ButtonType(long v) {
  // Stored before the switch because the setters called below redraw on their own and must already
  // see the new type. Choosing a type is more than a change of look: depending on the case it also
  // replaces size, caption, text colour, font weight, border or corners.
  buttonType_ = v;
  switch (v) {
    case MenuButton:
      // At 96 dots per inch 15 twips make a pixel, so the width of 360 is 24 pixels, and the 375
      // used further down is 25.
      SetHeightTwips(350);
      SetWidthTwips(360);
      SetCaption("");
      break;
    case Frame:
      SetForeColor(0x8B4215);
      break;
    case CommandBar:
      SetHeightTwips(375);
      SetCaption("");
      SetRoundCorner(Both);
      break;
    case Label2003:
      SetHeightTwips(375);
      gFont_.SetBold(true);
      // The font's listener passes this on to the drawing font.
      break;
    case xButton:
      SetHeightTwips(255);
      SetWidthTwips(255);
      SetCaption("");
      SetOffice2003Border(true);
      break;
    default:
      // Types without a case of their own lose their rounded corners.
      SetRoundCorner(RoundNone);
  }
  PropertyChanged("Office2003ButtonType");
  Refresh();
}

void zvButton::SetAlignment(long v) {
  alignment_ = v;
  Refresh();
}

void zvButton::SetChecked(bool v) {
  checked_ = v;
  Refresh();
}

void zvButton::SetRoundCorner(long v) {
  roundCorner_ = v;
  PropertyChanged("RoundCorner");
  Refresh();
}

void zvButton::SetColorAdjust(const std::string& v) {
  colorAdjust_ = v;
  PropertyChanged("ColorAdjust");
  Refresh();
}

void zvButton::SetMenuSeperator(bool v) {
  menuSeperator_ = v;
  // The extra 90 twips are 6 pixels at 96 dots per inch, the same 6 that Refresh sets aside as
  // SeparatorWidth.
  if (buttonType_ == MenuButton) SetWidthTwips(v ? 450 : 360);
  PropertyChanged("MenuSeperator");
  Refresh();
}

void zvButton::SetForceTheme(long v) {
  forceTheme_ = v;
  PropertyChanged("ForceTheme");
  // The colours have to be chosen again before Refresh, which would otherwise paint with the
  // previous ones.
  ApplyColorScheme();
  Refresh();
}

// --- Persistence ---

com::Error zvButton::ReadProperties(const ctlhost::PropertyBag& bag) {
  using com::Value;
  // Holds the first conversion error. Once it is set, the readers below skip their conversion and
  // yield 0, false or an empty string, and the function returns that error at the end without
  // updating the access key or the layout.
  long e = 0;
  auto fail = [&] { return com::MakeError(e, kSource); };
  auto readLong = [&](const char* key, std::int32_t def) {
    return e ? 0 : bag.ReadProperty(key, Value(def)).ToLong(&e);
  };
  auto readBool = [&](const char* key, bool def) {
    return e ? false : bag.ReadProperty(key, Value(def)).ToBool(&e);
  };
  auto readText = [&](const char* key, const std::string& def) {
    const Value v = bag.ReadProperty(key, Value(def));
    // Stricter than the other readers: a number stored under a text key is a type mismatch and is
    // not turned into text. An empty value is let through.
    if (!e && v.type() != Value::Type::kString && !v.IsEmpty()) e = com::kErrTypeMismatch;
    return e ? std::string() : v.ToString(&e);
  };
  alignment_ = readLong("Alignment", Center);
  caption_ = readText("Caption", ambient().DisplayName);
  checked_ = readBool("Checked", false);
  picturePosition_ = readLong("PicturePosition", gbLEFT);
  CurrentPicture = bag.ReadPicture("Picture");
  pictureWidth_ = readLong("PictureWidth", 32);
  pictureHeight_ = readLong("PictureHeight", 32);
  // Assigned directly, not through SetPictureSize, which would overwrite the width and height just
  // read.
  pictureSize_ = readLong("PictureSize", size24x24);
  OriginalPicSizeW = readLong("OriginalPicSizeW", 32);
  OriginalPicSizeH = readLong("OriginalPicSizeH", 32);
  pictureHover_ = bag.ReadPicture("PictureHover");
  // Read from the same key as CurrentPicture, so that the first hover ends with the saved picture
  // on show again.
  NormalPicture = bag.ReadPicture("Picture");
  const bool enabled = readBool("Enabled", true);
  // After an error readBool yields false, which would disable the button; the state is therefore
  // changed only while all reads have succeeded.
  if (!e) setEnabled(enabled);
  SetDrawingFont(bag.ReadFont("Font", ambient().Font));
  gFont_ = bag.ReadFont("Font", ambient().Font);
  mouseIcon_ = bag.ReadPicture("MouseIcon");
  mousePointer_ = static_cast<std::int16_t>(readLong("MousePointer", 0));
  // A designed pointer shows from the start; the default one is the window's.
  if (mousePointer_ != 0) setCursor(PointerCursor(mousePointer_, mouseIcon_));
  showFocusRect_ = readBool("ShowFocusRect", false);
  backColor_ = static_cast<std::uint32_t>(readLong("BackColor", kDefaultBack));
  SetSurfaceColor(backColor_);
  foreColor_ = static_cast<std::uint32_t>(readLong("ForeColor", kButtonText));
  SetSurfaceTextColor(foreColor_);
  office2003Border_ = readBool("Office2003Border", true);
  buttonType_ = readLong("Office2003ButtonType", NavigationButton);
  // A Frame ignores the saved text colour and takes one that suits the theme: 0x8B4215 under theme
  // 5, white otherwise. This has to come after both ForeColor and the button type have been read.
  if (!e && buttonType_ == Frame) {
    foreColor_ = CurrentTheme == 5 ? 0x8B4215 : 0xFFFFFF;
    SetSurfaceTextColor(foreColor_);
  }
  {
    const Value v = bag.ReadProperty("SoundOver", Value(kDefaultOver));
    // Converts whatever type is stored, just as SetSoundOver accepts any value that can become a
    // string; readText would reject a number here.
    if (!e) soundOver_ = v.ToString(&e);
  }
  soundClick_ = readText("SoundClick", kDefaultClick);
  defCurHand_ = readBool("DefCurHand", false);
  maskColor_ = static_cast<std::uint32_t>(readLong("MaskColor", 0));
  roundCorner_ = readLong("RoundCorner", RoundNone);
  menuSeperator_ = readBool("MenuSeperator", false);
  forceTheme_ = readLong("ForceTheme", Default);
  colorAdjust_ = readText("ColorAdjust", "");
  if (e) return fail();
  // Needs the caption read above; the fields were set without SetCaption, so the key has not been
  // worked out yet.
  UpdateAccessKey();
  // Works out the face metrics, the focus rectangle and the corner region from the loaded values,
  // draws the button and raises Resize.
  OnResized();
  return {};
}

void zvButton::WriteProperties(ctlhost::PropertyBag& bag) const {
  using com::Value;
  // Colours are stored as signed 32-bit integers with the same bits, matching the casts in
  // ReadProperties.
  auto l = [](std::uint32_t v) { return Value(static_cast<std::int32_t>(v)); };
  auto n = [](long v) { return Value(static_cast<std::int32_t>(v)); };
  // The last argument of each call is the default. It has to equal the one ReadProperties uses for
  // the same key, or a property missing from the bag would come back with a different value.
  bag.WriteProperty("Alignment", n(alignment_), n(Center));
  bag.WriteProperty("Caption", Value(caption_), Value(ambient().DisplayName));
  bag.WriteProperty("Checked", Value(checked_), Value(false));
  bag.WriteProperty("PicturePosition", n(picturePosition_), n(gbLEFT));
  bag.WritePicture("Picture", CurrentPicture);
  bag.WriteProperty("PictureWidth", n(pictureWidth_), n(32));
  bag.WriteProperty("PictureHeight", n(pictureHeight_), n(32));
  bag.WriteProperty("PictureSize", n(pictureSize_), n(size24x24));
  bag.WriteProperty("OriginalPicSizeW", n(OriginalPicSizeW), n(32));
  bag.WriteProperty("OriginalPicSizeH", n(OriginalPicSizeH), n(32));
  bag.WritePicture("PictureHover", pictureHover_);
  bag.WriteProperty("Enabled", Value(isEnabled()), Value(true));
  // The designed font, never the smaller size a long caption is drawn in.
  bag.WriteFont("Font", gFont_, ambient().Font);
  bag.WritePicture("MouseIcon", mouseIcon_);
  bag.WriteProperty("MousePointer", n(mousePointer_), n(0));
  bag.WriteProperty("ShowFocusRect", Value(showFocusRect_), Value(false));
  bag.WriteProperty("BackColor", l(backColor_), Value(kDefaultBack));
  bag.WriteProperty("ForeColor", l(foreColor_), Value(kButtonText));
  bag.WriteProperty("Office2003Border", Value(office2003Border_), Value(true));
  bag.WriteProperty("Office2003ButtonType", n(buttonType_), n(NavigationButton));
  bag.WriteProperty("SoundOver", Value(soundOver_), Value(kDefaultOver));
  bag.WriteProperty("SoundClick", Value(soundClick_), Value(kDefaultClick));
  bag.WriteProperty("DefCurHand", Value(defCurHand_), Value(false));
  bag.WriteProperty("MaskColor", l(maskColor_), Value(0));
  bag.WriteProperty("RoundCorner", n(roundCorner_), n(RoundNone));
  bag.WriteProperty("MenuSeperator", Value(menuSeperator_), Value(false));
  bag.WriteProperty("ForceTheme", n(forceTheme_), n(Default));
  bag.WriteProperty("ColorAdjust", Value(colorAdjust_), Value(""));
}

// --- Input ---

void zvButton::Press(std::int16_t button, std::int16_t shift, float x, float y) {
  // Kept for later use: a double click repeats this press with the same arguments, and
  // OverTimerTick passes LastShift to MouseOut.
  LastButton = button;
  LastShift = shift;
  LastX = x;
  LastY = y;
  // Button 2 is the right one. It does not push the face down, but MouseDown is still raised for
  // it.
  if (button != 2) {
    Pressed = true;
    Refresh();
  }
  if (MouseDown) MouseDown(button, shift, x, y);
}

void zvButton::mousePressEvent(QMouseEvent* e) {
  if (buttonType_ == Frame) return;
  Press(static_cast<std::int16_t>(ctlhost::VbButton(e->button())),
        static_cast<std::int16_t>(ctlhost::VbShift(e->modifiers())),
        static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
}

// Qt reports the second press of a double click only through this event. Running Press again gives
// the second click its pressed face and its MouseDown, at the position remembered from the first.
void zvButton::mouseDoubleClickEvent(QMouseEvent*) {
  if (buttonType_ == Frame) return;
  // Held until mouseReleaseEvent, so that the release arrives here even when the pointer has moved
  // off the button.
  grabMouse();
  Press(LastButton, LastShift, LastX, LastY);
}

void zvButton::mouseReleaseEvent(QMouseEvent* e) {
  if (buttonType_ == Frame) return;
  releaseMouse();
  std::int16_t button = static_cast<std::int16_t>(ctlhost::VbButton(e->button()));
  std::int16_t shift = static_cast<std::int16_t>(ctlhost::VbShift(e->modifiers()));
  float x = static_cast<float>(e->position().x()), y = static_cast<float>(e->position().y());
  Pressed = false;
  if (button != 2) {
    // Letting go outside cancels the click: on a button 24 high, a release at y = 30 plays no
    // sound and raises no Click, though MouseUp still follows.
    if (Inside(x, y, width(), height())) {
      PlayWave();
      if (Click) Click();
    }
    Refresh();
  }
  if (MouseUp) MouseUp(button, shift, x, y);
}

void zvButton::mouseMoveEvent(QMouseEvent* e) {
  // These types have no hover state and raise no MouseMove.
  if (buttonType_ == Frame || buttonType_ == ToolBar || buttonType_ == CommandBar ||
      buttonType_ == ExplorerBar) {
    return;
  }
  std::int16_t button = static_cast<std::int16_t>(ctlhost::VbButtons(e->buttons()));
  std::int16_t shift = static_cast<std::int16_t>(ctlhost::VbShift(e->modifiers()));
  float x = static_cast<float>(e->position().x()), y = static_cast<float>(e->position().y());
  // Holds only for the first move after the pointer enters; until OverTimerTick clears Hover,
  // later moves go straight to MouseMove.
  if (Inside(x, y, width(), height()) && !Hover) {
    OverTimer.start();
    Hover = true;
    if (pictureHover_) CurrentPicture = pictureHover_;
    // MouseIn gets a copy, so whatever a handler does to it leaves the shift state for MouseMove
    // untouched.
    std::int16_t s = shift;
    if (MouseIn) MouseIn(s);
    Refresh();
    // Lets the hover face appear before MouseMove is raised. Other events, further moves and timer
    // ticks among them, can run inside this call, so Hover must already be set or the entry would
    // be handled twice.
    QCoreApplication::processEvents();
  }
  if (MouseMove) MouseMove(button, shift, x, y);
}

// Ends the hover once the window under the pointer is no longer this one. It stops the timer,
// restores the normal picture and raises MouseOut; the next entry starts the timer again.
void zvButton::OverTimerTick() {
  if (ctlhost::WindowUnderCursor() == hWnd()) return;
  OverTimer.stop();
  Hover = false;
  CurrentPicture = NormalPicture;
  // A timer tick carries no modifier keys, so the ones from the last press are used.
  std::int16_t shift = LastShift;
  if (MouseOut) MouseOut(shift);
  Refresh();
  // The button was left while held down. It is drawn once as released, then Pressed is set again,
  // so that coming back with the mouse button still down shows the pressed face.
  if (Pressed) {
    Pressed = false;
    Refresh();
    Pressed = true;
  }
}

void zvButton::keyPressEvent(QKeyEvent* e) {
  std::int16_t code = static_cast<std::int16_t>(ctlhost::VbKeyCode(e));
  std::int16_t shift = static_cast<std::int16_t>(ctlhost::VbShift(e->modifiers()));
  // Only the space bar latches: it clicks on its release, which frees the latch again, so a
  // key pressed before it must not take the space bar's click away.
  if (!KeyLatch && code == 32 && !e->isAutoRepeat()) {
    Pressed = true;
    Hover = true;
    spacePressed_ = true;
    Refresh();
    KeyLatch = true;
  }
  // Raised for each press, auto-repeat included; the latch above restricts only the pressed face
  // and the click.
  if (KeyDown) KeyDown(code, shift);
  const QString t = e->text();
  // Keys that produce no text, such as the arrows, raise KeyDown but no KeyPress.
  if (!t.isEmpty() && KeyPress) {
    // Only the first UTF-16 unit of the text is passed on.
    std::int16_t ascii = static_cast<std::int16_t>(t.at(0).unicode());
    KeyPress(ascii);
  }
}

void zvButton::keyReleaseEvent(QKeyEvent* e) {
  std::int16_t code = static_cast<std::int16_t>(ctlhost::VbKeyCode(e));
  std::int16_t shift = static_cast<std::int16_t>(ctlhost::VbShift(e->modifiers()));
  if (KeyUp) KeyUp(code, shift);
  // The space bar clicks on its release and lets the next key press show again.
  if (code == 32 && spacePressed_ && !e->isAutoRepeat()) {
    // The state is cleared and the face redrawn before Click is raised, so a handler that moves
    // the focus elsewhere finds the button already released.
    spacePressed_ = false;
    Pressed = false;
    KeyLatch = false;
    Refresh();
    PlayWave();
    if (Click) Click();
  }
}

void zvButton::focusInEvent(QFocusEvent*) {
  if (buttonType_ == Frame) return;
  HasFocus = true;
  Refresh();
}

void zvButton::focusOutEvent(QFocusEvent*) {
  HasFocus = false;
  // A press does not survive the loss of focus, so the button is not left drawn as held down.
  Pressed = false;
  // The space bar's release now goes elsewhere: free the latch, or space would never work here
  // again.
  if (spacePressed_) {
    spacePressed_ = false;
    KeyLatch = false;
  }
  Refresh();
}

com::Dispatch* zvButton::PictureObjectOf(const ctlhost::Picture& picture) {
  // No picture becomes a null object, which a late-bound caller sees as Nothing.
  if (!picture) return nullptr;
  for (const auto& o : pictureObjects_) {
    // Reuses the wrapper made earlier, so asking twice for the same picture gives the same object.
    if (o->picture() == picture) return o.get();
  }
  // The button owns the wrapper. It sits behind a unique_ptr, so pointers handed out before stay
  // valid when the list grows.
  return pictureObjects_.emplace_back(std::make_unique<ctlhost::PictureObject>(picture)).get();
}

}  // namespace zv

namespace zv {

const com::DispatchTable& zvButton::Table() const {
  using com::DispKind;
  using com::Value;
  using B = zvButton;
  using I32 = std::int32_t;
  // Built on the first call and shared by all buttons. For that reason the handlers capture no
  // button and take the one they act on from their Dispatch argument.
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    const std::string src = kSource;
    // These four helpers wrap plain accessors as handlers. The long ones narrow to 32 bits, which
    // keeps the bits of an unsigned colour, and the picture ones convert between pictures and
    // their wrapper objects.
    auto getLong = [](auto f) {
      return com::PropGet<B>([f](B& b) { return static_cast<I32>(f(b)); });
    };
    auto letLong = [src](auto f) { return com::PropLet<B, I32>(f, src); };
    auto getPicture = [](auto f) {
      return [f](com::Dispatch& d, com::DispArgs&, Value* r) {
        B& b = static_cast<B&>(d);
        *r = Value(b.PictureObjectOf(f(b)));
        return com::Error{};
      };
    };
    auto setPicture = [](auto f) {
      return [f](com::Dispatch& d, com::DispArgs& a, Value*) {
        ctlhost::Picture p;
        // An Error tests true on failure; returning here leaves the button's picture as it was.
        if (com::Error e = PictureArg(a, &p)) return e;
        f(static_cast<B&>(d), p);
        return com::Error{};
      };
    };
    // A property's get and its let or set share one id and differ only in the kind.
    t.Add("CurrentTheme", 0x4003003B, DispKind::kGet, getLong([](B& b) { return b.CurrentTheme; }));
    t.Add("CurrentTheme", 0x4003003B, DispKind::kLet,
          letLong([](B& b, I32 v) { b.CurrentTheme = v; }));
    t.Add("DeviceColors", 0x60030016, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, Value* r) {
            if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, kSource);
            long e = 0;
            // The device context arrives as a 32-bit integer and is cast to a handle below.
            const I32 hdc = a[0].ToLong(&e);
            if (e) return com::MakeError(e, kSource);
            *r = Value(static_cast<B&>(d).DeviceColors(static_cast<gdi::HDC>(hdc)));
            return com::Error{};
          });
    t.Add("Refresh", 0x60030022, DispKind::kMethod, com::Method<B>([](B& b) { b.Refresh(); }));
    // As a signed number this id is -512, the standard dispatch id of a font property.
    t.Add("Font", 0xFFFFFE00, DispKind::kGet, [](com::Dispatch& d, com::DispArgs&, Value* r) {
      *r = Value(static_cast<com::Dispatch*>(static_cast<B&>(d).fontObject_.get()));
      return com::Error{};
    });
    t.Add("Font", 0xFFFFFE00, DispKind::kSet, [](com::Dispatch& d, com::DispArgs& a, Value*) {
      if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, kSource);
      // The cast gives null for Nothing and for an object of another class, so both end in the
      // same error.
      auto* f = dynamic_cast<ctlhost::FontObject*>(a[0].ToObject());
      if (!f) return com::MakeError(com::kErrObjectNotSet, kSource);
      static_cast<B&>(d).SetFont(f->font());
      return com::Error{};
    });
    t.Add("GetButtonColor", 0x60030050, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, Value* r) {
            if (!a.empty()) return com::MakeError(com::kErrWrongArguments, kSource);
            B& b = static_cast<B&>(d);
            // The copy is refreshed on each call, but the object is built only once, because its
            // fields point into recordCopy_. An object obtained earlier therefore shows the new
            // colours after the next call.
            b.recordCopy_ = b.GetButtonColor();
            if (!b.recordObject_) b.recordObject_ = MenuColorObject(b.recordCopy_);
            *r = Value(b.recordObject_.get());
            return com::Error{};
          });
    t.Add("Enabled", 0x68030015, DispKind::kGet, com::PropGet<B>([](B& b) { return b.Enabled(); }));
    t.Add("Enabled", 0x68030015, DispKind::kLet,
          com::PropLet<B, bool>([](B& b, bool v) { b.SetEnabled(v); }, src));
    // Has no let entry, so the handle can only be read.
    t.Add("hWnd", 0x68030014, DispKind::kGet, getLong([](B& b) { return b.hWnd(); }));
    t.Add("MousePointer", 0x68030013, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.MousePointer(); }));
    t.Add("MousePointer", 0x68030013, DispKind::kLet,
          com::PropLet<B, std::int16_t>([](B& b, std::int16_t v) { b.SetMousePointer(v); }, src));
    t.Add("MouseIcon", 0x68030012, DispKind::kGet, getPicture([](B& b) { return b.MouseIcon(); }));
    t.Add("MouseIcon", 0x68030012, DispKind::kSet, setPicture([](B& b, const ctlhost::Picture& p) {
            b.SetMouseIcon(p);
          }));
    t.Add("ShowFocusRect", 0x68030011, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.ShowFocusRect(); }));
    t.Add("ShowFocusRect", 0x68030011, DispKind::kLet,
          com::PropLet<B, bool>([](B& b, bool v) { b.SetShowFocusRect(v); }, src));
    t.Add("Caption", 0x68030010, DispKind::kGet, com::PropGet<B>([](B& b) { return b.Caption(); }));
    t.Add("Caption", 0x68030010, DispKind::kLet,
          com::PropLet<B, std::string>([](B& b, const std::string& v) { b.SetCaption(v); }, src));
    t.Add("PicturePosition", 0x6803000F, DispKind::kGet,
          getLong([](B& b) { return b.PicturePosition(); }));
    t.Add("PicturePosition", 0x6803000F, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetPicturePosition(v); }));
    t.Add("Picture", 0x6803000E, DispKind::kGet, getPicture([](B& b) { return b.Picture(); }));
    t.Add("Picture", 0x6803000E, DispKind::kSet,
          setPicture([](B& b, const ctlhost::Picture& p) { b.SetPicture(p); }));
    t.Add("PictureWidth", 0x6803000D, DispKind::kGet,
          getLong([](B& b) { return b.PictureWidth(); }));
    t.Add("PictureWidth", 0x6803000D, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetPictureWidth(v); }));
    t.Add("PictureHeight", 0x6803000C, DispKind::kGet,
          getLong([](B& b) { return b.PictureHeight(); }));
    t.Add("PictureHeight", 0x6803000C, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetPictureHeight(v); }));
    t.Add("PictureSize", 0x6803000B, DispKind::kGet, getLong([](B& b) { return b.PictureSize(); }));
    t.Add("PictureSize", 0x6803000B, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetPictureSize(v); }));
    t.Add("PictureHover", 0x6803000A, DispKind::kGet,
          getPicture([](B& b) { return b.PictureHover(); }));
    t.Add("PictureHover", 0x6803000A, DispKind::kSet,
          setPicture([](B& b, const ctlhost::Picture& p) { b.SetPictureHover(p); }));
    t.Add("BackColor", 0x68030009, DispKind::kGet, getLong([](B& b) { return b.BackColor(); }));
    t.Add("BackColor", 0x68030009, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetBackColor(static_cast<std::uint32_t>(v)); }));
    t.Add("ForeColor", 0x68030008, DispKind::kGet, getLong([](B& b) { return b.ForeColor(); }));
    t.Add("ForeColor", 0x68030008, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetForeColor(static_cast<std::uint32_t>(v)); }));
    t.Add("SoundOver", 0x68030007, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.SoundOver(); }));
    // Passes the raw value on, because SetSoundOver does the conversion itself and returns its own
    // error.
    t.Add("SoundOver", 0x68030007, DispKind::kLet,
          com::PropLet<B, Value>([](B& b, const Value& v) { return b.SetSoundOver(v); }, src));
    t.Add("SoundClick", 0x68030006, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.SoundClick(); }));
    t.Add(
        "SoundClick", 0x68030006, DispKind::kLet,
        com::PropLet<B, std::string>([](B& b, const std::string& v) { b.SetSoundClick(v); }, src));
    t.Add("DefCurHand", 0x68030005, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.DefCurHand(); }));
    t.Add("DefCurHand", 0x68030005, DispKind::kLet,
          com::PropLet<B, bool>([](B& b, bool v) { b.SetDefCurHand(v); }, src));
    t.Add("MaskColor", 0x68030004, DispKind::kGet, getLong([](B& b) { return b.MaskColor(); }));
    t.Add("MaskColor", 0x68030004, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetMaskColor(static_cast<std::uint32_t>(v)); }));
    t.Add("Office2003Border", 0x68030003, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.Office2003Border(); }));
    t.Add("Office2003Border", 0x68030003, DispKind::kLet,
          com::PropLet<B, bool>([](B& b, bool v) { b.SetOffice2003Border(v); }, src));
    t.Add("Office2003ButtonType", 0x68030002, DispKind::kGet,
          getLong([](B& b) { return b.Office2003ButtonType(); }));
    t.Add("Office2003ButtonType", 0x68030002, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetOffice2003ButtonType(v); }));
    t.Add("Alignment", 0x68030001, DispKind::kGet, getLong([](B& b) { return b.Alignment(); }));
    t.Add("Alignment", 0x68030001, DispKind::kLet, letLong([](B& b, I32 v) { b.SetAlignment(v); }));
    t.Add("Checked", 0x68030000, DispKind::kGet, com::PropGet<B>([](B& b) { return b.Checked(); }));
    t.Add("Checked", 0x68030000, DispKind::kLet,
          com::PropLet<B, bool>([](B& b, bool v) { b.SetChecked(v); }, src));
    t.Add("RoundCorner", 0x68030025, DispKind::kGet, getLong([](B& b) { return b.RoundCorner(); }));
    t.Add("RoundCorner", 0x68030025, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetRoundCorner(v); }));
    t.Add("ColorAdjust", 0x68030051, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.ColorAdjust(); }));
    t.Add(
        "ColorAdjust", 0x68030051, DispKind::kLet,
        com::PropLet<B, std::string>([](B& b, const std::string& v) { b.SetColorAdjust(v); }, src));
    t.Add("MenuSeperator", 0x68030024, DispKind::kGet,
          com::PropGet<B>([](B& b) { return b.MenuSeperator(); }));
    t.Add("MenuSeperator", 0x68030024, DispKind::kLet,
          com::PropLet<B, bool>([](B& b, bool v) { b.SetMenuSeperator(v); }, src));
    t.Add("ForceTheme", 0x68030023, DispKind::kGet, getLong([](B& b) { return b.ForceTheme(); }));
    t.Add("ForceTheme", 0x68030023, DispKind::kLet,
          letLong([](B& b, I32 v) { b.SetForceTheme(v); }));
    // Declares the events by name and number; the methods above raise them through the callback
    // members of the same names.
    t.AddEvent("Click", 1).AddEvent("KeyDown", 2).AddEvent("KeyPress", 3).AddEvent("KeyUp", 4);
    t.AddEvent("MouseDown", 5).AddEvent("MouseMove", 6).AddEvent("MouseUp", 7);
    t.AddEvent("MouseIn", 8)
        .AddEvent("MouseOut", 9)
        .AddEvent("Resize", 10)
        .AddEvent("ThemeChange", 11);
    return t;
  }();
  return table;
}

}  // namespace zv
