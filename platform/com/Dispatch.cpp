/*
 * Turns a late-bound call by name or identifier into a call of the function stored in the class's
 * table. Both Invoke forms find the member through Table() and meet in Call, while Get and Let
 * prepare arguments and kind for the named form. Searches run in the order of adding, so the first
 * match wins.
 */
#include "platform/com/Dispatch.h"

#include "base/text/VbStrings.h"

namespace com {

DispatchTable& DispatchTable::Add(std::string name, long dispId, DispKind kind, DispCall call) {
  members_.push_back(DispMember{std::move(name), dispId, kind, std::move(call)});
  return *this;
}

DispatchTable& DispatchTable::AddEvent(std::string name, long dispId) {
  events_.push_back(DispEvent{std::move(name), dispId});
  return *this;
}

const DispMember* DispatchTable::Find(long dispId, DispKind kind) const {
  for (const DispMember& m : members_) {
    if (m.DispId == dispId && m.Kind == kind) return &m;
  }
  return nullptr;
}

const DispMember* DispatchTable::Find(std::string_view name, DispKind kind) const {
  const std::string upper = text::UCase(name);
  for (const DispMember& m : members_) {
    if (m.Kind == kind && text::UCase(m.Name) == upper) return &m;
  }
  return nullptr;
}

// Kind plays no part here, and members are searched before events, so a member's identifier wins
// when an event has the same name.
long DispatchTable::IdOfName(std::string_view name) const {
  const std::string upper = text::UCase(name);
  for (const DispMember& m : members_) {
    if (text::UCase(m.Name) == upper) return m.DispId;
  }
  for (const DispEvent& e : events_) {
    if (text::UCase(e.Name) == upper) return e.DispId;
  }
  return -1;
}

namespace {

Error Call(Dispatch& self, const DispMember* m, DispArgs& args, Value* result) {
  if (!m || !m->Call) return MakeError(kErrNoMember, "");
  Value ignored;
  // PropGet writes through its result pointer without testing it, so a caller that wants no result
  // gets a scratch value.
  return m->Call(self, args, result ? result : &ignored);
}

}  // namespace

Error Dispatch::Invoke(long dispId, DispKind kind, DispArgs& args, Value* result) {
  return Call(*this, Table().Find(dispId, kind), args, result);
}

Error Dispatch::Invoke(std::string_view name, DispKind kind, DispArgs& args, Value* result) {
  return Call(*this, Table().Find(name, kind), args, result);
}

Error Dispatch::Get(std::string_view name, Value* result) {
  DispArgs none;
  return Invoke(name, DispKind::kGet, none, result);
}

Error Dispatch::Let(std::string_view name, Value value) {
  DispArgs args{std::move(value)};
  // The value picks the kind, so an object written to a property listed only as kLet gives
  // kErrNoMember.
  const DispKind kind = args[0].IsObject() ? DispKind::kSet : DispKind::kLet;
  return Invoke(name, kind, args);
}

}  // namespace com
