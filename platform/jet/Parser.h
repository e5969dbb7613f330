#pragma once
// Parser of the engine's SQL statements and criteria expressions.

#include <string_view>

#include "platform/jet/Ast.h"
#include "platform/jet/Status.h"

namespace jet::sql {

// A SELECT, UPDATE, DELETE or INSERT statement over one table (INSERT INTO ... SELECT: two).
Status ParseStatement(std::string_view text, Statement* out);

// A criteria expression as FindFirst and the WHERE clause take it.
Status ParseCriteria(std::string_view text, ExprPtr* out);

}  // namespace jet::sql
