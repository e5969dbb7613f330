/*
 * Creates filter entries and shares each between the collection and the caller.
 */
#include "common/software/clsSW.h"

namespace software {

std::shared_ptr<clsSWVal> clsSW::Add(const std::string& key) {
  auto entry = std::make_shared<clsSWVal>();
  KeyedCollection::Add(key, entry);
  return entry;
}

}  // namespace software
