#pragma once
// One instance (or class object) as the scripting interface shows it: its class, its
// properties in the provider's fixed order (names found without regard to case) and its path.

#include <string>
#include <vector>

#include "platform/wmi/CimValue.h"

namespace wmi {

struct Property {
  std::string Name;
  Value value;
  CimType type = CimType::kString;
  bool isKey = false;
};

class Object {
 public:
  Object() = default;
  explicit Object(std::string className) : className_(std::move(className)) {}

  const std::string& className() const { return className_; }
  // Sets (or adds at the end) a property.
  void Set(const std::string& name, Value value, CimType type = CimType::kString,
           bool isKey = false);
  // The property of that name without regard to case, or null.
  const Property* Find(const std::string& name) const;
  // Its value; unset when the class has no such property.
  Value Get(const std::string& name) const;
  // True when the property exists and holds a value (not null).
  bool Has(const std::string& name) const;
  const std::vector<Property>& Properties_() const { return properties_; }

  // Where it lives, for its path.
  void SetLocation(std::string server, std::string nameSpace);
  const std::string& server() const { return server_; }
  const std::string& nameSpace() const { return namespace_; }
  // The relative path: Class.Key="value",... (Class=@ for a class without keys).
  std::string RelPath() const;
  // The full path: \\SERVER\namespace:relative path.
  std::string Path_() const;

 private:
  std::string className_;
  std::vector<Property> properties_;
  std::string server_;
  std::string namespace_;
};

}  // namespace wmi
