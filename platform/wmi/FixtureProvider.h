#pragma once
// A provider read from a text file, standing for a machine in tests (ZENVOLTA_WMI_FIXTURE).
//
//   # a comment
//   @host pc17                      the provider also answers for this host
//   @login pc17 pc17\admin secret   that host takes only these credentials
//   @class root\WMI MSSmBios_RawSMBiosTables    a class without instances
//   @unsupported root\WMI MSStorageDriver_FailurePredictStatus
//   @missing root\WMI              the machine lacks one of the namespaces every one has
//                                   (root\cimv2, root\WMI, root\default with StdRegProv)
//   [root\cimv2:Win32_Processor]    one instance of the class follows
//   Name = Intel(R) Xeon(TM) CPU 2.40GHz
//   DeviceID : key = CPU0
//   CurrentClockSpeed : u32 = 2392
//   ThermalConstant1 : null
//   SMBiosData : u8[] = 0|26|255
//
// Types: s (text, the default), key (a text key), i, u8, u16, u32, u64 (text), b (true or
// false), r (real), dt (a date-time text), ref (an object path); "[]" makes an array of
// "|"-separated elements. In texts "\\" is a backslash and "\n" a line break; a ref keeps the
// escapes of object paths.

#include <map>
#include <string>
#include <vector>

#include "platform/wmi/Provider.h"

namespace wmi {

class FixtureProvider : public Provider {
 public:
  // False when the file cannot be read; a line that does not parse is skipped and counted.
  bool Load(const std::string& path);
  bool Parse(const std::string& text);
  int badLines() const { return badLines_; }

  bool NamesHost(const std::string& host) const;

  HResult Instances(const std::string& nameSpace, const std::string& className,
                    std::vector<Object>* out) override;
  bool Classes(const std::string& nameSpace, std::vector<ClassInfo>* out) override;
  bool Login(const std::string& host, std::string* user, std::string* password) override;

 private:
  struct ClassData {
    ClassInfo info;
    bool unsupported = false;
    std::vector<Object> instances;
  };
  struct NamespaceData {
    std::string name;
    std::vector<ClassData> classes;
  };
  ClassData* FindClass(const std::string& nameSpace, const std::string& className, bool create);
  NamespaceData* FindNamespace(const std::string& nameSpace, bool create);

  std::vector<NamespaceData> namespaces_;
  std::vector<std::string> hosts_;
  std::vector<std::string> missing_;
  std::map<std::string, std::pair<std::string, std::string>> logins_;  // upper-cased host
  int badLines_ = 0;
};

}  // namespace wmi
