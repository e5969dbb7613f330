/*
 * Gives a font and a picture members that a caller reaches by name or id through dispatch tables.
 * Each table is built on first use and shared by all objects of its class, so its entries take the
 * object as an argument. Font entries read and write the StdFont the object refers to, while
 * picture entries only read.
 */
#include "platform/ctlhost/LateBound.h"

namespace ctlhost {

using com::DispKind;

namespace {
constexpr const char* kSource = "StdFont";
}  // namespace

const com::DispatchTable& FontObject::Table() const {
  using F = FontObject;
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    // Get and let share a name and an id and differ by kind. The font is held by reference, so a
    // write changes the owner's font at once, and that font must outlive this object.
    t.Add("Name", 0, DispKind::kGet, com::PropGet<F>([](F& f) { return f.font_.Name(); }));
    t.Add("Name", 0, DispKind::kLet,
          com::PropLet<F, std::string>([](F& f, const std::string& v) { f.font_.SetName(v); },
                                       kSource));
    t.Add("Size", 2, DispKind::kGet, com::PropGet<F>([](F& f) { return f.font_.Size(); }));
    t.Add("Size", 2, DispKind::kLet,
          com::PropLet<F, double>([](F& f, double v) { f.font_.SetSize(v); }, kSource));
    t.Add("Bold", 3, DispKind::kGet, com::PropGet<F>([](F& f) { return f.font_.Bold(); }));
    t.Add("Bold", 3, DispKind::kLet,
          com::PropLet<F, bool>([](F& f, bool v) { f.font_.SetBold(v); }, kSource));
    t.Add("Italic", 4, DispKind::kGet, com::PropGet<F>([](F& f) { return f.font_.Italic(); }));
    t.Add("Italic", 4, DispKind::kLet,
          com::PropLet<F, bool>([](F& f, bool v) { f.font_.SetItalic(v); }, kSource));
    t.Add("Underline", 5, DispKind::kGet,
          com::PropGet<F>([](F& f) { return f.font_.Underline(); }));
    t.Add("Underline", 5, DispKind::kLet,
          com::PropLet<F, bool>([](F& f, bool v) { f.font_.SetUnderline(v); }, kSource));
    t.Add("Strikethrough", 6, DispKind::kGet,
          com::PropGet<F>([](F& f) { return f.font_.Strikethrough(); }));
    t.Add("Strikethrough", 6, DispKind::kLet,
          com::PropLet<F, bool>([](F& f, bool v) { f.font_.SetStrikethrough(v); }, kSource));
    // Weight and Charset pass as 16-bit integers both ways, so a caller gets back the type it
    // writes.
    t.Add("Weight", 7, DispKind::kGet,
          com::PropGet<F>([](F& f) { return static_cast<std::int16_t>(f.font_.Weight()); }));
    t.Add("Weight", 7, DispKind::kLet,
          com::PropLet<F, std::int16_t>([](F& f, std::int16_t v) { f.font_.SetWeight(v); },
                                        kSource));
    t.Add("Charset", 8, DispKind::kGet,
          com::PropGet<F>([](F& f) { return static_cast<std::int16_t>(f.font_.Charset()); }));
    t.Add("Charset", 8, DispKind::kLet,
          com::PropLet<F, std::int16_t>([](F& f, std::int16_t v) { f.font_.SetCharset(v); },
                                        kSource));
    return t;
  }();
  return table;
}

const com::DispatchTable& PictureObject::Table() const {
  using P = PictureObject;
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    // Id 0 is the default member in automation, so the picture alone stands for its handle. A null
    // picture answers 0 here and in the entries below, so callers need no test of their own.
    t.Add("Handle", 0, DispKind::kGet, com::PropGet<P>([](P& p) {
            return static_cast<std::int32_t>(p.picture_ ? p.picture_->Handle() : 0);
          }));
    // The ids are fixed numbers that callers may hold, not places in the table: Type is 5 though
    // it is added before Width, which is 3.
    t.Add("Type", 5, DispKind::kGet, com::PropGet<P>([](P& p) {
            return static_cast<std::int16_t>(p.picture_ ? p.picture_->type() : 0);
          }));
    t.Add("Width", 3, DispKind::kGet, com::PropGet<P>([](P& p) {
            return static_cast<std::int32_t>(p.picture_ ? p.picture_->Width() : 0);
          }));
    t.Add("Height", 4, DispKind::kGet, com::PropGet<P>([](P& p) {
            return static_cast<std::int32_t>(p.picture_ ? p.picture_->Height() : 0);
          }));
    return t;
  }();
  return table;
}

}  // namespace ctlhost
