#pragma once
// The about window: the program's version and a link to the product's web page.

#include <QLabel>
#include <QPushButton>

#include <string>

#include "platform/ctlhost/Form.h"

namespace manager {

// The product's web page (a setting of the build).
std::string ProductWebAddress();
// Opens a web address (http or https only) with the desktop's opener; false when refused.
bool OpenWebAddress(const std::string& address);

class frmAbout : public ctlhost::Form {
 public:
  explicit frmAbout(QWidget* parent = nullptr);

  void Label5_Click();

  QLabel* Version;
  QLabel* Label5;
  QPushButton* Command1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace manager
