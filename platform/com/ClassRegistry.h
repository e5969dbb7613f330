#pragma once
// The registry entries that map a programmatic identifier to a class identifier and library.

#include "platform/com/ClassId.h"

#include <string>
#include <string_view>

namespace com {

// The root that registration writes to: the machine's when run by root, else the user's.
std::uint32_t RegistrationRoot();

[[nodiscard]] long WriteClassEntries(std::uint32_t root, std::string_view progId,
                                     std::string_view classId, const std::string& libraryPath);
void RemoveClassEntries(std::uint32_t root, std::string_view progId, std::string_view classId);

// Looks the identifier up under the user's classes, then the machine's. False when it is not
// registered in either.
bool LookUpProgId(std::string_view progId, ClassId* classId, std::string* libraryPath);

}  // namespace com
