#pragma once
// Turns parsed expressions into SQLite SQL over one table: names resolved against the table
// and quoted, literal values as bound parameters, text compared by the layer's collation.
// Internal.

#include <set>
#include <string>
#include <vector>

#include "platform/jet/Ast.h"
#include "platform/jet/Schema.h"
#include "platform/jet/Status.h"
#include "platform/jet/Value.h"

namespace jet::detail {

class SqlRenderer {
 public:
  // In a query an unknown name is a parameter the caller did not give (3061); in a criteria
  // text it is a name the engine does not know (3070).
  enum class Mode { kQuery, kCriteria };
  SqlRenderer(const TableSchema& table, Mode mode) : table_(table), mode_(mode) {}

  Status Condition(const sql::Expr& e, std::string* out);
  Status OrderTerm(const sql::OrderItem& item, std::string* out);
  // A value for a column: the literal converted to the column's type where it is one.
  Status Assigned(const sql::Expr& e, int field, std::string* out);
  // The field a column reference names, or -1 (recorded as unknown).
  int ResolveColumn(const sql::Expr& e);
  // After rendering: the unknown names of a query, if any, as 3061.
  Status Finish() const;

  const std::vector<Value>& Params() const { return params_; }
  // A parameter of the caller's own, numbered after those already rendered.
  std::string AddParam(Value v) { return Param(std::move(v)); }

 private:
  enum class T { kUnknown, kText, kNumber, kDate, kBoolean, kNull };
  Status Render(const sql::Expr& e, std::string* out, T* type);
  Status RenderCompared(const sql::Expr& e, T otherType, std::string* out, T* type);
  Status Call(const sql::Expr& e, std::string* out, T* type);
  std::string Param(Value v);
  T FieldClass(int field) const;

  const TableSchema& table_;
  Mode mode_;
  std::vector<Value> params_;
  std::set<std::string> unknown_;
};

}  // namespace jet::detail
