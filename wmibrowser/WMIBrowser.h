#pragma once
// The WMI browser control object: its properties, Clear and the host operations over the
// thread's module state. Created by programmatic identifier from zvWMIBrowser.ocx.

#include "platform/com/WMIBrowser.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace wmibrowser {

class WMIBrowser : public com::WMIBrowser {
 public:
  WMIBrowser();
  ~WMIBrowser() override;

  std::string host() const override;
  void SetHost(const std::string& value) override;
  std::string User() const override;
  void SetUser(const std::string& value) override;
  std::string UserPassword() const override;
  void SetUserPassword(const std::string& value) override;
  void Connect() override;
  void Clear() override;
  bool apDebug() const override;
  void SetapDebug(bool value) override;
  com::WMIInfo GetHostWMIInfo(const std::string& hostName, const std::string& userName,
                              std::string& passWord, bool& getRes) override;
  wmi::Value GetHostWMIValue(const std::string& hostName, const std::string& userName,
                             std::string& passWord, bool& getRes, std::string& cimString,
                             std::string& mData) override;
  std::int16_t GetHostSystemStatus(const std::string& hostName, const std::string& userName,
                                   std::string& passWord, bool& getRes) override;
  int BorderStyle() const override { return borderStyle_; }
  void SetBorderStyle(int value) override { borderStyle_ = value; }
  int Appearance() const override { return appearance_; }
  void SetAppearance(int value) override { appearance_ = value; }
  std::string GetEDIDData(std::string& strMonitor, std::string& strEDID) override;
  std::string GetInstalledSoftware(const std::string& hostName, const std::string& userName,
                                   std::string& passWord, bool& getRes) override;

  WMIBrowserCore& core() { return core_; }

 private:
  WMIBrowserCore core_;
  int borderStyle_ = 1;
  int appearance_ = 1;
};

}  // namespace wmibrowser
