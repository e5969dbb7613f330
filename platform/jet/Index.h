#pragma once
// An index definition: name, flags and the fields it covers.

#include <string>
#include <vector>

#include "platform/jet/Field.h"

namespace jet {

class Index {
 public:
  Index() = default;
  explicit Index(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  bool Unique() const { return unique_ || primary_; }
  void SetUnique(bool b) { unique_ = b; }
  bool Primary() const { return primary_; }
  void SetPrimary(bool b) { primary_ = b; }
  bool Required() const { return required_; }
  void SetRequired(bool b) { required_ = b; }
  bool IgnoreNulls() const { return ignoreNulls_; }
  void SetIgnoreNulls(bool b) { ignoreNulls_ = b; }
  bool Clustered() const { return clustered_; }
  void SetClustered(bool b) { clustered_ = b; }

  // The index's fields, in key order; only their names count.
  const std::vector<Field>& Fields() const { return fields_; }
  Field CreateField(std::string name) const { return Field(std::move(name), kText); }
  // 3367 when the index already has a field of that name.
  int AppendField(const Field& f);

 private:
  std::string name_;
  bool unique_ = false;
  bool primary_ = false;
  bool required_ = false;
  bool ignoreNulls_ = false;
  bool clustered_ = false;
  std::vector<Field> fields_;
};

}  // namespace jet
