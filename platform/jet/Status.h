#pragma once
// Errors of the database layer: the engine's error numbers with their English texts.

#include <string>
#include <string_view>
#include <utility>

namespace jet {

// Error numbers the callers test; the numbers are the engine's own.
enum ErrorNumber : int {
  kOk = 0,
  kInvalidArgument = 3001,
  kTooManyTransactions = 3003,
  kCommitWithoutBegin = 3034,
  kCantFindFileObject = 3011,
  kTableExists = 3010,
  kObjectExists = 3012,
  kUpdateWithoutEdit = 3020,
  kNoCurrentRecord = 3021,
  kDuplicateKey = 3022,
  kFileNotFound = 3024,
  kReadOnly = 3027,
  kNotValidPassword = 3031,
  kInvalidPath = 3044,
  kFileInUse = 3045,
  kCantOpenFile = 3051,
  kTooFewParameters = 3061,
  kCantExecuteSelect = 3065,
  kUnknownName = 3070,
  kSyntaxInExpression = 3075,
  kNoSuchTable = 3078,
  kSyntaxInExpressionBare = 3077,
  kSyntaxInFrom = 3131,
  kSyntaxInOrderBy = 3138,
  kSyntaxInWhere = 3145,
  kSyntaxInUpdate = 3144,
  kSyntaxInInsert = 3134,
  kInvalidSqlStatement = 3129,
  kUndefinedFunction = 3085,
  kDiskFull = 3026,
  kDiskError = 3043,
  kOperationCanceled = 3059,
  kInvalidName = 3125,
  kNotValidBookmark = 3159,
  kNumericOverflow = 3349,
  kFieldTooSmall = 3163,
  kFieldNotUpdatable = 3164,
  kRecordDeleted = 3167,
  kDuplicateField = 3191,
  kDatabaseExists = 3204,
  kUpdateLocked = 3218,
  kInvalidOperation = 3219,
  kTableInUseByProcess = 3211,
  kOperationNotSupported = 3251,
  kTableLockedByUser = 3262,
  kTableLockedWhileOpening = 3009,
  kNoFieldDefined = 3264,
  kItemNotFound = 3265,
  kFieldInIndex = 3280,
  kIndexExists = 3284,
  kRequiredNull = 3314,
  kZeroLength = 3315,
  kUnrecognizedFormat = 3343,
  kDatabaseOpenedByUser = 3356,
  kObjectInCollection = 3367,
  kObjectInvalid = 3420,
  kConversionError = 3421,
  kTypeMismatchInCriteria = 3464,
  kReservedError = 3000,
};

// The engine's English text for an error number; "|" in the text stands for the argument.
std::string ErrorText(int number, std::string_view argument = {});

// Result of an operation: 0 and an empty description on success. Never dropped unread: a
// caller that has nothing to do on an error says so with a cast to void and its reason.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(int number, std::string description)
      : number_(number), description_(std::move(description)) {}
  static Status Error(int number, std::string_view argument = {}) {
    return Status(number, ErrorText(number, argument));
  }

  bool ok() const { return number_ == 0; }
  explicit operator bool() const { return ok(); }
  int Number() const { return number_; }
  const std::string& Description() const { return description_; }

 private:
  int number_ = 0;
  std::string description_;
};

}  // namespace jet
