/*
 * Parses SQL statements and bare criteria by recursive descent into statement structures and Expr
 * trees. The text is tokenized in full first, then a single position moves forward through the
 * tokens, with at most two tokens of lookahead. Each precedence level has its own method that
 * calls the next tighter one, from ParseOr down to ParsePrimary. Errors are not thrown: the first
 * one is kept in the parser's status, and loops and callers stop when they see it. The error
 * number depends on the clause being read, so the statement methods set it before they enter a
 * clause.
 */
#include "platform/jet/Parser.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "platform/jet/Lexer.h"

namespace jet::sql {
namespace {

// The word must be given in upper case, because only the token's side is converted. A bracketed
// name is never a keyword, so [Order] can name a column.
bool IsWord(const Token& t, std::string_view word) {
  if (t.kind != TokenKind::kName || t.bracketed || t.text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(t.text[i])) != word[i]) return false;
  }
  return true;
}

// Words that end an expression or a name list; a bare name that is one of them is no column.
bool IsReserved(const Token& t) {
  static constexpr std::string_view kWords[] = {
      "SELECT", "FROM",   "WHERE", "ORDER",    "BY",  "AND",     "OR",     "NOT",   "LIKE",
      "IS",     "NULL",   "ASC",   "DESC",     "IN",  "BETWEEN", "TRUE",   "FALSE", "MOD",
      "SET",    "VALUES", "INTO",  "DISTINCT", "XOR", "UPDATE",  "DELETE", "INSERT"};
  for (std::string_view w : kWords) {
    if (IsWord(t, w)) return true;
  }
  return false;
}

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 200;
// A chain of AND, OR, + and the like is built by a loop, not by nesting, but its tree is as
// deep as it is long: the renderer and the evaluator walk it by recursion, so a tree taller
// than this is refused as well.
constexpr int kMaxHeight = 1000;

// Whether an expression tree is taller than kMaxHeight, counted without recursion.
bool TooTall(const Expr& root) {
  // The root counts as height 1. A chain of 1000 plain names joined by OR is 1000 high and passes;
  // one more name makes it too tall.
  std::vector<std::pair<const Expr*, int>> todo{{&root, 1}};
  while (!todo.empty()) {
    const auto [e, height] = todo.back();
    todo.pop_back();
    if (height > kMaxHeight) return true;
    for (const ExprPtr& a : e->args)
      if (a) todo.emplace_back(a.get(), height + 1);
  }
  return false;
}

// Serves one parse of one text. The expression methods return a node even after an error, possibly
// with arguments missing, so a tree may be used only when failed() is false.
class Parser {
 public:
  Parser(std::string_view text, int syntaxError) : text_(text), syntaxError_(syntaxError) {
    tokens_ = Tokenize(text);
  }

  // The first error stands; later ones of the same parse are its consequences.
  void SetError(int number) {
    if (status_.ok()) {
      // This number alone carries the source text along with it.
      if (number == kSyntaxInExpression) {
        status_ = Status::Error(number, text_);
      } else {
        status_ = Status::Error(number);
      }
    }
  }
  Status Fail(int number) {
    SetError(number);
    return status_;
  }
  bool failed() const { return !status_.ok(); }

