#pragma once
// This PC's classes, read at every enumeration from the files below the system root (proc,
// sys, etc, var/run/utmp), the registry layer and the sources of LocalSources.h. Linux has no
// Win32_ prefix of its own: the classes keep the platform's names so that callers find them.

#include "platform/wmi/Provider.h"

namespace wmi {

class LocalProvider : public Provider {
 public:
  HResult Instances(const std::string& nameSpace, const std::string& className,
                    std::vector<Object>* out) override;
  bool Classes(const std::string& nameSpace, std::vector<ClassInfo>* out) override;
  void OpenRegistry() override;
};

}  // namespace wmi
