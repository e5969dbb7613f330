#pragma once
// Late binding: a class lists its members once in a dispatch table (name, dispatch identifier,
// kind); callers invoke them by name (without regard to case) or by identifier. Arguments are
// passed by reference, so a member can write a by-reference argument back.

#include <functional>
#include <string>
#include <string_view>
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

}  // namespace com
