#pragma once
// A field (column) definition as the engine reports it: name, type, size, attributes and the
// rules for its values.

#include <string>

namespace jet {

// The engine's field type numbers.
enum FieldType : int {
  kBoolean = 1,
  kByte = 2,
  kInteger = 3,
  kLong = 4,
  kCurrency = 5,
  kSingle = 6,
  kDouble = 7,
  kDate = 8,
  kBinary = 9,
  kText = 10,
  kLongBinary = 11,
  kMemo = 12,
};

// Field attribute bits.
enum FieldAttribute : long {
  kFixedField = 1,
  kVariableField = 2,
  kAutoIncrField = 16,
};

class Field {
 public:
  Field() = default;
  // size 0 takes the type's own size (255 for text).
  Field(std::string name, int type, int size = 0);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int Type() const { return type_; }
  void SetType(int type);
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  long Attributes() const { return attributes_; }
  void SetAttributes(long a) { attributes_ = a; }
  bool AllowZeroLength() const { return allowZeroLength_; }
  void SetAllowZeroLength(bool b) { allowZeroLength_ = b; }
  bool Required() const { return required_; }
  void SetRequired(bool b) { required_ = b; }
  // The default as the engine writes it: a number ("0") or a quoted text ("""abc""").
  const std::string& DefaultValue() const { return defaultValue_; }
  void SetDefaultValue(std::string v) { defaultValue_ = std::move(v); }
  int OrdinalPosition() const { return ordinal_; }
  void SetOrdinalPosition(int o) { ordinal_ = o; }

  bool IsCounter() const { return type_ == kLong && (attributes_ & kAutoIncrField) != 0; }
  bool IsTextual() const { return type_ == kText || type_ == kMemo; }

 private:
  std::string name_;
  int type_ = kText;
  int size_ = 255;
  long attributes_ = kVariableField;
  bool allowZeroLength_ = false;
  bool required_ = false;
  std::string defaultValue_;
  int ordinal_ = 0;
};

// The size the engine reports for a type (text: its width, memo and long binary: 0).
int TypeSize(int type);

}  // namespace jet
