#pragma once
// The keys of the control's node images: the 45 stored ones, then the 15 "base-mark"
// composites made at start. Image numbers count from 1 in this order.

#include <string>
#include <vector>

namespace snmpbrowser {

// The 60 keys in image-number order.
const std::vector<std::string>& ImageKeys();
// The number of a key (1 to 60), or 0 when there is no image of that key.
int ImageNumber(const std::string& key);
// For composite keys ("card-ok"): the base and the mark key; false for a stored image.
bool SplitCompositeKey(const std::string& key, std::string* base, std::string* mark);

constexpr int kStoredImageCount = 45;

}  // namespace snmpbrowser
