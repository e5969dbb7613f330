#pragma once
// Late binding: a class lists its members once in a dispatch table (name, dispatch identifier,
// kind); callers invoke them by name (without regard to case) or by identifier. Arguments are
// passed by reference, so a member can write a by-reference argument back.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/com/Value.h"

namespace com {

enum class DispKind { kMethod, kGet, kLet, kSet };

class Dispatch;
using DispArgs = std::vector<Value>;
using DispCall = std::function<Error(Dispatch& self, DispArgs& args, Value* result)>;

struct DispMember {
  std::string Name;
  long DispId = 0;
  DispKind Kind = DispKind::kMethod;
  DispCall Call;
};

// An event of the class's source interface: name and identifier, for hosts that bind by either.
struct DispEvent {
  std::string Name;
  long DispId = 0;
};

class DispatchTable {
 public:
  DispatchTable& Add(std::string name, long dispId, DispKind kind, DispCall call);
  DispatchTable& AddEvent(std::string name, long dispId);
  // Null when there is no such member of that kind.
  const DispMember* Find(long dispId, DispKind kind) const;
  const DispMember* Find(std::string_view name, DispKind kind) const;
  // The identifier of a member or event name; -1 when unknown.
  long IdOfName(std::string_view name) const;
  const std::vector<DispMember>& Members() const { return members_; }
  const std::vector<DispEvent>& Events() const { return events_; }

 private:
  std::vector<DispMember> members_;
  std::vector<DispEvent> events_;
};

// An object that can be called late-bound. A property write is kLet (or kSet for an object);
// an unknown member gives 438.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual const DispatchTable& Table() const = 0;
  Error Invoke(long dispId, DispKind kind, DispArgs& args, Value* result = nullptr);
  Error Invoke(std::string_view name, DispKind kind, DispArgs& args, Value* result = nullptr);
  // Short forms for a property read and write by name.
  Error Get(std::string_view name, Value* result);
  Error Let(std::string_view name, Value value);
};

// Short forms of table entries for properties of class C. A getter is a callable taking C& and
// returning something a Value holds; a setter takes C& and the converted value (T is bool,
// std::int16_t, std::int32_t, double, std::string or Value) and returns void or an Error.
template <class T>
T ConvertArg(const Value& v, long* error) {
  if constexpr (std::is_same_v<T, bool>) {
    return v.ToBool(error);
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return v.ToInteger(error);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return v.ToLong(error);
  } else if constexpr (std::is_same_v<T, double>) {
    return v.ToDouble(error);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.ToString(error);
  } else {
    *error = 0;
    return v;
  }
}

template <class C, class F>
DispCall PropGet(F get) {
  return [get](Dispatch& d, DispArgs&, Value* r) {
    *r = Value(get(static_cast<C&>(d)));
    return Error{};
  };
}

template <class C, class T, class F>
DispCall PropLet(F set, std::string source) {
  return [set, source](Dispatch& d, DispArgs& a, Value*) -> Error {
    if (a.size() != 1) return MakeError(kErrWrongArguments, source);
    long e = 0;
    T v = ConvertArg<T>(a[0], &e);
    if (e) return MakeError(e, source);
    if constexpr (std::is_same_v<decltype(set(static_cast<C&>(d), v)), Error>) {
      return set(static_cast<C&>(d), v);
    } else {
      set(static_cast<C&>(d), v);
      return Error{};
    }
  };
}

template <class C, class F>
DispCall Method(F call) {
  return [call](Dispatch& d, DispArgs&, Value*) -> Error {
    if constexpr (std::is_same_v<decltype(call(static_cast<C&>(d))), Error>) {
      return call(static_cast<C&>(d));
    } else {
      call(static_cast<C&>(d));
      return Error{};
    }
  };
}

}  // namespace com
