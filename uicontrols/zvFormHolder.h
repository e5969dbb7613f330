#pragma once
// The child-form holder: hosts one form of the program inside itself (the form becomes its
// child window, placed over it and shown); attaching another form unloads the previous one.
// It paints its own background, plain or the light-blue gradient, and on request the same
// gradient on the hosted form's background image.

#include <QPointer>

#include <functional>

#include "platform/com/Dispatch.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/PropertyBag.h"
#include "uicontrols/modCommon.h"

namespace zv {

class zvFormHolder : public ctlhost::DrawnControl, public com::Dispatch {
 public:
  enum FHThemeBackgroundType { None = 0, LightBlue = 5 };
  static constexpr std::int32_t kDefaultBackColor = 16706781;

  explicit zvFormHolder(QWidget* parent = nullptr);
  // Unloads a form still hosted, as Detach does.
  ~zvFormHolder() override;

  long CurrentTheme = 0;

  // Hosts the form; a BeforeAttach handler may put another form in its place. Error 91 when
  // there is no form (before anything is unloaded).
  com::Error Attach(ctlhost::Form*& frmChild);
  void Detach();
  void ShowForm();
  void DrawBackgroundChild();

  std::uint32_t BackColor() const { return BackColorValue; }
  void SetBackColor(std::uint32_t value);
  // Lets the program's pending events run before it answers.
  ctlhost::Form* ChildForm();
  com::Error SetChildForm(ctlhost::Form* form);
  bool HideChild() const { return HideChildFlag; }
  void SetHideChild(bool value) { HideChildFlag = value; }
  long ThemeBackground() const { return BackgroundType; }
  com::Error SetThemeBackground(long value);
  bool ThemeBackgroundChild() const { return BackgroundChild; }
  void SetThemeBackgroundChild(bool value);

  // Events; newForm refers to the variable Attach works on.
  std::function<void()> Resize;
  std::function<void(ctlhost::Form*& newForm)> BeforeAttach;
  std::function<void(ctlhost::Form*& newForm)> AfterAttach;

  void ReadProperties(const ctlhost::PropertyBag& bag);
  void WriteProperties(ctlhost::PropertyBag& bag) const;

  const com::DispatchTable& Table() const override;

  // What the drawing last measured, for tests.
  long pixelWidth() const { return PixelWidth; }
  long pixelHeight() const { return PixelHeight; }
  const tColor& colors() const { return Colors; }

 protected:
  void OnResized() override;

 private:
  void Measure();
  void Redraw();
  void RaiseResize();

  std::int16_t BackgroundType = 0;
  bool BackgroundChild = false;
  tColor Colors;
  long PixelWidth = 0;
  long PixelHeight = 0;
  long ChildHwnd = 0;
  QPointer<ctlhost::Form> Child;
  bool HideChildFlag = false;
  std::uint32_t BackColorValue = 0;
};

}  // namespace zv
