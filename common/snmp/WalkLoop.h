#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace snmp {

// An agent whose next names do not increase can answer round a loop of names, each differing
// from the one before, and a walk that only follows the names never ends. Brent's check keeps
// one name and finds any loop within a few rounds of it; a name given again at once is caught
// at the first answer.
class WalkLoopCheck {
 public:
  explicit WalkLoopCheck(std::string first) : mark_(std::move(first)) {}

  // True when the walk's latest answer names a name this walk has already been given.
  bool CameRound(const std::string& name) {
    if (name == mark_) return true;
    if (++sinceMark_ == round_) {
      mark_ = name;
      round_ *= 2;
      sinceMark_ = 0;
    }
    return false;
  }

 private:
  std::string mark_;
  std::size_t round_ = 1;
  std::size_t sinceMark_ = 0;
};

}  // namespace snmp
