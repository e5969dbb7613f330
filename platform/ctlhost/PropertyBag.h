#pragma once
// A control's saved properties: keys without regard to case, kept in the order they were
// first written, each a typed value, a font or a picture. A write equal to its default stores
// nothing (and drops a stored value), a read of a missing key gives its default. The text
// form is a JSON array of {"name", "type", "value"} objects, so form data in resources/ can
// be read and diffed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Value.h"
#include "platform/ctlhost/StdFont.h"
#include "platform/ctlhost/StdPicture.h"

namespace ctlhost {

class PropertyBag {
 public:
  com::Value ReadProperty(std::string_view name, const com::Value& defaultValue = {}) const;
  void WriteProperty(std::string_view name, const com::Value& value,
                     const com::Value& defaultValue = {});
  StdFont ReadFont(std::string_view name, const StdFont& defaultValue) const;
  void WriteFont(std::string_view name, const StdFont& value, const StdFont& defaultValue);
  // Null when missing.
  Picture ReadPicture(std::string_view name) const;
  // An empty or missing picture stores nothing.
  void WritePicture(std::string_view name, const Picture& value);

  bool Has(std::string_view name) const;
  std::vector<std::string> Keys() const;

  std::string ToJson() const;
  // False (with a reason) when the text is not such an array; the bag is then unchanged.
  [[nodiscard]] bool FromJson(std::string_view json, std::string* error = nullptr);

  // Values equal as the runtime compares them: numbers (and flags) by value, texts exactly.
  static bool SameValue(const com::Value& a, const com::Value& b);

 private:
  struct Entry {
    std::string name;
    com::Value value;
    std::optional<StdFont> font;
    Picture picture;
  };
  const Entry* Find(std::string_view name) const;
  Entry& Slot(std::string_view name);
  void Drop(std::string_view name);
  std::vector<Entry> entries_;
};

}  // namespace ctlhost