  const Token& Peek(size_t ahead = 0) const {
    size_t i = pos_ + ahead;
    // Reading past the end gives the last token again. Tokenize puts at least one token in the
    // list, so the subtraction cannot wrap.
    return tokens_[i < tokens_.size() ? i : tokens_.size() - 1];
  }
  const Token& Next() {
    const Token& t = Peek();
    // The position stays on the last token, so a text that breaks off, such as "a =", meets kEnd
    // in ParsePrimary and fails there.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  // Consumes the token only when it matches, so callers can try one alternative after another.
  bool AcceptWord(std::string_view w) {
    if (IsWord(Peek(), w)) {
      Next();
      return true;
    }
    return false;
  }
  bool AcceptSymbol(std::string_view s) {
    if (Peek().kind == TokenKind::kSymbol && Peek().text == s) {
      Next();
      return true;
    }
    return false;
  }
  // Takes one optional semicolon before looking for the end; a second one counts as leftover text.
  bool AtEnd() {
    AcceptSymbol(";");
    return Peek().kind == TokenKind::kEnd;
  }
  bool LexError() const {
    for (const Token& t : tokens_) {
      if (t.kind == TokenKind::kError) return true;
    }
    return false;
  }

  // expression grammar, loosest first
  ExprPtr ParseExpr() { return depth_ == 0 ? Measured(ParseOr()) : ParseOr(); }
  // A whole expression, refused when its tree is too tall.
  ExprPtr Measured(ExprPtr e) {
    // After an error the tree may be incomplete and is not measured. ParseExpr measures only at
    // depth 0, since a parenthesised part is counted with the tree around it.
    if (!failed() && e && TooTall(*e)) SetError(syntaxError_);
    return e;
  }

  // OR and XOR share the loosest level and group from the left. AND binds tighter, so a OR b AND c
  // is read as a OR (b AND c).
  ExprPtr ParseOr() {
    ExprPtr left = ParseAnd();
    while (!failed() && (IsWord(Peek(), "OR") || IsWord(Peek(), "XOR"))) {
      std::string op = IsWord(Next(), "OR") ? "OR" : "XOR";
      left = Binary(op, std::move(left), ParseAnd());
    }
    return left;
  }
  ExprPtr ParseAnd() {
    ExprPtr left = ParseNot();
    while (!failed() && AcceptWord("AND")) left = Binary("AND", std::move(left), ParseNot());
    return left;
  }
  // Sits between AND and the comparisons, so NOT a = 1 negates the whole comparison.
  ExprPtr ParseNot() {
    if (AcceptWord("NOT")) {
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::kUnary;
      e->op = "NOT";
      // Each NOT is a recursive call, so it counts against the nesting limit just as parentheses
      // do.
      if (++depth_ > kMaxDepth) {
        SetError(syntaxError_);
        return e;
      }
      e->args.push_back(ParseNot());
      --depth_;
      return e;
    }
    return ParseComparison();
  }
  // Takes at most one comparison. In a < b < c the second < stays unread, and the caller then
  // refuses it as leftover text.
  ExprPtr ParseComparison() {
    ExprPtr left = ParseConcat();
    if (failed()) return left;
    const Token& t = Peek();
    if (t.kind == TokenKind::kSymbol && (t.text == "=" || t.text == "<>" || t.text == "<" ||
                                         t.text == ">" || t.text == "<=" || t.text == ">=")) {
      std::string op = Next().text;
      return Binary(op, std::move(left), ParseConcat());
    }
    if (AcceptWord("IS")) {
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::kIsNull;
      e->negated = AcceptWord("NOT");
      if (!AcceptWord("NULL")) SetError(syntaxError_);
      e->args.push_back(std::move(left));
      return e;
    }
    bool negated = false;
    // NOT is consumed only when LIKE, BETWEEN or IN follows. Otherwise it is left in place for the
    // caller to refuse.
    if (IsWord(t, "NOT") &&
        (IsWord(Peek(1), "LIKE") || IsWord(Peek(1), "BETWEEN") || IsWord(Peek(1), "IN"))) {
      Next();
      negated = true;
    }
    if (AcceptWord("LIKE")) {
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::kLike;
      e->negated = negated;
      e->args.push_back(std::move(left));
      e->args.push_back(ParseConcat());
      return e;
    }
    if (AcceptWord("BETWEEN")) {
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::kBetween;
      e->negated = negated;
      e->args.push_back(std::move(left));
      // The bounds are read below the AND level, so the AND between them is not taken as a logical
      // one. In a BETWEEN 1 AND 5 AND b = 2 the bounds are 1 and 5, and the second AND goes back
      // to ParseAnd. The arguments are the tested value, the lower bound and the upper bound.
      e->args.push_back(ParseConcat());
      if (!AcceptWord("AND")) SetError(syntaxError_);
      e->args.push_back(ParseConcat());
      return e;
    }
    if (AcceptWord("IN")) {
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::kIn;
      e->negated = negated;
      // The tested value is the first argument and the list items follow it. An empty list fails,
      // because ParseExpr finds no operand before the closing parenthesis.
      e->args.push_back(std::move(left));
      if (!AcceptSymbol("(")) {
        SetError(syntaxError_);
        return e;
      }
      do {
        e->args.push_back(ParseExpr());
      } while (!failed() && AcceptSymbol(","));
      if (!AcceptSymbol(")")) SetError(syntaxError_);
      return e;
    }
    if (negated) SetError(syntaxError_);
    return left;
  }
  // Binds looser than + and -, so a & 1 + 2 joins a with the sum.
  ExprPtr ParseConcat() {
    ExprPtr left = ParseAdditive();
    while (!failed() && AcceptSymbol("&")) left = Binary("&", std::move(left), ParseAdditive());
    return left;
  }
  ExprPtr ParseAdditive() {
    ExprPtr left = ParseMultiplicative();
    while (!failed() && Peek().kind == TokenKind::kSymbol &&
           (Peek().text == "+" || Peek().text == "-")) {
      std::string op = Next().text;
      left = Binary(op, std::move(left), ParseMultiplicative());
    }
    return left;
  }
  ExprPtr ParseMultiplicative() {
    ExprPtr left = ParseUnary();
    while (!failed()) {
      const Token& t = Peek();
      std::string op;
      if (t.kind == TokenKind::kSymbol && (t.text == "*" || t.text == "/" || t.text == "\\")) {
        op = t.text;
      } else if (IsWord(t, "MOD")) {
        op = "MOD";
      } else {
        break;
      }
      Next();
      left = Binary(op, std::move(left), ParseUnary());
    }
    return left;
  }
  // A sign binds tighter than multiplication, so -2 * 3 is (-2) * 3. The minus becomes a node over
  // its operand; number literals themselves carry no sign.
  ExprPtr ParseUnary() {
    if (AcceptSymbol("-")) {
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::kUnary;
      e->op = "-";
      if (++depth_ > kMaxDepth) {
        SetError(syntaxError_);
        return e;
      }
      e->args.push_back(ParseUnary());
      --depth_;
      return e;
    }
    if (AcceptSymbol("+")) {
      // A plus sign changes nothing: a row of them is passed over without recursion.
      while (AcceptSymbol("+")) {
      }
      return ParseUnary();
    }
    return ParsePrimary();
  }
  ExprPtr ParsePrimary() {
    auto e = std::make_unique<Expr>();
    // Each parenthesis, function argument or nested list item passes through here again, so this
    // count bounds the recursion. A name inside 199 pairs of parentheses reaches 200 and passes;
    // one more pair is refused.
    if (++depth_ > kMaxDepth) {
      SetError(syntaxError_);
      return e;
    }
    const Token t = Next();
    switch (t.kind) {
      case TokenKind::kString:
        e->literal = Value::Text(t.text);
        break;
      case TokenKind::kNumber: {
        errno = 0;
        char* end = nullptr;
        const double d = std::strtod(t.text.c_str(), &end);
        // Digits alone become a Long up to 2147483647. From 2147483648 on, or with a point or an
        // exponent as in 5. and 1e3, the value is a Double.
        if (t.text.find_first_of(".eE") == std::string::npos &&
            d <= std::numeric_limits<int32_t>::max()) {
          e->literal = Value::Long(static_cast<int32_t>(d));
        } else {
          e->literal = Value::Double(d);
        }
        break;
      }
      case TokenKind::kDate: {
        Date d;
        if (!ParseDateText(t.text, &d)) {
          SetError(syntaxError_);
          break;
        }
        e->literal = Value::FromDate(d);
        break;
      }
      case TokenKind::kSymbol:
        if (t.text == "(") {
          // The node made above is replaced by the inner one, so parentheses shape the tree but
          // leave no node of their own.
          e = ParseExpr();
          if (!AcceptSymbol(")")) SetError(syntaxError_);
        } else {
          SetError(syntaxError_);
        }
        break;
      case TokenKind::kName:
        // NULL, TRUE and FALSE are also in the reserved list, so they must be dealt with before
        // the IsReserved check refuses them. NULL keeps the node as it was created.
        if (!t.bracketed && IsWord(t, "NULL")) break;
        if (!t.bracketed && (IsWord(t, "TRUE") || IsWord(t, "FALSE"))) {
          e->literal = Value::Boolean(IsWord(t, "TRUE"));
          break;
        }
        if (!t.bracketed && IsReserved(t)) {
          SetError(syntaxError_);
          break;
        }
        // Only a bare name can be a function; a bracketed name before a parenthesis is read as a
        // column.
        if (!t.bracketed && Peek().kind == TokenKind::kSymbol && Peek().text == "(") {
          Next();
          e->kind = ExprKind::kCall;
          e->name = t.text;
          if (!AcceptSymbol(")")) {
            do {
              e->args.push_back(ParseExpr());
            } while (!failed() && AcceptSymbol(","));
            if (!AcceptSymbol(")")) SetError(syntaxError_);
          }
          break;
        }
        e->kind = ExprKind::kColumn;
        e->name = t.text;
        // The first name turns out to be the qualifier once a dot follows. The name after the dot
        // is not checked against the reserved words, so t.Order is accepted.
        if (AcceptSymbol(".")) {
          const Token& n = Next();
          if (n.kind != TokenKind::kName) {
            SetError(syntaxError_);
            break;
          }
          e->qualifier = t.text;
          e->name = n.text;
        }
        break;
      default:
        SetError(syntaxError_);
        break;
    }
    --depth_;
    return e;
  }

  // A table name: a bare or bracketed name that is not a reserved word.
  bool ParseTableName(std::string* out) {
    const Token& t = Peek();
    if (t.kind != TokenKind::kName || (!t.bracketed && IsReserved(t))) return false;
    *out = Next().text;
    return true;
  }

  // Reads a plain or qualified column and nothing more, for places where an expression is not
  // allowed. Returns null after setting the error.
  ExprPtr ParseColumnRef() {
    const Token& t = Peek();
    if (t.kind != TokenKind::kName || (!t.bracketed && IsReserved(t))) {
      SetError(syntaxError_);
      return nullptr;
    }
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::kColumn;
    e->name = Next().text;
    if (AcceptSymbol(".")) {
      const Token& n = Next();
      if (n.kind != TokenKind::kName) {
        SetError(syntaxError_);
        return nullptr;
      }
      e->qualifier = e->name;
      e->name = n.text;
    }
    return e;
  }

  // Expects SELECT to be consumed already. On success either star is set or columns is filled,
  // never both.
  Status ParseSelect(SelectStatement* s) {
    if (AcceptSymbol("*")) {
      s->star = true;
    } else {
      s->star = false;
      do {
        if (Peek().kind == TokenKind::kName && Peek(1).kind == TokenKind::kSymbol &&
            Peek(1).text == "." && Peek(2).kind == TokenKind::kSymbol && Peek(2).text == "*") {
          Next(), Next(), Next();
          s->star = true;
          // In a do-while loop this jumps to the comma test, so a list can go on after t.*; the
          // check below the loop then refuses a mix with named columns.
          continue;
        }
        syntaxError_ = kSyntaxInExpression;
        ExprPtr c = ParseColumnRef();
        if (failed()) return Fail(kSyntaxInExpression);
        s->columns.push_back(std::move(c));
      } while (AcceptSymbol(","));
      if (s->star && !s->columns.empty()) return Fail(kSyntaxInExpression);
    }
    if (!AcceptWord("FROM") || !ParseTableName(&s->table)) return Fail(kSyntaxInFrom);
    if (AcceptWord("WHERE")) {
      syntaxError_ = kSyntaxInWhere;
      s->where = ParseExpr();
      if (failed()) return status_;
    }
    if (AcceptWord("ORDER")) {
      syntaxError_ = kSyntaxInOrderBy;
      if (!AcceptWord("BY")) return Fail(kSyntaxInOrderBy);
      do {
        OrderItem item;
        // Sort items stop below the comparison level, so ORDER BY a = 1 leaves the = unread and
        // fails. ParseExpr is bypassed here, which is why the height is checked explicitly.
        item.expr = Measured(ParseConcat());
        if (failed()) return status_;
        if (AcceptWord("DESC")) {
          item.descending = true;
        } else {
          // Ascending is the default; the word is only consumed.
          AcceptWord("ASC");
        }
        s->orderBy.push_back(std::move(item));
      } while (AcceptSymbol(","));
    }
    // Leftover text is blamed on the last clause read: SELECT a FROM t x reports the FROM error.
    if (!AtEnd()) {
      if (s->orderBy.empty() && s->where) return Fail(kSyntaxInWhere);
      if (!s->orderBy.empty()) return Fail(kSyntaxInOrderBy);
      return Fail(kSyntaxInFrom);
    }
    return status_;
  }

  Status ParseUpdate(UpdateStatement* s) {
    if (!ParseTableName(&s->table)) return Fail(kSyntaxInUpdate);
    if (!AcceptWord("SET")) return Fail(kSyntaxInUpdate);
    syntaxError_ = kSyntaxInUpdate;
    do {
      // The target cannot be read with ParseExpr, which would take a = 1 as a comparison. After
      // the first =, any further one belongs to the value, so SET a = b = 1 assigns the result of
      // b = 1.
      ExprPtr c = ParseColumnRef();
      if (failed() || !AcceptSymbol("=")) return Fail(kSyntaxInUpdate);
      ExprPtr v = ParseExpr();
      if (failed()) return status_;
      s->assignments.emplace_back(std::move(c), std::move(v));
    } while (AcceptSymbol(","));
    if (AcceptWord("WHERE")) {
      syntaxError_ = kSyntaxInWhere;
      s->where = ParseExpr();
      if (failed()) return status_;
    }
    // With a WHERE clause present, leftover text is reported as its error.
    if (!AtEnd()) return Fail(s->where ? kSyntaxInWhere : kSyntaxInUpdate);
    return status_;
  }

  Status ParseDelete(DeleteStatement* s) {
    // DELETE * FROM t and DELETE FROM t give the same statement.
    AcceptSymbol("*");
    if (!AcceptWord("FROM") || !ParseTableName(&s->table)) return Fail(kSyntaxInFrom);
    if (AcceptWord("WHERE")) {
      syntaxError_ = kSyntaxInWhere;
      s->where = ParseExpr();
      if (failed()) return status_;
    }
    if (!AtEnd()) return Fail(s->where ? kSyntaxInWhere : kSyntaxInFrom);
    return status_;
  }

  Status ParseInsert(InsertStatement* s) {
    syntaxError_ = kSyntaxInInsert;
    // The column list is optional; without one, columns stays empty and the counts are not
    // compared here.
    if (!AcceptWord("INTO") || !ParseTableName(&s->table)) return Fail(kSyntaxInInsert);
    if (AcceptSymbol("(")) {
      do {
        ExprPtr c = ParseColumnRef();
        if (failed()) return status_;
        s->columns.push_back(std::move(c));
      } while (AcceptSymbol(","));
      if (!AcceptSymbol(")")) return Fail(kSyntaxInInsert);
    }
    if (AcceptWord("SELECT")) {
      // The query's columns are named one by one: they go to the target's by position.
      auto select = std::make_unique<SelectStatement>();
      if (Status st = ParseSelect(select.get()); !st.ok()) return st;
      if (select->star) return Fail(kSyntaxInInsert);
      // Columns pair up by position, so INSERT INTO t (a, b) SELECT x FROM u is refused: two
      // targets, one source.
      if (!s->columns.empty() && s->columns.size() != select->columns.size()) {
        return Fail(kSyntaxInInsert);
      }
      s->select = std::move(select);
      // ParseSelect has already checked that the text ends, so no second AtEnd is needed.
      return status_;
    }
    if (!AcceptWord("VALUES") || !AcceptSymbol("(")) return Fail(kSyntaxInInsert);
    do {
      ExprPtr v = ParseExpr();
      if (failed()) return status_;
      s->values.push_back(std::move(v));
    } while (AcceptSymbol(","));
    if (!AcceptSymbol(")") || !AtEnd()) return Fail(kSyntaxInInsert);
    if (!s->columns.empty() && s->columns.size() != s->values.size()) return Fail(kSyntaxInInsert);
    return status_;
  }

  Status ParseStatementText(Statement* out) {
    // Lexical errors are reported before any grammar is tried, whichever clause they fall in.
    if (LexError()) return Fail(kInvalidSqlStatement);
    if (AcceptWord("SELECT")) {
      // DISTINCTROW is accepted and leaves no mark in the statement.
      AcceptWord("DISTINCTROW");
      SelectStatement s;
      // The statement is handed over before the status is checked, so after a failed parse out may
      // hold a partly filled one. Callers must go by the status. The same holds for the other
      // three kinds.
      const Status parsed = ParseSelect(&s);
      *out = std::move(s);
      if (!parsed.ok()) return parsed;
    } else if (AcceptWord("UPDATE")) {
      UpdateStatement s;
      const Status parsed = ParseUpdate(&s);
      *out = std::move(s);
      if (!parsed.ok()) return parsed;
    } else if (AcceptWord("DELETE")) {
      DeleteStatement s;
      const Status parsed = ParseDelete(&s);
      *out = std::move(s);
      if (!parsed.ok()) return parsed;
    } else if (AcceptWord("INSERT")) {
      InsertStatement s;
      const Status parsed = ParseInsert(&s);
      *out = std::move(s);
      if (!parsed.ok()) return parsed;
    } else {
      return Fail(kInvalidSqlStatement);
    }
    return status_;
  }

  // Reads an expression with no WHERE before it. An empty text is an error, since an operand is
  // required.
  Status ParseCriteriaText(ExprPtr* out) {
    if (LexError()) return Fail(syntaxError_);
    *out = ParseExpr();
    // Catches text left after a complete expression, as in a = 1 b.
    if (!failed() && !AtEnd()) SetError(syntaxError_);
    return status_;
  }

 private:
  // The left operand is always the first argument, which matters for operators such as - and /.
  ExprPtr Binary(const std::string& op, ExprPtr l, ExprPtr r) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::kBinary;
    e->op = op;
    e->args.push_back(std::move(l));
    e->args.push_back(std::move(r));
    return e;
  }

  std::string text_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  // The error number for the clause being read; SetError takes it at the moment of failure.
  int syntaxError_;
  // Counts the open ParseNot, ParseUnary and ParsePrimary levels; 0 means the expression is not
  // nested in another one's parentheses or arguments.
  int depth_ = 0;
  Status status_;
};

}  // namespace

// Starts with the general statement error, which the clause parsers replace as they go.
Status ParseStatement(std::string_view text, Statement* out) {
  Parser p(text, kInvalidSqlStatement);
  return p.ParseStatementText(out);
}

// The error number given here stays in force throughout, since criteria have no clauses to change
// it.
Status ParseCriteria(std::string_view text, ExprPtr* out) {
  Parser p(text, kSyntaxInExpressionBare);
  return p.ParseCriteriaText(out);
}

}  // namespace jet::sql
