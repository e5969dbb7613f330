#pragma once
// The SNMP browser control's interface, as its callers use it: the members in the order of the
// control's slots (a property's read before its write), then what a form needs to show it.
// An optional text left out is passed as the empty text, an optional flag as false.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace snmpbrowser {
struct Record;  // the SNMP host record (snmpbrowser/Record.h)
}

namespace com {

class SNMPBrowser {
 public:
  static constexpr std::string_view kInterfaceId = "SNMPBrowser";
  virtual ~SNMPBrowser() = default;

  virtual void Broadcast(const std::string& community) = 0;
  virtual void AddHostObject(const std::string& hostName, const std::string& community) = 0;
  // Walks the host into the tree; getRes becomes true when it answered.
  virtual void AddHost(const std::string& hostName, const std::string& community, bool& getRes) = 0;
  virtual snmpbrowser::Record GetHostSNMPInfo(const std::string& hostName,
                                              const std::string& community, bool& getRes) = 0;
  // The value's text; nullopt stands for the empty variant.
  virtual std::optional<std::string> GetSingleSNMPValue(const std::string& oidValue,
                                                        const std::string& hostName,
                                                        const std::string& community) = 0;
  virtual std::optional<std::int16_t> GetSNMPSystemState(std::int16_t snmpClient,
                                                         const std::string& host,
                                                         const std::string& community,
                                                         bool& getRes) = 0;
  virtual void Clear() = 0;
  virtual void AddTreeview(std::string& host, std::string& snmpErrorStatus, std::string& snmpObject,
                           std::string& snmpValue, std::string& SNMPCommunity) = 0;
  virtual std::string GetDataFile() = 0;
  virtual snmpbrowser::Record GetSNMPRecord() = 0;
  virtual void SaveToFile() = 0;
  virtual void OpenFile(std::string& zvbData) = 0;
  virtual bool DebugOpt() const = 0;
  virtual void SetDebugOpt(bool value) = 0;
  virtual bool DetailView() const = 0;
  virtual void SetDetailView(bool value) = 0;
  virtual std::string AddOid() const = 0;
  virtual void SetAddOid(const std::string& value) = 0;
  virtual bool DisableRefreshView() const = 0;
  virtual void SetDisableRefreshView(bool value) = 0;
  // 0 none, 1 fixed single.
  virtual int BorderStyle() const = 0;
  virtual void SetBorderStyle(int value) = 0;
  // 0 flat, 1 three-dimensional.
  virtual int Appearance() const = 0;
  virtual void SetAppearance(int value) = 0;

  // The control's window for a form, made on first call under parent (needs a QApplication);
  // the control keeps ownership and works the same without it.
  virtual QWidget* Widget(QWidget* parent) = 0;
};

}  // namespace com
