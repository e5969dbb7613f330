#pragma once
// A silent animation played in a child window of a form or control: a clip from a file or from
// an animation resource of a library. The platform's animation resources are not here: the one
// the updater plays is an animated image of our own, reached by the same library name and number.

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "platform/com/Value.h"

class QLabel;
class QMovie;
class QWidget;

namespace updalink {

class cAnimControl {
 public:
  // The animation window's messages, with their numbers.
  static constexpr unsigned kAcmOpen = 1124;
  static constexpr unsigned kAcmPlay = 1125;
  static constexpr unsigned kAcmStop = 1126;
  // Window styles.
  static constexpr unsigned kStyleBase = 0x50000000;  // child, visible
  static constexpr unsigned kAcsCenter = 1;
  static constexpr unsigned kAcsTransparent = 2;
  static constexpr unsigned kAcsAutoPlay = 4;

  cAnimControl();
  ~cAnimControl();
  cAnimControl(const cAnimControl&) = delete;
  cAnimControl& operator=(const cAnimControl&) = delete;

  void StartPlay(int From, int To_, int Repeat);
  void StopPlay();

  // The setters give the error they raise (0 when none): 45001 to 45003.
  const std::string& Filename() const { return filename_; }
  com::Error SetFilename(const std::string& sFile);
  int ResourceId() const { return resourceId_; }
  com::Error SetResourceId(int lId);
  const std::string& ResourceFileName() const { return resourceFileName_; }
  com::Error SetResourceFileName(const std::string& sFileName);
  QWidget* Owner() const { return owner_; }
  com::Error SetOwner(QWidget* oFormOrControl);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool bState);
  bool Centre() const { return centre_; }
  void SetCentre(bool bState);
  bool AutoPlay() const { return autoPlay_; }
  void SetAutoPlay(bool bState);
  int Width() const { return clipRight_ - clipLeft_; }
  int Height() const { return clipBottom_ - clipTop_; }
  long hWnd() const { return hWnd_; }

  // What tests look at: the window and its clip, the messages sent, loads and creations.
  QLabel* Window() const { return window_; }
  QMovie* Movie() const { return movie_.get(); }
  bool ClipOpen() const { return clipOpen_; }
  unsigned Style() const { return style_; }
  int LibraryLoads() const { return libraryLoads_; }
  int WindowsCreated() const { return windowsCreated_; }
  std::function<void(unsigned msg, long wParam, long lParam)> messageSent;

 private:
  com::Error OpenClip();
  void CloseClip();
  com::Error AttachOwner(QWidget* object);
  bool CreateAnimWindow();
  void DestroyAnimWindow();
  void FitToOwner();
  bool EnsureAnimateClass();
  void SetStyleFlag(bool* field, bool value);
  // The window's answer to a message; 0 is a failure.
  long SendMessage(unsigned msg, long wParam, long lParam, const std::string& file = {});
  com::Error Raise(long number, std::string text) const;

  bool autoPlay_ = false;
  std::string filename_;
  std::string resourceFileName_;
  int resourceId_ = 0;
  bool clipOpen_ = false;
  long resourceLibrary_ = 0;
  long hWnd_ = 0;
  bool classReady_ = false;
  QPointer<QWidget> owner_;
  bool transparent_ = false;
  bool centre_ = false;
  int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;

  QPointer<QLabel> window_;
  std::unique_ptr<QMovie> movie_;
  unsigned style_ = 0;
  int playFrom_ = 0, playTo_ = -1, repeatsLeft_ = -1;
  int libraryLoads_ = 0;
  int windowsCreated_ = 0;
};

}  // namespace updalink
