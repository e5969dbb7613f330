/*
 * Swaps the string numbers that a form was designed with for real texts and moves its controls off
 * the old default font. LocalizeForm gives each control of the form first to LocalizeTexts and
 * then to MoveFont. Every text goes through Treat, which asks Localized for the string of that
 * number and leaves the control alone when there is none. The two steps share no state, and the
 * font name comes in as an argument, not from UIFontName.
 */
#include "manager/shell/m_Localize.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>
#include <limits>

#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "manager/shell/m_Common.h"
#include "platform/gdi/System.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

// The string the design text names, if the table has it.
bool Localized(const QString& design, QString* out) {
  const double number = text::Val(design.toStdString());
  // Tested before rounding, because converting a value that does not fit has no defined result;
  // the limit also makes the later casts to int exact.
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<int>::max()) return false;
  const long id = RoundHalfEven(number);
  // Zero counts as no number, so a design text of 0.5, which rounds to 0, stays as it is.
  if (id == 0 || !strings::HasResString(strings::kManager, static_cast<int>(id))) return false;
  *out = QString::fromStdString(strings::LoadResString(strings::kManager, static_cast<int>(id)));
  return true;
}

// The setter runs only on a hit, so a control with ordinary text is never written to.
template <typename Get, typename Set>
void Treat(Get get, Set set) {
  QString text;
  if (Localized(get(), &text)) set(text);
}

// The first class that fits decides, and an object of none of these classes is left as it is.
void LocalizeTexts(QObject* control) {
  if (auto* b = qobject_cast<QPushButton*>(control)) {
    Treat([b] { return b->text(); }, [b](const QString& t) { b->setText(t); });
  } else if (auto* l = qobject_cast<QLabel*>(control)) {
    Treat([l] { return l->text(); }, [l](const QString& t) { l->setText(t); });
  } else if (auto* a = qobject_cast<QAction*>(control)) {
    Treat([a] { return a->text(); }, [a](const QString& t) { a->setText(t); });
  } else if (auto* z = dynamic_cast<zv::zvButton*>(control)) {
    // Caption, Tag and tooltip are looked up one by one, so each may hold its own number or plain
    // text.
    Treat([z] { return QString::fromStdString(z->Caption()); },
          [z](const QString& t) { z->SetCaption(t.toStdString()); });
    Treat([z] { return QString::fromStdString(z->extender().Tag); },
          [z](const QString& t) { z->extender().Tag = t.toStdString(); });
    // A tooltip has no access key, so the & that marks one in a caption is taken out.
    Treat([z] { return z->toolTip(); },
          [z](const QString& t) { z->setToolTip(QString(t).remove(u'&')); });
  } else if (auto* f = qobject_cast<QGroupBox*>(control)) {
    Treat([f] { return f->title(); }, [f](const QString& t) { f->setTitle(t); });
  } else if (auto* c = qobject_cast<QCheckBox*>(control)) {
    Treat([c] { return c->text(); }, [c](const QString& t) { c->setText(t); });
  } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
    for (int i = 0; i < tabs->count(); ++i)
      Treat([tabs, i] { return tabs->tabText(i); },
            [tabs, i](const QString& t) { tabs->setTabText(i, t); });
  } else if (auto* o = qobject_cast<QRadioButton*>(control)) {
    Treat([o] { return o->text(); }, [o](const QString& t) { o->setText(t); });
  }
}

void MoveFont(QObject* control, const std::string& uiFontName) {
  if (uiFontName.empty()) return;
  if (auto* z = dynamic_cast<zv::zvButton*>(control)) {
    const ctlhost::StdFont& font = z->Font();
    // 8.25 has an exact binary form, so comparing with == is reliable here.
    if (font.Name() == "MS Sans Serif" && font.Size() == 8.25) {
      ctlhost::StdFont moved = font;
      moved.SetName(uiFontName);
      moved.SetSize(9);
      z->SetFont(moved);
    }
    // A zvButton ends here whether or not its font was moved; its Font property decides, not the
    // widget font below.
    return;
  }
  auto* w = qobject_cast<QWidget*>(control);
  // Actions are objects but not widgets, so they leave here.
  if (w == nullptr) return;
  QFont font = w->font();
  // The designed default, in points or in the pixels the form loader gives 8.25 points.
  const int designPixels = static_cast<int>(std::lround(8.25 * gdi::kDpi / 72.0));
  // A QFont set in pixels reports -1 as its point size and the other way round, so both units are
  // tested. At 96 dots per inch 8.25 points would be 11 pixels.
  if (font.family() == "MS Sans Serif" &&
      (font.pointSizeF() == 8.25 || font.pixelSize() == designPixels)) {
    font.setFamily(QString::fromStdString(uiFontName));
    gdi::SetScreenPoints(font, 9);
    w->setFont(font);
  }
}

}  // namespace

long RoundHalfEven(double value) {
  // Relies on the default rounding mode of the C library: 2.5 gives 2 and 3.5 gives 4.
  return std::lrint(value);
}

void LocalizeForm(QWidget& form, const std::string& uiFontName) {
  // The count is taken once: controls made by a step are not visited.
  const std::vector<QObject*> controls = FormControlList(form);
  for (QObject* control : controls) {
    LocalizeTexts(control);
    MoveFont(control, uiFontName);
  }
}

std::string& UIFontName() {
  // Built at the first call and shared by all callers, who set the name through the returned
  // reference.
  static std::string name;
  return name;
}

}  // namespace manager
