/*
 * Turns an error number and an optional argument into the message shown for it. ErrorText looks
 * the number up in a constant table and copies the template found there, putting the argument
 * where the template has a bar. A number without an entry still yields a readable sentence that
 * names the number. Nothing here changes at run time, so a new error needs only a new row in the
 * table.
 */
#include "platform/jet/Status.h"

#include <array>
#include <utility>

namespace jet {
namespace {

// One row of the message table. Both members are constant expressions, which lets the whole table
// be constexpr, and the array takes its length from the rows listed, so there is no count to keep
// in step.
struct Text {
  int number;
  // Points to a string literal, which lives as long as the program, so nothing is owned or freed.
  // The bar is reserved for the argument and cannot appear in a message as itself.
  const char* text;
};

// The engine names its objects with "|"; the argument takes its place.
constexpr std::array kTexts = {
    Text{kInvalidArgument, "Invalid argument."},
    Text{kTooManyTransactions,
         "Could not start transaction; too many transactions already nested."},
    Text{kCommitWithoutBegin,
         "You tried to commit or rollback a transaction without first beginning a transaction."},
    Text{kTableLockedWhileOpening,
         "You tried to lock table '|' while opening it, but the table cannot be locked because it "
         "is currently in use.  Wait a moment, and then try the operation again."},
    Text{kTableExists, "Table '|' already exists."},
    Text{kCantFindFileObject, "The database engine could not find the object '|'."},
    Text{kObjectExists, "Object '|' already exists."},
    Text{kUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit."},
    Text{kNoCurrentRecord, "No current record."},
    Text{kDuplicateKey,
         "The changes you requested to the table were not successful because they would create "
         "duplicate values in the index, primary key, or relationship.  Change the data in the "
         "field or fields that contain duplicate data, remove the index, or redefine the index to "
         "permit duplicate entries and try again."},
    Text{kFileNotFound, "Could not find file '|'."},
    Text{kReadOnly, "Cannot update.  Database or object is read-only."},
    Text{kNotValidPassword, "Not a valid password."},
    Text{kInvalidPath,
         "'|' is not a valid path.  Make sure that the path name is spelled correctly and that "
         "you are connected to the server on which the file resides."},
    Text{kFileInUse, "Could not use '|'; file already in use."},
    Text{kCantOpenFile,
         "The database engine cannot open the file '|'.  It is already opened exclusively by "
         "another user, or you need permission to view its data."},
    Text{kTooFewParameters, "Too few parameters. Expected |."},
    Text{kCantExecuteSelect, "Cannot execute a select query."},
    Text{kUnknownName,
         "The database engine does not recognize '|' as a valid field name or expression."},
    Text{kSyntaxInExpression, "Syntax error (missing operator) in query expression '|'."},
    Text{kSyntaxInExpressionBare, "Syntax error (missing operator) in expression."},
    Text{kNoSuchTable,
         "The database engine cannot find the input table or query '|'.  Make sure it exists and "
         "that its name is spelled correctly."},
    Text{kSyntaxInFrom, "Syntax error in FROM clause."},
    Text{kSyntaxInOrderBy, "Syntax error in ORDER BY clause."},
    Text{kSyntaxInWhere, "Syntax error in WHERE clause."},
    Text{kSyntaxInUpdate, "Syntax error in UPDATE statement."},
    Text{kSyntaxInInsert, "Syntax error in INSERT INTO statement."},
    Text{kInvalidSqlStatement,
         "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
         "'UPDATE'."},
    Text{kUndefinedFunction, "Undefined function '|' in expression."},
    Text{kDiskFull, "Not enough space on disk."},
    Text{kDiskError, "Disk or network error."},
    Text{kOperationCanceled, "Operation canceled by user."},
    Text{kInvalidName,
         "'|' is not a valid name.  Make sure that it does not include invalid characters or "
         "punctuation and that it is not too long."},
    Text{kNotValidBookmark, "Not a valid bookmark."},
    Text{kNumericOverflow, "Numeric field overflow."},
    Text{kFieldTooSmall,
         "The field is too small to accept the amount of data you attempted to add.  Try "
         "inserting or pasting less data."},
    Text{kFieldNotUpdatable, "Field cannot be updated."},
    Text{kRecordDeleted, "Record is deleted."},
    Text{kDuplicateField, "Can't define field more than once."},
    Text{kDatabaseExists, "Database already exists."},
    Text{kTableInUseByProcess,
         "The database engine could not lock table '|' because it is already in use by another "
         "person or process."},
    Text{kUpdateLocked, "Could not update; currently locked."},
    Text{kInvalidOperation, "Invalid operation."},
    Text{kOperationNotSupported, "Operation is not supported for this type of object."},
    Text{kTableLockedByUser, "Couldn't lock table '|'; currently in use by another user."},
    Text{kNoFieldDefined, "No field defined--cannot append TableDef or Index."},
    Text{kItemNotFound, "Item not found in this collection."},
    Text{kFieldInIndex,
         "Can't delete a field that is part of an index or is needed by the system for "
         "relationships."},
    Text{kIndexExists, "Index already exists."},
    Text{kRequiredNull,
         "The field '|' cannot contain a Null value because the Required property for this field "
         "is set to True.  Enter a value in this field."},
    Text{kZeroLength, "Field '|' cannot be a zero-length string."},
    Text{kUnrecognizedFormat, "Unrecognized database format '|'."},
    Text{kDatabaseOpenedByUser,
         "You attempted to open a database that is already opened by another user or process.  "
         "Try again when the database is available."},
    Text{kObjectInCollection,
         "Can't append.  An object with that name already exists in the collection."},
    Text{kObjectInvalid, "Object invalid or no longer set."},
    Text{kConversionError, "Data type conversion error."},
    Text{kTypeMismatchInCriteria, "Data type mismatch in criteria expression."},
};

}  // namespace

// For kTableExists and "Orders" the result is "Table 'Orders' already exists." A template without
// a bar, such as the one for kNoCurrentRecord, ignores the argument. An empty argument simply
// leaves nothing between the quotes.
std::string ErrorText(int number, std::string_view argument) {
  // The rows are searched from the top and the first match wins, so a second row with the same
  // number would never be reached. The order of the rows has no other meaning.
  for (const Text& t : kTexts) {
    if (t.number != number) continue;
    std::string out;
    // The walk ends at the terminating null, which the literals in the table supply.
    for (const char* p = t.text; *p != '\0'; ++p) {
      // Only the template is scanned for bars. An argument that itself contains one, say "a|b", is
      // copied whole and not expanded again. If a template held several bars, each would receive
      // the same argument.
      if (*p == '|') {
        // The argument is a string_view and is appended by its length, so it need not be
        // null-terminated. It is copied into the result, which therefore does not depend on the
        // caller's buffer.
        out.append(argument);
      } else {
        out.push_back(*p);
      }
    }
    return out;
  }
  // Reached when no row has the number. The argument is dropped, and the number is put into the
  // sentence instead: if 7 had no row, the text would begin "Reserved error (7)". Callers thus get
  // a non-empty message for known and unknown numbers alike.
  return "Reserved error (" + std::to_string(number) + "); there is no message for this error.";
}

}  // namespace jet
