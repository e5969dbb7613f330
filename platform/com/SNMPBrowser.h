#pragma once
// The SNMP browser control's interface, as its callers use it.

#include <string>
#include <string_view>

namespace com {

class SNMPBrowser {
 public:
  static constexpr std::string_view kInterfaceId = "SNMPBrowser";
  virtual ~SNMPBrowser() = default;

  virtual bool DetailView() const = 0;
  virtual void SetDetailView(bool value) = 0;
  // 0: no border.
  virtual int BorderStyle() const = 0;
  virtual void SetBorderStyle(int value) = 0;
  // Adds the host to the control's tree and walks its SNMP sections into it; `answered`
  // becomes true when the host answered.
  virtual void AddHost(const std::string& hostName, const std::string& community,
                       bool& answered) = 0;
};

}  // namespace com
