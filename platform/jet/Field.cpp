/*
 * Derives a field's size and its fixed or variable attribute from its type. The constructor goes
 * through SetType, as later type changes do.
 */
#include "platform/jet/Field.h"

namespace jet {

int TypeSize(int type) {
  switch (type) {
    case kBoolean:
    case kByte:
      return 1;
    case kInteger:
      return 2;
    case kLong:
    case kSingle:
      return 4;
    case kCurrency:
    case kDouble:
    case kDate:
      return 8;
    case kText:
    case kBinary:
      return 255;
    default:
      return 0;
  }
}

Field::Field(std::string name, int type, int size) : name_(std::move(name)) {
  SetType(type);
  // Must follow SetType, which resets the size: kText with 50 gives 50, kLong with 50 stays 4.
  if (size > 0 && (type == kText || type == kBinary)) size_ = size;
}

void Field::SetType(int type) {
  type_ = type;
  size_ = TypeSize(type);
  attributes_ = (type == kText || type == kMemo || type == kBinary || type == kLongBinary)
                    ? kVariableField
                    : kFixedField;
}

}  // namespace jet
