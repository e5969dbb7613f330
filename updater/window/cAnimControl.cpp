/*
 * Plays a silent clip in a label made as a child of an owner widget. Public calls become open,
 * play and stop messages, and SendMessage carries them out on a QMovie. The source setters and
 * SetOwner both end in OpenClip, which does nothing until a window exists, so a source given early
 * is opened once an owner arrives. window_ and owner_ are guarded pointers because Qt may delete
 * either widget first.
 */
#include "updater/window/cAnimControl.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QWidget>

#include <strings.h>
#include <cerrno>

#include "platform/ctlhost/Window.h"

namespace updalink {

namespace {

// The one library the map knows, and the module handle it stands for.
constexpr const char* kSystemLibrary = "shell32.dll";
constexpr long kSystemLibraryHandle = 0x7C9C0000;
constexpr long kOwnModule = 0x00400000;

// The animation of a (library, number) pair, empty when it has none.
QString ResourceClip(long module, long id) {
  // The one pair with a clip; the empty result for others makes the open message answer 0, which
  // OpenClip reports as 45002.
  if (module == kSystemLibraryHandle && id == 170) return ":/updalink/download.gif";
  return {};
}

}  // namespace

cAnimControl::cAnimControl() = default;

cAnimControl::~cAnimControl() {
  // If the owner has already deleted its child label, window_ is null and this returns at once.
  DestroyAnimWindow();
}

com::Error cAnimControl::Raise(long number, std::string text) const {
  return com::MakeError(number, std::string(program_invocation_short_name) + ".cAnimControl",
                        std::move(text));
}

void cAnimControl::StartPlay(int From, int To_, int Repeat) {
  if (!clipOpen_ || !window_) return;
  // From goes in the low 16 bits and To_ in the high 16: 0 and -1 pack to 0xFFFF0000. The shift is
  // done unsigned so that it may reach the top bit.
  const long lParam = static_cast<long>(static_cast<std::uint32_t>(From & 0xFFFF) |
                                        (static_cast<std::uint32_t>(To_ & 0xFFFF) << 16));
  SendMessage(kAcmPlay, Repeat, lParam);
}

void cAnimControl::StopPlay() {
  if (!clipOpen_ || !window_) return;
  SendMessage(kAcmStop, 0, 0);
}

com::Error cAnimControl::SetFilename(const std::string& sFile) {
  CloseClip();
  resourceId_ = 0;
  resourceFileName_.clear();
  filename_ = sFile;
  return OpenClip();
}

com::Error cAnimControl::SetResourceId(int lId) {
  CloseClip();
  // The library name is kept, since number and library together name the resource.
  filename_.clear();
  resourceId_ = lId;
  return OpenClip();
}

com::Error cAnimControl::SetResourceFileName(const std::string& sFileName) {
  CloseClip();
  filename_.clear();
  resourceFileName_ = sFileName;
  // With no number set yet this finds no source and reports no error. On a live window the name
  // therefore goes first: a number alone is looked up in kOwnModule, which has no clip, and gives
  // 45002.
  return OpenClip();
}

com::Error cAnimControl::SetOwner(QWidget* oFormOrControl) {
  return AttachOwner(oFormOrControl);
}

void cAnimControl::SetStyleFlag(bool* field, bool value) {
  if (*field == value) return;
  *field = value;
  // Styles are applied at creation, so a change rebuilds the window. That closes the clip, and
  // StartPlay does nothing until a source setter or SetOwner opens one again.
  if (window_) CreateAnimWindow();
}

void cAnimControl::SetTransparent(bool bState) {
  SetStyleFlag(&transparent_, bState);
}
void cAnimControl::SetCentre(bool bState) {
  SetStyleFlag(&centre_, bState);
}
void cAnimControl::SetAutoPlay(bool bState) {
  SetStyleFlag(&autoPlay_, bState);
}

com::Error cAnimControl::OpenClip() {
  // The source is only remembered here; AttachOwner calls again after it has made the window.
  if (!window_) return {};
  if (resourceId_ != 0) {
    long module = kOwnModule;
    if (!resourceFileName_.empty()) {
      // The name is compared without regard to case, and another library fails before a message is
      // sent.
      if (strcasecmp(resourceFileName_.c_str(), kSystemLibrary) != 0)
        return Raise(45003, "Failed to load the resource library '" + resourceFileName_ + "'");
      ++libraryLoads_;
      resourceLibrary_ = module = kSystemLibraryHandle;
    }
    if (SendMessage(kAcmOpen, module, resourceId_) == 0)
      return Raise(45002,
                   "Failed to open the AVI from the resource " + std::to_string(resourceId_));
  } else {
    if (filename_.empty()) return {};
    // lParam is 1 because SendMessage takes a 0, 0 pair as a request to close, even when a file is
    // given.
    if (SendMessage(kAcmOpen, 0, 1, filename_) == 0)
      return Raise(45002, "Failed to open the file '" + filename_ + "'");
  }
  window_->show();
  // Measured before FitToOwner stretches the window again, so Width() and Height() give the frame
  // size of an uncentred clip; a centred one gives the size last fitted to the owner.
  const QPoint at = window_->mapToGlobal(QPoint(0, 0));
  clipLeft_ = at.x();
  clipTop_ = at.y();
  clipRight_ = at.x() + window_->width();
  clipBottom_ = at.y() + window_->height();
  FitToOwner();
  clipOpen_ = true;
  return {};
}

void cAnimControl::CloseClip() {
  if (window_) {
    // Must come before clipOpen_ is cleared, as StopPlay returns early without it.
    StopPlay();
    SendMessage(kAcmOpen, 0, 0);
    window_->hide();
  }
  resourceLibrary_ = 0;
  clipOpen_ = false;
}

com::Error cAnimControl::AttachOwner(QWidget* object) {
  // A null widget or one without a handle is ignored without an error, and the present owner and
  // window stay.
  if (!object || ctlhost::WindowHandle(object) == 0) return {};
  owner_ = object;
  if (!CreateAnimWindow()) return Raise(45001, "Could not create Animation Control.");
  return OpenClip();
}

bool cAnimControl::CreateAnimWindow() {
  if (window_) DestroyAnimWindow();
  if (!EnsureAnimateClass() || !owner_) return false;
  style_ = kStyleBase | (autoPlay_ ? kAcsAutoPlay : 0) | (transparent_ ? kAcsTransparent : 0) |
           (centre_ ? kAcsCenter : 0);
  window_ = new QLabel(owner_);
  window_->setGeometry(0, 0, 0, 0);
  window_->setAlignment(centre_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  // Transparent: the clip's background shows the owner; else the label paints its own.
  window_->setAutoFillBackground(!transparent_);
  window_->setAttribute(Qt::WA_TranslucentBackground, transparent_);
  window_->show();
  ++windowsCreated_;
  hWnd_ = ctlhost::WindowHandle(window_);
  FitToOwner();
  return true;
}

void cAnimControl::DestroyAnimWindow() {
  if (!window_) return;
  // Detaches and frees the movie while the label still exists.
  CloseClip();
  window_->hide();
  delete window_.data();
  window_ = nullptr;
  hWnd_ = 0;
}

void cAnimControl::FitToOwner() {
  if (!window_ || !owner_) return;
  window_->setGeometry(owner_->rect());
  window_->update();
}

bool cAnimControl::EnsureAnimateClass() {
  classReady_ = true;
  return classReady_;
}

long cAnimControl::SendMessage(unsigned msg, long wParam, long lParam, const std::string& file) {
  if (messageSent) messageSent(msg, wParam, lParam);
  if (!window_) return 0;
  switch (msg) {
    case kAcmOpen: {
      // setMovie takes no ownership, so the label lets go of the movie before movie_ frees it.
      window_->setMovie(nullptr);
      movie_.reset();
      if (wParam == 0 && lParam == 0) return 1;  // closes the clip
      const QString source =
          file.empty() ? ResourceClip(wParam, lParam) : QString::fromStdString(file);
      if (source.isEmpty()) return 0;
      auto movie = std::make_unique<QMovie>(source);
      if (!movie->isValid()) return 0;
      movie_ = std::move(movie);
      // Loads the first frame, which gives currentImage the size used for the resize below.
      movie_->jumpToFrame(0);
      window_->setMovie(movie_.get());
      // Without centring the window takes the clip's frame size.
      if (!centre_) window_->resize(movie_->currentImage().size());
      if (autoPlay_) movie_->start();
      return 1;
    }
    case kAcmPlay: {
      if (!movie_) return 0;
      // The signed 16-bit cast restores negative values: a half of 0xFFFF becomes -1 again.
      playFrom_ = static_cast<std::int16_t>(lParam & 0xFFFF);
      playTo_ = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
      repeatsLeft_ = static_cast<int>(wParam);
      movie_->jumpToFrame(playFrom_);
      movie_->start();
      return 1;
    }
    case kAcmStop:
      if (movie_) movie_->setPaused(true);
      return 1;
    default:
      return 0;
  }
}

}  // namespace updalink
