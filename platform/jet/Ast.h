#pragma once
// The parsed form of the engine's SQL texts and criteria expressions.

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/jet/Value.h"

namespace jet::sql {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
  kLiteral,  // literal
  kColumn,   // [qualifier.]name
  kUnary,    // op: "NOT" or "-"
  kBinary,   // op: AND OR = <> < > <= >= + - * / \ MOD &
  kLike,     // args[0] Like args[1]; negated for Not Like
  kIsNull,   // args[0] Is [Not] Null
  kBetween,  // args[0] [Not] Between args[1] And args[2]
  kIn,       // args[0] [Not] In (args[1..])
  kCall,     // name(args)
};

struct Expr {
  ExprKind kind = ExprKind::kLiteral;
  Value literal;
  std::string qualifier;
  std::string name;
  std::string op;
  bool negated = false;
  std::vector<ExprPtr> args;
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
};

struct SelectStatement {
  bool star = true;
  std::vector<ExprPtr> columns;  // kColumn expressions when !star
  std::string table;
  ExprPtr where;
  std::vector<OrderItem> orderBy;
};

struct UpdateStatement {
  std::string table;
  std::vector<std::pair<ExprPtr, ExprPtr>> assignments;  // column, value
  ExprPtr where;
};

struct DeleteStatement {
  std::string table;
  ExprPtr where;
};

struct InsertStatement {
  std::string table;
  std::vector<ExprPtr> columns;
  std::vector<ExprPtr> values;
  // INSERT INTO ... SELECT: the rows come from this query instead of values.
  std::unique_ptr<SelectStatement> select;
};

using Statement = std::variant<SelectStatement, UpdateStatement, DeleteStatement, InsertStatement>;

}  // namespace jet::sql
