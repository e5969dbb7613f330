#pragma once
// The eleven unit types and the image key of a unit's node and list item: its type key with the
// state suffix.

#include <span>
#include <string>
#include <string_view>

namespace jet {
class Value;
}

namespace units {

// One unit type, in the order of the folders and the status-bar panels.
struct UnitTypeInfo {
  const char* unitType;  // the stored UnitType text; "" for the last row (any other text)
  const char* key;       // type key: folder and image key
  int nameCaption;       // string of the unit's name caption
  int folderCaption;     // string of the folder's text and the type's status-bar count
  const char* navKey;    // node key of the navigation tree's entry for the type
};

// The eleven types; the last ("unknown") takes every text that matches none of the others.
std::span<const UnitTypeInfo> UnitTypes();
// Index into UnitTypes() of a UnitType text, compared with regard to case; 10 for any other.
std::size_t UnitTypeIndex(std::string_view unitType);

// The folder and image key of a UnitType text ("Server" gives "server"); "unknown" for any
// other text, the empty text included. Compared case-sensitively.
std::string UnitTypeKey(std::string_view unitType);

// The type key followed by "-inactive" when activeState is 0, else by "-ok", "-warning" or
// "-failure" for a SystemStatus of 1, 2 or 3 to 5; the type key alone for any other status
// (Null among them). typeKey, when given, receives the bare type key.
std::string UnitTypeImageKey(std::string_view unitType, const jet::Value& systemStatus,
                             long activeState, std::string* typeKey = nullptr);

// The same, with the name and folder captions in the language of the user interface; every
// written argument is overwritten.
void UnitTypeImageKey(std::string_view unitType, std::string& imageKey, std::string& typeKey,
                      std::string& nameCaption, const jet::Value& systemStatus,
                      std::string& folderCaption, long activeState);

}  // namespace units
