/*
 * Compares and folds UTF-8 text without regard to case, and offers the same rules to SQL as a
 * collation and a set of functions. CompareRaw is the core: CompareText, SameName and the
 * collation callback all end there, so C++ code and queries order texts alike. The SQL functions
 * share one path: a Null argument gives a Null result, then ArgText reads the arguments, and the
 * text is worked on in code points, not bytes. RegisterTextFunctions has to run on a connection
 * before its SQL can use these names.
 */
#include "platform/jet/TextCompare.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include "base/text/Cp1252.h"
#include "platform/jet/Like.h"
#include "platform/jet/Value.h"

namespace jet {
namespace {

// One code point from UTF-8 at p (advanced); a bad byte stands for itself.
char32_t NextChar(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p;
  // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes follow the first pattern, while a
  // continuation byte such as 0xA9 fits none and gives 0.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end is treated like a bad byte. One byte is consumed even then, so
  // the callers' loops always move on.
  if (len == 0 || p + len > end) {
    ++p;
    return c;
  }
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      ++p;
      return c;
    }
    // Each further byte adds six bits: C3 A9 starts with 3, and (3 << 6) | 0x29 gives 0xE9.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  p += len;
  return cp;
}

// Returns at the first difference after folding to upper case, so "_" (0x5F) sorts after every
// ASCII letter. When one text is the start of the other, the shorter comes first.
int CompareRaw(const unsigned char* a, const unsigned char* ae, const unsigned char* b,
               const unsigned char* be) {
  while (a < ae && b < be) {
    if (*a < 0x80 && *b < 0x80) {
      // Plain ASCII, the common case.
      unsigned char x = *a, y = *b;
      if (x >= 'a' && x <= 'z') x -= 32;
      if (y >= 'a' && y <= 'z') y -= 32;
      if (x != y) return x < y ? -1 : 1;
      ++a, ++b;
      continue;
    }
    const char32_t x = text::UpperChar(NextChar(a, ae));
    const char32_t y = text::UpperChar(NextChar(b, be));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a < ae) return 1;
  if (b < be) return -1;
  return 0;
}

// SQLite passes lengths and no terminating zero, so the ends are computed from na and nb.
int CollationCompare(void*, int na, const void* a, int nb, const void* b) {
  auto pa = static_cast<const unsigned char*>(a);
  auto pb = static_cast<const unsigned char*>(b);
  return CompareRaw(pa, pa + na, pb, pb + nb);
}

// The text must be fetched before the byte count, because fetching may convert the value to UTF-8
// and change its length. The view points into SQLite's own memory, so it must not outlive the
// function call. Callers rule out Null first with AnyNull.
std::string_view ArgText(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return std::string_view(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v));
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

void ResultText(sqlite3_context* ctx, const std::u32string& s) {
  const std::string out = text::U32ToUtf8(s);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because out is gone on return.
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  // The pattern is usually a bound parameter: compile it once per statement.
  auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
  if (pattern == nullptr) {
    pattern = new LikePattern(ArgText(argv[1]));
    // SQLite owns the pattern from here on and may delete it at once, even within this call. That
    // is why the pointer is fetched again below instead of being used directly, and why a local
    // pattern serves when nothing was kept.
    sqlite3_set_auxdata(ctx, 1, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
    pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
    if (pattern == nullptr) {
      LikePattern local(ArgText(argv[1]));
      return sqlite3_result_int(ctx, local.Matches(ArgText(argv[0])) ? 1 : 0);
    }
  }
  sqlite3_result_int(ctx, pattern->Matches(ArgText(argv[0])) ? 1 : 0);
}

void LeftRight(sqlite3_context* ctx, sqlite3_value** argv, bool right) {
  const std::u32string s = text::Utf8ToU32(ArgText(argv[0]));
  sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
  // A count beyond the length takes the whole text. For "Haus" and 2, the left part is substr(0,
  // 2), "Ha", and the right part is substr(4 - 2), "us".
  const size_t count = static_cast<size_t>(n) < s.size() ? static_cast<size_t>(n) : s.size();
  ResultText(ctx, right ? s.substr(s.size() - count) : s.substr(0, count));
}

void LeftFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  LeftRight(ctx, argv, false);
}

void RightFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  LeftRight(ctx, argv, true);
}

void MidFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::u32string s = text::Utf8ToU32(ArgText(argv[0]));
  const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
  // Without a third argument the full length is asked for; substr cuts it at the end of the text.
  sqlite3_int64 len =
      argc > 2 ? sqlite3_value_int64(argv[2]) : static_cast<sqlite3_int64>(s.size());
  if (start < 1 || len < 0)
    return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
  // Positions count from 1, so "Haus" with start 2 and length 2 is substr(1, 2), "au". A start
  // past the end is caught here because substr throws when its position exceeds the size.
  if (static_cast<size_t>(start) > s.size()) return ResultText(ctx, U"");
  ResultText(ctx, s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(len)));
}

void CaseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool upper) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::string out = upper ? UpperText(ArgText(argv[0])) : LowerText(ArgText(argv[0]));
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void UpperFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  CaseFunction(ctx, argc, argv, true);
}
void LowerFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  CaseFunction(ctx, argc, argv, false);
}

// A date text in any form the engine reads, as the stored date form, so that it sorts and
// compares with date literals; a text that is no date gives Null.
void CvDateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  Date d;
  const int type = sqlite3_value_type(argv[0]);
  // A number is taken as the date serial itself; only other values are parsed as text.
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    d.serial = sqlite3_value_double(argv[0]);
  } else if (!ParseDateText(std::string(ArgText(argv[0])), &d)) {
    return sqlite3_result_null(ctx);
  }
  const std::string out = DateToStorage(d);
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  auto pa = reinterpret_cast<const unsigned char*>(a.data());
  auto pb = reinterpret_cast<const unsigned char*>(b.data());
  return CompareRaw(pa, pa + a.size(), pb, pb + b.size());
}

bool SameName(std::string_view a, std::string_view b) {
  return CompareText(a, b) == 0;
}

std::string UpperText(std::string_view s) {
  // Plain ASCII, by far the common case, without the round trip through code points.
  if (std::all_of(s.begin(), s.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
  }
  std::u32string u = text::Utf8ToU32(s);
  for (char32_t& c : u) c = text::UpperChar(c);
  return text::U32ToUtf8(u);
}

std::string LowerText(std::string_view s) {
  std::u32string u = text::Utf8ToU32(s);
  for (char32_t& c : u) c = text::LowerChar(c);
  return text::U32ToUtf8(u);
}

// Stops registering at the first failure and returns that SQLite code. jet_mid is entered once for
// two and once for three arguments, and MidFunction tells them apart by argc. SQLITE_DETERMINISTIC
// promises equal results for equal arguments, so a function added here must not depend on outside
// state.
int RegisterTextFunctions(sqlite3* db) {
  int rc = sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, CollationCompare);
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
  };
  const Fn fns[] = {{"jet_like", 2, LikeFunction},   {"jet_left", 2, LeftFunction},
                    {"jet_right", 2, RightFunction}, {"jet_mid", 2, MidFunction},
                    {"jet_mid", 3, MidFunction},     {"jet_ucase", 1, UpperFunction},
                    {"jet_lcase", 1, LowerFunction}, {"jet_cvdate", 1, CvDateFunction}};
  for (const Fn& f : fns) {
    if (rc == SQLITE_OK) {
      rc = sqlite3_create_function(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr);
    }
  }
  return rc;
}

}  // namespace jet
