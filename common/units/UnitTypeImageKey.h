#pragma once
// The image key of a unit's node and list item: its type key with the state suffix.

#include <string>
#include <string_view>

namespace jet {
class Value;
}

namespace units {

// The folder and image key of a UnitType text ("Server" gives "server"); "unknown" for any
// other text, the empty text included. Compared case-sensitively.
std::string UnitTypeKey(std::string_view unitType);

// The type key followed by "-inactive" when activeState is 0, else by "-ok", "-warning" or
// "-failure" for a SystemStatus of 1, 2 or 3 to 5; the type key alone for any other status
// (Null among them). typeKey, when given, receives the bare type key.
std::string UnitTypeImageKey(std::string_view unitType, const jet::Value& systemStatus,
                             long activeState, std::string* typeKey = nullptr);

}  // namespace units
