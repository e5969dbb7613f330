#pragma once
// The manager's popup colour picker: a caller sets the properties and asks ShowPicker for one
// colour from the palette grid, the web or system list, a screen pixel or the colour dialog.
// Colour values are 32-bit: 0x00BBGGRR, or 0x80000000 | index for system colour index 0..30.
// The popup's Qt events reach SubclassProcedure as the platform's numbered window messages so
// that every reaction can be driven headless.

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctlhost/StdPicture.h"
#include "platform/gdi/Gdi.h"

class QEventLoop;
#include <QPoint>
#include <QRect>
class QListWidget;
class QScrollBar;
class QWidget;

namespace colorpicker {

class PickerPopup;

// An array with its own lower bound (the programs' arrays keep theirs).
struct LongArray {
  int lower = 0;
  std::vector<std::int32_t> values;
  int upper() const { return lower + static_cast<int>(values.size()) - 1; }
};

enum PickerOptions : std::int32_t {
  NoDrag = 1,
  NoPaletteTab = 2,
  NoWebTab = 4,
  NoSystemTab = 8,
  KeepStartTab = 16,
  WebByLightness = 32,
  WebByHue = 64,
  WebBySaturation = 128,
  NoScreenPick = 256,
  AlignRight = 512,
  CenterVertical = 1024,
  CenterHorizontal = 2048,
  AlignBottom = 4096,
  NoBasicPalette = 8192,
  SystemByIndex = 16384,
  KeepSystemColors = 32768,
  ExtendedSystemColors = 65536,
  DialogFrame = 131072,
};

// Window messages the popup's procedure answers.
namespace msg {
constexpr int kDestroy = 2;
constexpr int kActivate = 6;
constexpr int kEraseBkgnd = 20;
constexpr int kSetCursor = 32;
constexpr int kDrawItem = 43;
constexpr int kKeyDown = 256;
constexpr int kCommand = 273;
constexpr int kVScroll = 277;
constexpr int kMouseMove = 512;
constexpr int kLButtonDown = 513;
constexpr int kLButtonUp = 514;
constexpr int kRButtonUp = 517;
constexpr int kMouseWheel = 522;
constexpr int kParentNotify = 528;
constexpr int kMoving = 534;
}  // namespace msg

// Key codes.
namespace vk {
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kEscape = 27;
constexpr int kPrior = 33;
constexpr int kNext = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
}  // namespace vk

class cColorPicker {
 public:
  cColorPicker();
  ~cColorPicker();
  cColorPicker(const cColorPicker&) = delete;
  cColorPicker& operator=(const cColorPicker&) = delete;

  // --- Interface ---
  void SubclassProcedure(bool before, bool& handled, long& returnValue, QWidget* window,
                         int message, long wParam, long lParam);
  std::int32_t ShowPicker(QWidget* owner, int startTab, std::int32_t options, int x, int y);

  std::int32_t InitialColor() const { return initialColor; }
  void SetInitialColor(std::int32_t v) { initialColor = v; }
  LongArray CustomPalette() const;
  void SetCustomPalette(const LongArray& v);
  LongArray PersonalPalette() const;
  void SetPersonalPalette(const LongArray& v);
  bool CancelError() const { return cancelError; }
  void SetCancelError(bool v) { cancelError = v; }
  std::int32_t LastErr() const;
  std::string LastErrDescription() const;
  void SetScreenCursor(std::shared_ptr<ctlhost::StdPicture> picture);
  std::shared_ptr<ctlhost::StdPicture> ScreenCursor() const { return screenCursor; }
  int MagFactor() const { return magFactor; }
  void SetMagFactor(int v);

  // Colour functions; they need no popup.
  static std::int32_t ConvertSysColor(std::int32_t color);
  static std::string ReturnNamedColorByValue(std::int32_t color, bool aqua, bool fuchsia);
  static std::int32_t ReturnInvertedColor(std::int32_t color);
  static std::int32_t ReturnGrayScale(std::int32_t color);
  static std::int32_t ReturnWebSafeColor(std::int32_t color);
  static std::string ReturnHTMLtag_ColorName(std::int32_t color, bool aqua, bool fuchsia);
  static std::string ReturnHTMLtag_RGB(std::int32_t color);
  static void ReturnRGBvalues(std::int32_t color, std::uint8_t& red, std::uint8_t& green,
                              std::uint8_t& blue);
  static bool InIDE() { return false; }

  // Message parameter helpers.
  static std::int32_t LoWord(std::int32_t v);
  static std::int32_t HiWord(std::int32_t v);
  static std::int32_t MakeLong(std::int32_t low, std::int32_t high);

  // --- Inside a run (public for the tests that drive it) ---
  // Builds the palette of this run from the options and the two arrays.
  void ComposePalette();
  void PadPalette(int& lastIndex);
  void LoadDefaultPalette();
  int CellFromPoint(int& x, int& y, bool allowEyedropper) const;
  gdi::Rect CellRect(int cell, bool inset) const;
  int GetPaletteScrollPos() const;
  bool IsTabVisible(int tab) const;
  int ChooseStartTab(int startTab) const;
  // Where the popup goes: its outer rectangle in screen pixels.
  gdi::Rect PlacePopup(int x, int y, int width, int height, const gdi::Rect& workArea) const;

