#pragma once
// The software cache: per unit, keyed by the unit's ID as text, its software text and group.
// The unit tree fills it; the software views and unit deletion read it.

#include <memory>
#include <string>

#include "common/software/KeyedCollection.h"
#include "common/software/clsSWCacheVal.h"

namespace software {

class clsSWCache : public KeyedCollection<clsSWCacheVal> {
 public:
  // A new entry stored under the key; when the key is taken the first entry stays and the new
  // one, returned all the same, belongs to no collection (what is written into it is lost).
  std::shared_ptr<clsSWCacheVal> Add(const std::string& key);
};

}  // namespace software
