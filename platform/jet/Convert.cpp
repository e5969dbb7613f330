/*
 * Converts in both directions between a caller's Value and what a database column holds. On the
 * way in, the field's type picks the rule and the value is checked, rounded or parsed before it
 * reaches a statement; failures come back as a Status. On the way out, SQLite's storage class of
 * the individual cell decides first and the field's type only refines the result, because SQLite
 * may hold a number in a text column or the reverse. ColumnValueInto is a shortcut for text and
 * blobs that hands every other cell to ColumnValue.
 */
#include "platform/jet/Convert.h"

#include <cmath>
#include <limits>

#include "base/text/Cp1252.h"
#include "platform/jet/TextCompare.h"

namespace jet::detail {
namespace {

// Whole numbers round half to even, as the engine converts to integers.
double RoundEven(double d) {
  // nearbyint follows the current rounding mode, to nearest even by default: 2.5 gives 2 and 3.5
  // gives 4, where std::round would make 3 of 2.5.
  return std::nearbyint(d);
}

}  // namespace

Status ConvertForField(const Field& f, const Value& v, Value* out) {
  // Null passes for every field type; whether the field accepts it is not decided here.
  if (v.IsNull()) {
    *out = Value();
    return Status();
  }
  switch (f.Type()) {
    case kText:
    case kMemo: {
      // A character takes one byte at least: only a text of more bytes can be too long.
      const auto tooLong = [&f](const std::string& t) {
        // The limit counts characters, not bytes. With size 5, "Mülle" has 6 bytes but 5
        // characters and passes, while "Müller" has 6 characters and fails. Size 0 means no limit,
        // and a memo is never too long.
        return f.Type() == kText && f.Size() > 0 && t.size() > static_cast<size_t>(f.Size()) &&
               text::Utf8ToU32(t).size() > static_cast<size_t>(f.Size());
      };
      if (v.kind() == Value::Kind::kText) {
        if (tooLong(v.AsText())) return Status::Error(kFieldTooSmall);
        // out may be v itself; the text is then already in place and must not be copied from its
        // own buffer.
        if (out != &v) out->AssignText(v.AsText().data(), v.AsText().size());
        return Status();
      }
      std::string t = v.ToText();
      if (tooLong(t)) return Status::Error(kFieldTooSmall);
      *out = Value::Text(std::move(t));
      return Status();
    }
    case kBoolean: {
      if (v.kind() == Value::Kind::kText) {
        if (SameName(v.AsText(), "True") || SameName(v.AsText(), "Yes")) {
          *out = Value::Boolean(true);
          return Status();
        }
        if (SameName(v.AsText(), "False") || SameName(v.AsText(), "No")) {
          *out = Value::Boolean(false);
          return Status();
        }
      }
      // Any other text, and every value that is not text, counts as a number: zero is False, the
      // rest True.
      double d;
      if (!v.ToDouble(&d)) return Status::Error(kConversionError);
      *out = Value::Boolean(d != 0);
      return Status();
    }
    case kByte:
    case kInteger:
    case kLong: {
      double d;
      if (!v.ToDouble(&d)) return Status::Error(kConversionError);
      // Rounding comes before the range check, so for a byte 255.4 becomes 255 and fits, while
      // 255.5 becomes 256 and overflows. The check in turn must precede the cast, since converting
      // a double outside the target's range is undefined.
      d = RoundEven(d);
      const double lo = f.Type() == kByte      ? 0
                        : f.Type() == kInteger ? -32768
                                               : std::numeric_limits<std::int32_t>::min();
      const double hi = f.Type() == kByte      ? 255
                        : f.Type() == kInteger ? 32767
                                               : std::numeric_limits<std::int32_t>::max();
      if (d < lo || d > hi) return Status::Error(kNumericOverflow);
      *out = Value::Long(static_cast<std::int32_t>(d));
      return Status();
    }
    case kCurrency:
    case kSingle:
    case kDouble: {
      double d;
      if (!v.ToDouble(&d)) return Status::Error(kConversionError);
      *out = Value::Double(d);
      return Status();
    }
    case kDate: {
      if (v.kind() == Value::Kind::kDate) {
        *out = v;
        return Status();
      }
      Date d;
      if (v.kind() == Value::Kind::kText) {
        // Text is parsed as a date; any other value is taken as a number that becomes the serial
        // directly.
        if (!ParseDateText(v.AsText(), &d)) return Status::Error(kConversionError);
      } else if (!v.ToDouble(&d.serial)) {
        return Status::Error(kConversionError);
      }
      *out = Value::FromDate(d);
      return Status();
    }
    default: {
      if (v.kind() == Value::Kind::kBinary) {
        *out = v;
      } else {
        const std::string t = v.ToText();
        *out = Value::Binary(std::basic_string<std::uint8_t>(t.begin(), t.end()));
      }
      // The size is counted in bytes and tested after the assignment, so on this error out has
      // already changed; use it only when the status is good.
      if (f.Type() == kBinary && f.Size() > 0 &&
          out->AsBinary().size() > static_cast<size_t>(f.Size())) {
        return Status::Error(kFieldTooSmall);
      }
      return Status();
    }
  }
}

Value ColumnValue(sqlite3_stmt* s, int i, int fieldType) {
  // The type has to be asked before any accessor is called, because an accessor may convert the
  // cell and the reported type is undefined afterwards.
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
      return Value();
    case SQLITE_INTEGER: {
      const sqlite3_int64 n = sqlite3_column_int64(s, i);
      // Any nonzero number reads as True, so the -1 the layer stores and a 1 written by another
      // program mean the same.
      if (fieldType == kBoolean) return Value::Boolean(n != 0);
      if (fieldType == kDate) return Value::FromDate(Date{static_cast<double>(n)});
      if (fieldType == kText || fieldType == kMemo) return Value::Text(std::to_string(n));
      // Integers beyond 32 bits become doubles: 3000000000 comes back as the double 3000000000.
      // Above 2^53 not every integer has an exact double.
      if (n >= std::numeric_limits<std::int32_t>::min() &&
          n <= std::numeric_limits<std::int32_t>::max()) {
        return Value::Long(static_cast<std::int32_t>(n));
      }
      return Value::Double(static_cast<double>(n));
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(s, i);
      if (fieldType == kDate) return Value::FromDate(Date{d});
      if (fieldType == kBoolean) return Value::Boolean(d != 0);
      return Value::Double(d);
    }
    case SQLITE_BLOB: {
      // An empty blob gives a null pointer and length 0, which still forms a valid empty range.
      auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
      const int n = sqlite3_column_bytes(s, i);
      return Value::Binary(std::basic_string<std::uint8_t>(p, p + n));
    }
    default: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      // The length comes from SQLite rather than from a terminator, so embedded zero characters
      // survive. It is asked after the text call, so it counts the UTF-8 bytes just fetched.
      std::string t(p, static_cast<size_t>(sqlite3_column_bytes(s, i)));
      if (fieldType == kDate) {
        // Text in a date column that does not parse as a stored date is returned as plain text
        // instead of being lost.
        Date d;
        if (DateFromStorage(t, &d)) return Value::FromDate(d);
      }
      return Value::Text(std::move(t));
    }
  }
}

void ColumnValueInto(sqlite3_stmt* s, int i, int fieldType, Value* out) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_BLOB: {
      auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
      out->AssignBinary(p, static_cast<size_t>(sqlite3_column_bytes(s, i)));
      return;
    }
    case SQLITE_TEXT:
      // Date text needs parsing and takes the general path; other text is copied straight into the
      // storage out already has, which saves an allocation per row.
      if (fieldType != kDate) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        out->AssignText(p, static_cast<size_t>(sqlite3_column_bytes(s, i)));
        return;
      }
      break;
    default:
      break;
  }
  *out = ColumnValue(s, i, fieldType);
}

}  // namespace jet::detail