  std::int32_t initialColor = 0;
  LongArray customPalette;
  bool hasCustomPalette = false;
  LongArray personalPalette;
  bool hasPersonalPalette = false;
  bool cancelError = false;
  std::shared_ptr<ctlhost::StdPicture> screenCursor;
  int magFactor = 4;
  int lastError = 0;
  std::int32_t resultColor = 0;
  std::int32_t options = 0;
  int currentTab = 0;
  QPointer<QWidget> hOwner;
  PickerPopup* hPopup = nullptr;
  QListWidget* hWebList = nullptr;
  QListWidget* hSystemList = nullptr;
  QScrollBar* hScrollBar = nullptr;
  QWidget* hTip = nullptr;
  QWidget* hMagnifier = nullptr;
  int uiState = 0;
  bool capturing = false;
  bool captureCursorSet = false;
  int gridLeft = 0;
  int gridTop = 0;
  int hotCell = 63;
  std::int32_t previewColor = 0;
  bool painting = false;
  std::vector<std::int32_t> paletteColors;
  gdi::Rect clientRect;
  int itemHeight = 0;
  std::int32_t lastMousePos = 0;
  // A drag by the tab strip: where the pointer holds the popup, and the picture shown while it
  // moves half transparent (the layered alpha is the window's opacity).
  bool dragging = false;
  QPoint dragGrip;
  QImage cpBMP;
  void SetMoveTranslucency(bool restore, bool end);
  // The palette scroll bar's state as composed (also kept without a scroll bar widget).
  int scrollMax = 0;
  int scrollPos = 0;
  bool scrollVisible = false;
  bool scrollDisabled = false;
  void SetPaletteScrollPos(int pos);

  // The two lists' contents in order: text and item data.
  struct ListItem {
    std::string text;
    std::int32_t data;
  };
  std::vector<ListItem> WebListItems() const;
  std::vector<ListItem> SystemListItems() const;
  void FillWebList();
  void FillSystemList();

  // The popup's drawing.
  void CreatePickerFont(int points);
  void ShowTab(int& tab, bool frameOnPreview);
  void DrawTabStrip(int tab, gdi::HDC dc);
  void DrawPalettePage(gdi::HDC dc, bool frameOnPreview);
  void HotTrackCell(int x, int y, bool fromClick, bool forced);
  void ShowTip(bool show, bool byKeyboard);
  std::string TipText() const;
  void DrawEyedropper(gdi::HDC dc, int x, int y);
  void Repaint();
  // Input.
  bool TabHitTest(int x, int y, bool forced, bool frameOnPreview);
  void HandleKey(int key, bool shift = false);
  void FinishPick(int x, std::int32_t valueOrRow, int code);
  void FormResult(std::int32_t value, bool error);
  void UpdatePersonalPalette();
  void VScroll(int code, int trackPos);
  // The platform's colour dialog; true when a colour was accepted.
  bool ShowColorDialog(int x, int y, bool fallback, QWidget* hide);
  // The dialog's custom colours of the last call, for tests.
  std::vector<std::int32_t> dialogCustomColors;
  std::int32_t dialogStartColor = 0;
  // Tests answer the dialog: the colour to accept, or none to cancel.
  std::function<bool(std::int32_t& color)> dialogHook;

  bool shiftHeld = false;
  // Capture mode and the magnifier.
  void SetCaptureMode(bool turnOn, bool release);
  void CaptureScreenColor(bool intoSavedImage);
  void ToggleMagnifier(bool paintFlag);
  // The magnifier's geometry for a pointer on a screen of that size.
  static QRect MagnifierRect(QPoint cursor, QSize screenSize);
  QImage magnifierImage;  // what the magnifier shows, for tests
  QImage savedPopup;      // the popup's capture-mode image while the magnifier is open
  bool popupDisabled = false;
  // Screen position of the last mouse message while capturing.
  std::function<QPoint()> capturePos;
  bool dialogOpen() const { return uiState == 2; }
  bool CreatePopup(int x, int y);
  void FillPages();
  void DestroyPopup();
  // Where the pointer is for a run placed at -1, -1, and the work area (tests set both).
  std::function<QPoint()> cursorPos;
  std::function<QRect()> workArea;
  gdi::HFONT hFont = 0;
  int scrollBarWidth = 17;
  QRect popupGeometry;
  // The work area the popup was placed in; the tip keeps inside it too.
  QRect popupWorkArea;
  QEventLoop* loop = nullptr;
  // Called once the popup is shown and drawn (tests drive the run from here).
  std::function<void()> onShown;

 private:
  // What a run still needs after the object was released inside its own modal loop.
  struct RunState {
    bool alive = true;
    std::int32_t result = 0;
  };
  std::shared_ptr<RunState> run_ = std::make_shared<RunState>();
};

}  // namespace colorpicker
