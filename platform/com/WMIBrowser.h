#pragma once
// The WMI browser control's interface, as its callers use it.

#include <string>
#include <string_view>

namespace com {

class WMIBrowser {
 public:
  static constexpr std::string_view kInterfaceId = "WMIBrowser";
  virtual ~WMIBrowser() = default;

  // The computer to browse.
  virtual std::string host() const = 0;
  virtual void SetHost(const std::string& value) = 0;
  // Connects to `host` and shows its WMI classes.
  virtual void Connect() = 0;
  // 0: no border.
  virtual int BorderStyle() const = 0;
  virtual void SetBorderStyle(int value) = 0;
};

}  // namespace com
