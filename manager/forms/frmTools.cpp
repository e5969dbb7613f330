/*
 * Binds the eight links of the loaded form to their actions. A label and an icon button with the
 * same index both end in Link_Click: the label through eventFilter on a left release, the button
 * through its Click handler. Link_Click does no work itself but goes through context_, whose
 * shell, showModal and executeCommand are tested before use, so a link without its callback does
 * nothing. Controls are looked up by name and tested for null before use.
 */
#include "manager/forms/frmTools.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Localize.h"
#include "manager/tools/m_Tools.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/gdi/System.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

// Twips per pixel at 96 dpi (1440 / 96). Integer division drops the rest, so 50 twips become 3
// pixels.
constexpr int kTwips = 15;

std::string Key(const char* name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

// The icon of each link's button.
constexpr const char* kIcons[8] = {"discovery", "open", "find",   "disk",
                                   "new",       "ok",   "report", "properties"};

}  // namespace

frmTools::frmTools(ToolsContext context, QWidget* parent)
    : ctlhost::Form("frmTools", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  Label1 = forms::ControlAs<QLabel>(*this, "Label1");
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  for (int i = 0; i < 8; ++i) {
    Label[i] = forms::ControlAs<QLabel>(*this, Key("Label", i));
    zvButton[i] = dynamic_cast<zv::zvButton*>(forms::Control(*this, Key("zvButton", i)));
    if (Label[i]) {
      Label[i]->setCursor(Qt::PointingHandCursor);
      Label[i]->installEventFilter(this);
    }
    if (zvButton[i]) {
      zvButton[i]->SetPicture(forms::ControlPicture(kIcons[i]));
      // The index is captured by value, since the loop variable is gone when the click comes.
      zvButton[i]->Click = [this, i] { Link_Click(i); };
    }
  }
  for (int i = 0; i < 2; ++i) headLine[i] = forms::ControlAs<QLabel>(*this, Key("headLine", i));
  if (context_.holderBackColor) {
    const gdi::ColorRef c = gdi::ResolveOleColor(context_.holderBackColor());
    QPalette p = palette();
    // The red part lies in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
    p.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    setPalette(p);
    setAutoFillBackground(true);
  }
  LocalizeForm(*this, UIFontName());
}

void frmTools::Link_Click(int index) {
  if (index < 0 || index > 7) return;
  auto show = [this](const char* form, bool owner) {
    if (context_.showModal) context_.showModal(form, owner);
  };
  switch (index) {
    case 0:
      show("frmDiscovery", false);
      break;
    case 1:
      show("frmImport", false);
      break;
    case 2:
      show("frmDBTools", false);
      break;
    case 3:
      if (context_.shell) tools::CompactOpenDatabase(*context_.shell, context_.mainPointer);
      break;
    case 5:
      if (context_.shell)
        tools::VerifyOpenDatabase(*context_.shell, [this](bool busy) {
          if (busy)
            setCursor(Qt::WaitCursor);
          else
            unsetCursor();
        });
      break;
    case 4:
    // The caption is read at the click, so the dispatcher gets the text in the language then
    // shown.
    case 6:
      if (context_.executeCommand && Label[index])
        context_.executeCommand(Label[index]->text().toStdString());
      break;
    case 7:
      show("frmImportRules", true);
      break;
  }
}

bool frmTools::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    for (int i = 0; i < 8; ++i)
      if (watched == Label[i]) {
        Link_Click(i);
        // The release is consumed here and does not reach the label.
        return true;
      }
  return ctlhost::Form::eventFilter(watched, event);
}

void frmTools::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  if (!zvButton1) return;
  // A form 800 pixels wide gives 800 * 15 - 200 = 11800 twips, so zvButton1 becomes 786 pixels
  // wide.
  const int w = width() * kTwips - 200;
  const int h = height() * kTwips - 100;
  if (w <= 0 || h <= 0) return;  // too small to place
  zvButton1->setGeometry(0, 50 / kTwips, w / kTwips, h / kTwips);
  if (Label1) Label1->resize(zvButton1->width(), Label1->height());
  for (QLabel* line : headLine) {
    if (!line) continue;
    // The lines end 48 pixels before the right edge of zvButton1: at a width of 786 a line at x
    // 100 becomes 638 wide.
    const int right = zvButton1->width() - 720 / kTwips;
    line->resize(std::max(0, right - line->x()), line->height());
  }
}

}  // namespace manager
