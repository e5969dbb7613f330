/*
 * Keeps an object's properties as a list in insertion order and builds its path from them. Lookups
 * scan that list without regard to case, so Set replaces a match instead of adding a second one.
 * The path methods rely on the key flags that Set leaves and on the names SetLocation stores.
 */
#include "platform/wmi/WbemObject.h"

#include "base/text/VbStrings.h"
#include "platform/wmi/Wql.h"

namespace wmi {

void Object::Set(const std::string& name, Value value, CimType type, bool isKey) {
  for (Property& p : properties_) {
    if (SameName(p.Name, name)) {
      p.value = std::move(value);
      p.type = type;
      // Once a key, a property stays one, so a later Set with the default isKey leaves the path
      // intact.
      p.isKey = p.isKey || isKey;
      return;
    }
  }
  properties_.push_back(Property{name, std::move(value), type, isKey});
}

const Property* Object::Find(const std::string& name) const {
  for (const Property& p : properties_) {
    if (SameName(p.Name, name)) return &p;
  }
  return nullptr;
}

Value Object::Get(const std::string& name) const {
  const Property* p = Find(name);
  return p ? p->value : Value();
}

bool Object::Has(const std::string& name) const {
  const Property* p = Find(name);
  return p && !p->value.IsNull() && !p->value.IsEmpty();
}

void Object::SetLocation(std::string server, std::string nameSpace) {
  server_ = std::move(server);
  namespace_ = std::move(nameSpace);
}

std::string Object::RelPath() const {
  std::string keys;
  for (const Property& p : properties_) {
    if (!p.isKey) continue;
    if (!keys.empty()) keys += ',';
    keys += p.Name + "=";
    // Integers go in bare, other kinds quoted: Index=3,Name="a".
    if (p.value.kind() == Value::Kind::kInteger) {
      keys += p.value.ToText();
    } else {
      keys += QuotePathValue(p.value.ToText());
    }
  }
  if (keys.empty()) return className_ + "=@";
  return className_ + "." + keys;
}

std::string Object::Path_() const {
  return "\\\\" + server_ + "\\" + namespace_ + ":" + RelPath();
}

}  // namespace wmi
