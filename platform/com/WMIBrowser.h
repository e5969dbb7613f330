#pragma once
// The WMI browser control's interface, as its callers use it, and its host record.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wmi/CimValue.h"

class QWidget;

namespace com {

// The WMI host record: 34 members in this order, every one a variant (V) except SystemStatus.
// The control hands it out with the platform's variant (WMIInfo); the agent keeps its copy with
// its own variant type.
template <class V>
struct BasicWMIInfo {
  V SystemName, ComputerType, SerialNumber, CPU, CPUSpeed, CDROM, BiosVersion, Memory, MemoryTotal,
      Disk, HDC, Keyboard, Mouse, Monitor, OS, NetworkAdapter, MAC, HardDisk, Shares, SoundDevice,
      USBController, VideoController, VideoChip, VideoMemory, AssetTag, ChassisType, TapeDrive,
      UserName, SMBios, ThermalZoneTemperature;
  std::int16_t SystemStatus = 0;
  V StoragePreFailure, ErrorMessage, MonitorEDID;

  // Calls f(name, member) for the 33 variant members in record order.
  template <class F>
  void ForEachMember(F&& f) {
    f("SystemName", SystemName);
    f("ComputerType", ComputerType);
    f("SerialNumber", SerialNumber);
    f("CPU", CPU);
    f("CPUSpeed", CPUSpeed);
    f("CDROM", CDROM);
    f("BiosVersion", BiosVersion);
    f("Memory", Memory);
    f("MemoryTotal", MemoryTotal);
    f("Disk", Disk);
    f("HDC", HDC);
    f("Keyboard", Keyboard);
    f("Mouse", Mouse);
    f("Monitor", Monitor);
    f("OS", OS);
    f("NetworkAdapter", NetworkAdapter);
    f("MAC", MAC);
    f("HardDisk", HardDisk);
    f("Shares", Shares);
    f("SoundDevice", SoundDevice);
    f("USBController", USBController);
    f("VideoController", VideoController);
    f("VideoChip", VideoChip);
    f("VideoMemory", VideoMemory);
    f("AssetTag", AssetTag);
    f("ChassisType", ChassisType);
    f("TapeDrive", TapeDrive);
    f("UserName", UserName);
    f("SMBios", SMBios);
    f("ThermalZoneTemperature", ThermalZoneTemperature);
    f("StoragePreFailure", StoragePreFailure);
    f("ErrorMessage", ErrorMessage);
    f("MonitorEDID", MonitorEDID);
  }
};

using WMIInfo = BasicWMIInfo<wmi::Value>;

class WMIBrowser {
 public:
  static constexpr std::string_view kInterfaceId = "WMIBrowser";
  virtual ~WMIBrowser() = default;

  // The computer, user name and password of the next connection (shared by the thread's
  // controls).
  virtual std::string host() const = 0;
  virtual void SetHost(const std::string& value) = 0;
  virtual std::string User() const = 0;
  virtual void SetUser(const std::string& value) = 0;
  virtual std::string UserPassword() const = 0;
  virtual void SetUserPassword(const std::string& value) = 0;
  // Connects to `host` and shows its WMI classes.
  virtual void Connect() = 0;
  // Empties the views.
  virtual void Clear() = 0;
  virtual bool apDebug() const = 0;
  virtual void SetapDebug(bool value) = 0;
  // The host operations: quiet, the outcome in getRes.
  virtual WMIInfo GetHostWMIInfo(const std::string& hostName, const std::string& userName,
                                 std::string& passWord, bool& getRes) = 0;
  virtual wmi::Value GetHostWMIValue(const std::string& hostName, const std::string& userName,
                                     std::string& passWord, bool& getRes, std::string& cimString,
                                     std::string& mData) = 0;
  virtual std::int16_t GetHostSystemStatus(const std::string& hostName, const std::string& userName,
                                           std::string& passWord, bool& getRes) = 0;
  // 0: no border.
  virtual int BorderStyle() const = 0;
  virtual void SetBorderStyle(int value) = 0;
  // 0: flat, 1: three-dimensional.
  virtual int Appearance() const = 0;
  virtual void SetAppearance(int value) = 0;
  virtual std::string GetEDIDData(std::string& strMonitor, std::string& strEDID) = 0;
  virtual std::string GetInstalledSoftware(const std::string& hostName, const std::string& userName,
                                           std::string& passWord, bool& getRes) = 0;

  // The control's window for a form, made on first call under parent (needs a QApplication);
  // the control keeps ownership and works the same without it.
  virtual QWidget* Widget(QWidget* parent) = 0;
};

}  // namespace com
