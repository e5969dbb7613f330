/*
 * Walks a parsed expression tree from the leaves up and builds SQLite text for it. Render hands
 * back each operand's text together with a coarse type T, which decides where collation is added
 * and how a neighbouring literal is converted. Condition, OrderTerm and Assigned lead into this
 * walk and share params_ and unknown_, so fragments from one renderer belong to one statement. In
 * a query, Finish has to be checked before the SQL is run, because unknown columns were written as
 * NULL. The table is held by reference and must outlive the renderer.
 */
#include "platform/jet/SqlRender.h"

#include <cctype>

#include "platform/jet/Connection.h"
#include "platform/jet/TextCompare.h"

namespace jet::detail {
namespace {

std::string AsciiUpper(std::string s) {
  // toupper is undefined for negative values other than EOF, so a char that may be signed goes
  // through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const std::string kCollate = std::string(" COLLATE ") + kCollation;

}  // namespace

// The number is the value's one-based place in params_: the first value gives ?1, the next ?2.
// Because placeholders are numbered, a fragment can be repeated, or joined out of rendering order,
// and still bind correctly.
std::string SqlRenderer::Param(Value v) {
  params_.push_back(std::move(v));
  return "?" + std::to_string(params_.size());
}

// The index is used unchecked, so a -1 from ResolveColumn must be dealt with before coming here.
SqlRenderer::T SqlRenderer::FieldClass(int field) const {
  switch (table_.fields[field].Type()) {
    case kText:
    case kMemo:
      return T::kText;
    case kDate:
      return T::kDate;
    case kBoolean:
      return T::kBoolean;
    case kBinary:
    case kLongBinary:
      // RenderCompared has no conversion for kUnknown, so a literal beside a binary column keeps
      // its own type.
      return T::kUnknown;
    default:
      return T::kNumber;
  }
}

int SqlRenderer::ResolveColumn(const sql::Expr& e) {
  if (e.qualifier.empty() || SameName(e.qualifier, table_.name)) {
    const int i = table_.FindField(e.name);
    if (i >= 0) return i;
  }
  // The set holds upper-case names, so Foo and foo count as one missing parameter. A foreign
  // qualifier is kept in the name, which makes A.Foo and B.Foo two.
  unknown_.insert(UpperText(e.qualifier.empty() ? e.name : e.qualifier + "." + e.name));
  return -1;
}

Status SqlRenderer::Finish() const {
  // Two distinct unknown names give the argument "2". In criteria mode Render has already failed
  // at the first unknown name, so nothing is reported here.
  if (mode_ == Mode::kQuery && !unknown_.empty()) {
    return Status::Error(kTooFewParameters, std::to_string(unknown_.size()));
  }
  return Status();
}

Status SqlRenderer::Condition(const sql::Expr& e, std::string* out) {
  T t;
  return Render(e, out, &t);
}

Status SqlRenderer::OrderTerm(const sql::OrderItem& item, std::string* out) {
  T t;
  Status s = Render(*item.expr, out, &t);
  if (!s.ok()) return s;
  // COLLATE belongs to the expression and must stand before DESC.
  if (t == T::kText) *out += kCollate;
  if (item.descending) *out += " DESC";
  return s;
}

Status SqlRenderer::Assigned(const sql::Expr& e, int field, std::string* out) {
  T t;
  // Going through RenderCompared binds the text '12' as the number 12 for a numeric column; text
  // that is no number fails with kTypeMismatchInCriteria.
  return RenderCompared(e, FieldClass(field), out, &t);
}

// A literal beside a typed operand takes that operand's type, as the engine converts it.
Status SqlRenderer::RenderCompared(const sql::Expr& e, T otherType, std::string* out, T* type) {
  // Only non-null literals are converted. Columns, calls and compound expressions keep the type
  // they render with.
  if (e.kind != sql::ExprKind::kLiteral || e.literal.IsNull()) return Render(e, out, type);
  const Value& v = e.literal;
  switch (otherType) {
    case T::kNumber: {
      if (v.kind() == Value::Kind::kText) {
        double d;
        if (!v.ToDouble(&d)) return Status::Error(kTypeMismatchInCriteria);
        *out = Param(Value::Double(d));
        *type = T::kNumber;
        return Status();
      }
      break;
    }
    case T::kDate: {
      if (v.kind() == Value::Kind::kText) {
        Date d;
        if (!ParseDateText(v.AsText(), &d)) return Status::Error(kTypeMismatchInCriteria);
        *out = Param(Value::FromDate(d));
        *type = T::kDate;
        return Status();
      }
      double n;
      // A number beside a date is taken as the date's serial value, the same double that Date
      // holds.
      if (v.kind() != Value::Kind::kDate && v.ToDouble(&n)) {
        *out = Param(Value::FromDate(Date{n}));
        *type = T::kDate;
        return Status();
      }
      break;
    }
    case T::kBoolean: {
      double n;
      // The words True and False are tested before the numeric route below, which turns 0 into
      // False and any other number, such as 5, into True.
      if (v.kind() == Value::Kind::kText &&
          (SameName(v.AsText(), "True") || SameName(v.AsText(), "False"))) {
        *out = Param(Value::Boolean(SameName(v.AsText(), "True")));
        *type = T::kBoolean;
        return Status();
      }
      if (v.kind() != Value::Kind::kBoolean && v.ToDouble(&n)) {
        *out = Param(Value::Boolean(n != 0));
        *type = T::kBoolean;
        return Status();
      }
      break;
    }
    case T::kText:
      // Only dates are turned into text here. A number beside a text operand stays a number, and
      // the comparison then gets no collation.
      if (v.kind() == Value::Kind::kDate) {
        *out = Param(Value::Text(v.ToText()));
        *type = T::kText;
        return Status();
      }
      break;
    default:
      break;
  }
  return Render(e, out, type);
}

Status SqlRenderer::Render(const sql::Expr& e, std::string* out, T* type) {
  using sql::ExprKind;
  switch (e.kind) {
    case ExprKind::kLiteral:
      switch (e.literal.kind()) {
        case Value::Kind::kNull:
          *type = T::kNull;
          *out = "NULL";
          return Status();
        case Value::Kind::kText:
          *type = T::kText;
          break;
        case Value::Kind::kDate:
          *type = T::kDate;
          break;
        case Value::Kind::kBoolean:
          *type = T::kBoolean;
          break;
        default:
          *type = T::kNumber;
          break;
      }
      *out = Param(e.literal);
      return Status();
    case ExprKind::kColumn: {
      const int i = ResolveColumn(e);
      if (i < 0) {
        // Criteria stop at the first unknown name. A query carries on with NULL in its place, so
        // that Finish can count them all.
        if (mode_ == Mode::kCriteria) return Status::Error(kUnknownName, e.name);
        *out = "NULL";
        *type = T::kNull;
        return Status();
      }
      *out = Quote(table_.fields[i].Name());
      *type = FieldClass(i);
      return Status();
    }
    case ExprKind::kUnary: {
      std::string a;
      T at;
      Status s = Render(*e.args[0], &a, &at);
      if (!s.ok()) return s;
      if (e.op == "NOT") {
        *out = "(NOT " + a + ")";
        *type = T::kBoolean;
      } else {
        *out = "(-" + a + ")";
        *type = T::kNumber;
      }
      return Status();
    }
    case ExprKind::kBinary: {
      const sql::Expr& l = *e.args[0];
      const sql::Expr& r = *e.args[1];
      std::string a, b;
      T at, bt;
      const bool comparison =
          e.op == "=" || e.op == "<>" || e.op == "<" || e.op == ">" || e.op == "<=" || e.op == ">=";
      Status s;
      // With the literal on the left, the right side is rendered first to learn its type. For '5'
      // = Qty with a numeric Qty, the literal is then bound as 5.0; the operands still appear in
      // their written order.
      if (comparison && l.kind == sql::ExprKind::kLiteral && r.kind != sql::ExprKind::kLiteral) {
        s = Render(r, &b, &bt);
        if (s.ok()) s = RenderCompared(l, bt, &a, &at);
      } else {
        s = Render(l, &a, &at);
        if (s.ok()) s = comparison ? RenderCompared(r, at, &b, &bt) : Render(r, &b, &bt);
      }
      if (!s.ok()) return s;
      if (comparison) {
        // One text side is enough, so text against NULL or an unknown type is collated too, but a
        // numeric side rules it out.
        const bool text =
            (at == T::kText || bt == T::kText) && at != T::kNumber && bt != T::kNumber;
        *out = "(" + a + " " + e.op + " " + b + (text ? kCollate : std::string()) + ")";
        *type = T::kBoolean;
      } else if (e.op == "AND" || e.op == "OR") {
        *out = "(" + a + " " + e.op + " " + b + ")";
        *type = T::kBoolean;
      } else if (e.op == "XOR") {
        *out = "(CASE WHEN " + a + " IS NULL OR " + b + " IS NULL THEN NULL ELSE ((" + a +
               ") <> 0) <> ((" + b + ") <> 0) END)";
        *type = T::kBoolean;
      } else if (e.op == "&") {
        *out = "(coalesce(CAST(" + a + " AS TEXT), '') || coalesce(CAST(" + b + " AS TEXT), ''))";
        *type = T::kText;
      } else if (e.op == "\\") {
        *out = "(CAST(" + a + " AS INTEGER) / CAST(" + b + " AS INTEGER))";
        *type = T::kNumber;
      } else if (e.op == "MOD") {
        *out = "(CAST(" + a + " AS INTEGER) % CAST(" + b + " AS INTEGER))";
        *type = T::kNumber;
      } else if (e.op == "/") {
        *out = "(CAST(" + a + " AS REAL) / " + b + ")";
        *type = T::kNumber;
      } else if (e.op == "+" && at == T::kText && bt == T::kText) {
        *out = "(" + a + " || " + b + ")";
        *type = T::kText;
      } else {
        *out = "(" + a + " " + e.op + " " + b + ")";
        *type = T::kNumber;
      }
      return Status();
    }
    case ExprKind::kLike: {
      std::string a, b;
      T at, bt;
      Status s = Render(*e.args[0], &a, &at);
      // Treating the other side as text makes a date literal used as the pattern arrive as text.
      if (s.ok()) s = RenderCompared(*e.args[1], T::kText, &b, &bt);
      if (!s.ok()) return s;
      *out = std::string(e.negated ? "(NOT " : "(") + "jet_like(" + a + ", " + b + "))";
      *type = T::kBoolean;
      return Status();
    }
    case ExprKind::kIsNull: {
      std::string a;
      T at;
      Status s = Render(*e.args[0], &a, &at);
      if (!s.ok()) return s;
      *out = "(" + a + (e.negated ? " IS NOT NULL)" : " IS NULL)");
      *type = T::kBoolean;
      return Status();
    }
    case ExprKind::kBetween:
    case ExprKind::kIn: {
      std::string a;
      T at;
      Status s = Render(*e.args[0], &a, &at);
      if (!s.ok()) return s;
      // SQLite takes the collation of IN and BETWEEN from the left operand, so it is attached
      // there and not to the items.
      if (at == T::kText) a += kCollate;
      std::vector<std::string> items;
      for (size_t i = 1; i < e.args.size(); ++i) {
        std::string b;
        T bt;
        // Each item is converted on its own to the left operand's type, so a numeric field IN
        // ('1', 2) binds 1.0 and 2.
        s = RenderCompared(*e.args[i], at, &b, &bt);
        if (!s.ok()) return s;
        items.push_back(b);
      }
      // BETWEEN relies on the parser having supplied both bounds after the tested expression;
      // their number is not checked here.
      if (e.kind == ExprKind::kBetween) {
        *out =
            "(" + a + (e.negated ? " NOT" : "") + " BETWEEN " + items[0] + " AND " + items[1] + ")";
      } else {
        std::string list;
        for (size_t i = 0; i < items.size(); ++i) list += (i > 0 ? ", " : "") + items[i];
        *out = "(" + a + (e.negated ? " NOT IN (" : " IN (") + list + "))";
      }
      *type = T::kBoolean;
      return Status();
    }
    case ExprKind::kCall:
      return Call(e, out, type);
  }
  return Status::Error(kSyntaxInExpressionBare);
}

Status SqlRenderer::Call(const sql::Expr& e, std::string* out, T* type) {
  struct Fn {
    const char* name;
    const char* sql;
    size_t minArgs, maxArgs;
    T result;
  };
  // The argument limits are inclusive, so MID takes two or three. The result type lets an outer
  // comparison treat the call like a column: UCASE(x) = 'A' is collated as text.
  static const Fn kFunctions[] = {
      {"RIGHT", "jet_right", 2, 2, T::kText},  {"LEFT", "jet_left", 2, 2, T::kText},
      {"MID", "jet_mid", 2, 3, T::kText},      {"LEN", "length", 1, 1, T::kNumber},
      {"UCASE", "jet_ucase", 1, 1, T::kText},  {"LCASE", "jet_lcase", 1, 1, T::kText},
      {"TRIM", "trim", 1, 1, T::kText},        {"LTRIM", "ltrim", 1, 1, T::kText},
      {"RTRIM", "rtrim", 1, 1, T::kText},      {"CVDATE", "jet_cvdate", 1, 1, T::kDate},
      {"CDATE", "jet_cvdate", 1, 1, T::kDate},
  };
  const std::string name = AsciiUpper(e.name);
  for (const Fn& f : kFunctions) {
    if (name != f.name) continue;
    if (e.args.size() < f.minArgs || e.args.size() > f.maxArgs) {
      return Status::Error(kSyntaxInExpression, e.name);
    }
    std::string call = std::string(f.sql) + "(";
    for (size_t i = 0; i < e.args.size(); ++i) {
      std::string a;
      T at;
      Status s = Render(*e.args[i], &a, &at);
      // An error inside an argument ends the whole call, and *out is left unwritten.
      if (!s.ok()) return s;
      call += (i > 0 ? ", " : "") + a;
    }
    *out = call + ")";
    *type = f.result;
    return Status();
  }
  // Names outside the table are refused here instead of being passed on to SQLite, and the error
  // carries the name as it was written.
  return Status::Error(kUndefinedFunction, e.name);
}

}  // namespace jet::detail
