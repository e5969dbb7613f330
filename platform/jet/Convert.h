#pragma once
// Conversion of values to a field's type and of SQLite's stored values back. Internal.

#include <sqlite3.h>

#include "platform/jet/Field.h"
#include "platform/jet/Status.h"
#include "platform/jet/Value.h"

namespace jet::detail {

// The value as the field stores it: 3421 when it cannot be converted, 3349 when a number does
// not fit, 3163 when a text is longer than the field's size.
Status ConvertForField(const Field& f, const Value& v, Value* out);

// Column i of the statement's current row as a value of the field's type.
Value ColumnValue(sqlite3_stmt* s, int i, int fieldType);
// The same into *out, reusing the storage of the text it held (reads of many rows).
void ColumnValueInto(sqlite3_stmt* s, int i, int fieldType, Value* out);

}  // namespace jet::detail
