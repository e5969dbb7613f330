#pragma once
// The proxy dialog: the connection kind (the system's settings, direct, or a named proxy) and
// the proxy's address and port, kept in the user's registry key and in the run's settings.

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace updalink {

class Form2 : public QDialog {
 public:
  explicit Form2(QWidget* parent = nullptr);

  // The handlers, as the buttons and options call them.
  void OptionClick(int index);
  void Command2Click();  // OK
  void Command1Click();  // Avbryt

  QRadioButton* Option(int index) const;
  QLineEdit* Text1() const { return text1_; }
  QLineEdit* Text2() const { return text2_; }
  QGroupBox* Frame1() const { return frame1_; }
  QPushButton* Button(int index) const { return index == 1 ? command1_ : command2_; }

  // Every way out without OK (Avbryt, the close box) puts back the kind found: kind 3 with the
  // old, often empty, address would fail every request of the run.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LoadForm();
  void EnableProxyFields(bool enabled);

  std::array<QRadioButton*, 3> options_{};  // indexes 0, 1, 3
  QGroupBox* frame1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  int foundType_ = 0;
};

}  // namespace updalink
