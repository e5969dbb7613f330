/*
 * Creates cache entries; the qualified KeyedCollection::Add reaches the base function hidden here.
 */
#include "common/software/clsSWCache.h"

namespace software {

std::shared_ptr<clsSWCacheVal> clsSWCache::Add(const std::string& key) {
  auto entry = std::make_shared<clsSWCacheVal>();
  KeyedCollection::Add(key, entry);
  return entry;
}

}  // namespace software
