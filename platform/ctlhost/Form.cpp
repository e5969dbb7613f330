/*
 * Keeps a form's background in an image that a device context draws into and painting copies to
 * the window. A registry makes forms from named factories and lists the loaded ones; form and
 * registry point at each other, and Forget cuts both ends, so a destroyed form leaves no pointer
 * behind. Unloading runs the handlers, leaves the registry, hides the form and then deletes it. A
 * dispatch table offers the main operations by name.
 */
#include "platform/ctlhost/Form.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <algorithm>

#include "platform/ctlhost/Window.h"
#include "platform/gdi/System.h"

namespace ctlhost {

namespace {

// The parts are put together anew because Format_RGB32 wants a full top byte, then red, green and
// blue: 0xD4, 0xD0 and 0xC8 give 0xFFD4D0C8.
std::uint32_t FacePixel() {
  const gdi::ColorRef c = gdi::GetSysColor(gdi::kColorBtnFace);
  return 0xFF000000u | (gdi::RValue(c) << 16) | (gdi::GValue(c) << 8) | gdi::BValue(c);
}

}  // namespace

Form::Form(std::string name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
  setObjectName(QString::fromStdString(name_));
  // At least one pixel each way, as a QImage of zero width or height is null and cannot be painted
  // on.
  background_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  background_.fill(FacePixel());
  dc_ = gdi::CreateImageDC(&background_);
  gdi::SetBkMode(dc_, gdi::kTransparent);
}

Form::~Form() {
  // Still set when the form is deleted without Unload, as by its Qt parent; Unload leaves it null.
  if (registry_) registry_->Forget(this);
  gdi::DeleteDC(dc_);
}

long Form::hWnd() { return WindowHandle(this); }

// The division cuts toward zero, so 100 twips become 6 pixels; a negative size becomes 0.
void Form::MoveTwips(int left, int top, int w, int h) {
  setGeometry(left / 15, top / 15, std::max(0, w / 15), std::max(0, h / 15));
}

void Form::Show() {
  show();
  raise();
}

void Form::Unload() {
  if (unloading_) return;
  unloading_ = true;
  // A copy, since a handler may add another and so move the vector's storage; one added now does
  // not run.
  const auto handlers = unloadHandlers_;
  for (const auto& h : handlers) h();
  if (registry_) registry_->Forget(this);
  registry_ = nullptr;
  hide();
  // Inside the event loop the caller may be a handler of the form or of one of its widgets:
  // the form goes once control is back in the loop. Outside it nothing of the form runs, and
  // it goes at once.
  deleteLater();
  if (QThread::currentThread()->loopLevel() == 0) {
    QCoreApplication::sendPostedEvents(this, QEvent::DeferredDelete);
  }
}

void Form::AddUnloadHandler(std::function<void()> handler) {
  unloadHandlers_.push_back(std::move(handler));
}

void Form::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, background_);
}

void Form::resizeEvent(QResizeEvent*) {
  const int w = std::max(1, width()), h = std::max(1, height());
  if (w == background_.width() && h == background_.height()) return;
  QImage next(w, h, QImage::Format_RGB32);
  // The old drawing stays at the top left: growth shows the face colour, shrinking loses what is
  // cut off.
  next.fill(FacePixel());
  QPainter painter(&next);
  painter.drawImage(0, 0, background_);
  painter.end();
  background_ = std::move(next);
  gdi::SetDCImage(dc_, &background_);
}

const com::DispatchTable& Form::Table() const {
  using com::DispArgs;
  using com::DispKind;
  using com::Value;
  // Built once and shared by all forms, so the handlers get their form as an argument and capture
  // none.
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    auto self = [](com::Dispatch& d) -> Form& { return static_cast<Form&>(d); };
    t.Add("hWnd", -515, DispKind::kGet, [self](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(static_cast<std::int32_t>(self(d).hWnd()));
      return com::Error{};
    });
    t.Add("hDC", 0x3, DispKind::kGet, [self](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(static_cast<std::int32_t>(self(d).hDC()));
      return com::Error{};
    });
    t.Add("Name", 0x4, DispKind::kGet, [self](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(self(d).Name());
      return com::Error{};
    });
    t.Add("Visible", 0x5, DispKind::kGet, [self](com::Dispatch& d, DispArgs&, Value* r) {
      *r = Value(self(d).isVisible());
      return com::Error{};
    });
    t.Add("Visible", 0x5, DispKind::kLet, [self](com::Dispatch& d, DispArgs& a, Value*) {
      if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, self(d).Name());
      long e = 0;
      const bool v = a[0].ToBool(&e);
      if (e) return com::MakeError(e, self(d).Name());
      self(d).setVisible(v);
      return com::Error{};
    });
    t.Add("Move", 0x6, DispKind::kMethod, [self](com::Dispatch& d, DispArgs& a, Value*) {
      Form& f = self(d);
      if (a.empty() || a.size() > 4) return com::MakeError(com::kErrWrongArguments, f.Name());
      // Arguments left out keep the present place or size: 300 alone puts the left edge at pixel
      // 20. Nothing moves until all have converted.
      int v[4] = {f.x() * 15, f.y() * 15, f.width() * 15, f.height() * 15};
      for (std::size_t i = 0; i < a.size(); ++i) {
        long e = 0;
        v[i] = a[i].ToLong(&e);
        if (e) return com::MakeError(e, f.Name());
      }
      f.MoveTwips(v[0], v[1], v[2], v[3]);
      return com::Error{};
    });
    t.Add("Show", 0x7, DispKind::kMethod, [self](com::Dispatch& d, DispArgs&, Value*) {
      self(d).Show();
      return com::Error{};
    });
    return t;
  }();
  return table;
}

FormRegistry::~FormRegistry() {
  // One at a time from the list itself: unloading a form can destroy others (its children),
  // which leave the list as they go, so a copy taken first would hold freed forms.
  while (!loaded_.empty()) {
    Form* f = loaded_.back();
    f->Unload();  // takes it off the list, unless it was unloading already
    // A form already unloading returns from Unload still listed, and the loop would not end
    // without this. Being listed also shows that f still exists.
    if (!loaded_.empty() && loaded_.back() == f) Forget(f);
  }
}

void FormRegistry::Register(std::string name, Factory factory) {
  factories_[std::move(name)] = std::move(factory);
}

Form* FormRegistry::Get(std::string_view name) {
  for (Form* f : loaded_) {
    if (f->Name() == name) return f;
  }
  auto it = factories_.find(name);
  if (it == factories_.end()) return nullptr;
  Form* f = it->second();
  // A factory may give null, which is returned without being listed.
  if (f) Adopt(f);
  return f;
}

bool FormRegistry::IsFormLoaded(std::string_view name) const {
  return std::any_of(loaded_.begin(), loaded_.end(),
                     [&](const Form* f) { return f->Name() == name; });
}

void FormRegistry::Adopt(Form* form) {
  // A form already here is not listed twice; one from another registry leaves that first.
  if (!form || form->registry_ == this) return;
  if (form->registry_) form->registry_->Forget(form);
  form->registry_ = this;
  loaded_.push_back(form);
}

std::vector<Form*> FormRegistry::Forms() const { return loaded_; }

void FormRegistry::Forget(Form* form) {
  std::erase(loaded_, form);
  form->registry_ = nullptr;
}

}  // namespace ctlhost
