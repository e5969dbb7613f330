#pragma once
// Class identifiers: 16 bytes, written as the 38-character text in braces with the first three
// groups in little-endian order, as the platform stores them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace com {

using ClassId = std::array<std::uint8_t, 16>;

// False when the text is not of the form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
bool ClassIdFromText(std::string_view text, ClassId* id);
// Upper-case hexadecimal digits.
std::string ClassIdToText(const ClassId& id);

}  // namespace com
