#pragma once
// The software filter's collection of entries under text keys.

#include <memory>
#include <string>

#include "common/software/KeyedCollection.h"
#include "common/software/clsSWVal.h"

namespace software {

class clsSW : public KeyedCollection<clsSWVal> {
 public:
  // A new entry stored under the key; when the key is taken the entry is returned all the
  // same but belongs to no collection.
  std::shared_ptr<clsSWVal> Add(const std::string& key);
};

}  // namespace software
