#pragma once
// What answers for one machine's classes: the local provider (this PC's facts) or the fixture
// provider of the tests. Namespaces and class names are matched without regard to case.

#include <string>
#include <vector>

#include "platform/wmi/HResult.h"
#include "platform/wmi/WbemObject.h"

namespace wmi {

struct ClassInfo {
  std::string name;
  std::string superclass;    // empty for a root class
  bool association = false;  // its instances tie two objects by reference properties
};

class Provider {
 public:
  virtual ~Provider() = default;
  // kOk and the instances in the provider's order; kInvalidNamespace for an unknown namespace,
  // kInvalidClass for an unknown class, kNotSupported for a class it knows but cannot give.
  [[nodiscard]] virtual HResult Instances(const std::string& nameSpace,
                                          const std::string& className,
                                          std::vector<Object>* out) = 0;
  // The classes of a namespace, in a fixed order; false for an unknown namespace.
  virtual bool Classes(const std::string& nameSpace, std::vector<ClassInfo>* out) = 0;
  // The credentials a named host of the provider takes; true and the pair when it asks for
  // some (this machine never does).
  virtual bool Login(const std::string& /*host*/, std::string* /*user*/,
                     std::string* /*password*/) {
    return false;
  }
  // Called before the registry provider of root\default is handed out: the local provider
  // puts its views of this machine's facts in place.
  virtual void OpenRegistry() {}
};

}  // namespace wmi
