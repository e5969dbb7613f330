// Fuzz target: SQL and criteria texts through the parser and the SQL renderer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/jet/Like.h"
#include "platform/jet/Parser.h"
#include "platform/jet/Schema.h"
#include "platform/jet/SqlRender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const jet::detail::TableSchema table = [] {
    jet::detail::TableSchema t;
    t.name = "Tabell1";
    t.fields = {jet::Field("MAC", jet::kText), jet::Field("ID", jet::kLong),
                jet::Field("Datoversjon", jet::kDate), jet::Field("Info", jet::kMemo),
                jet::Field("Active", jet::kBoolean)};
    return t;
  }();
  jet::sql::Statement st;
  if (jet::sql::ParseStatement(text, &st).ok()) {
    const jet::sql::SelectStatement* s = std::get_if<jet::sql::SelectStatement>(&st);
    if (auto* i = std::get_if<jet::sql::InsertStatement>(&st)) s = i->select.get();
    if (s != nullptr) {
      jet::detail::SqlRenderer r(table, jet::detail::SqlRenderer::Mode::kQuery);
      std::string out;
      // Crashes are what is looked for: a text the renderer refuses is an answer too.
      if (s->where) (void)r.Condition(*s->where, &out);
      for (const auto& item : s->orderBy) (void)r.OrderTerm(item, &out);
    }
  }
  jet::sql::ExprPtr e;
  if (jet::sql::ParseCriteria(text, &e).ok()) {
    jet::detail::SqlRenderer r(table, jet::detail::SqlRenderer::Mode::kCriteria);
    std::string out;
    (void)r.Condition(*e, &out);  // as above: only a crash is a finding
  }
  jet::LikePattern(text).Matches(text);
  return 0;
}
