#pragma once
// The About window: the program's picture, its version, the maker's notice and a link to the
// maker's web page, opened through the desktop's URL opener. A click elsewhere closes it.

#include <QDialog>

#include <functional>
#include <string>

#include "platform/ctlhost/DrawnControl.h"

class QLabel;
class QUrl;

namespace agentforms {

struct Form4Layout {
  ctlhost::TwipsRect client;
  ctlhost::TwipsRect label2;
  ctlhost::TwipsRect label3;
  ctlhost::TwipsRect label4;
};
Form4Layout Form4Geometry();

// "Version: " major "." minor revision, as the label shows it (3.1 revision 17: "3.117").
std::string VersionText(const std::string& versionWord, int major, int minor, int revision);

inline constexpr const char* kMakersAddress = "https://www.zenvolta.example/lumitax";
inline constexpr const char* kMakersNotice = "Copyright (C) Zenvolta AS";

class Form4 : public QDialog {
 public:
  using UrlOpener = std::function<bool(const QUrl&)>;
  // opener defaults to the desktop's URL opener.
  explicit Form4(QWidget* owner = nullptr, UrlOpener opener = {});
  QLabel* Label2() const { return label2_; }
  QLabel* Label3() const { return label3_; }
  QLabel* Label4() const { return label4_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* label2_;
  QLabel* label3_;
  QLabel* label4_;
  UrlOpener opener_;
};

}  // namespace agentforms
