#pragma once
// The standard font object of controls: name, size in points and styles, with change notices
// that a control uses to redraw when its font changes.

#include <functional>
#include <string>
#include <vector>

class QFont;

namespace ctlhost {

class StdFont {
 public:
  StdFont() = default;
  StdFont(std::string name, double size, bool bold = false);
  // Copies the values, not the listeners.
  StdFont(const StdFont& other);
  StdFont& operator=(const StdFont& other);

  const std::string& Name() const { return name_; }
  double Size() const { return size_; }
  bool Bold() const { return weight_ >= 700; }
  bool Italic() const { return italic_; }
  bool Underline() const { return underline_; }
  bool Strikethrough() const { return strikethrough_; }
  int Weight() const { return weight_; }
  int Charset() const { return charset_; }

  // Each setter tells the listeners the property's name once the value changed.
  void SetName(const std::string& v);
  void SetSize(double v);
  void SetBold(bool v);
  void SetItalic(bool v);
  void SetUnderline(bool v);
  void SetStrikethrough(bool v);
  void SetWeight(int v);
  void SetCharset(int v);

  using Listener = std::function<void(const std::string& property)>;
  // A token for RemoveListener.
  int AddListener(Listener listener);
  void RemoveListener(int token);

  // The face to draw with: the installed family for the name, sized at 96 dpi.
  QFont ToQFont() const;
  bool SameAs(const StdFont& other) const;

 private:
  void Changed(const char* property);
  std::string name_ = "MS Sans Serif";
  double size_ = 8.25;
  int weight_ = 400;
  bool italic_ = false;
  bool underline_ = false;
  bool strikethrough_ = false;
  int charset_ = 0;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextToken_ = 1;
};

}  // namespace ctlhost
