#pragma once
// The status numbers of the WMI scripting interface that callers test, as signed 32-bit values
// (0x80041003 reads -2147217405), and the platform's description of each.

#include <cstdint>
#include <string>

namespace wmi {

using HResult = std::int32_t;

constexpr HResult kOk = 0;
constexpr HResult kFailed = static_cast<HResult>(0x80041001);
constexpr HResult kNotFound = static_cast<HResult>(0x80041002);
constexpr HResult kAccessDenied = static_cast<HResult>(0x80041003);
constexpr HResult kNotSupported = static_cast<HResult>(0x8004100C);
constexpr HResult kInvalidNamespace = static_cast<HResult>(0x8004100E);
constexpr HResult kInvalidClass = static_cast<HResult>(0x80041010);
constexpr HResult kInvalidQuery = static_cast<HResult>(0x80041017);
constexpr HResult kInvalidMethod = static_cast<HResult>(0x80041055);
constexpr HResult kLocalCredentials = static_cast<HResult>(0x80041064);
constexpr HResult kInvalidSyntax = static_cast<HResult>(0x800401E4);  // a moniker or path
constexpr HResult kWin32AccessDenied = static_cast<HResult>(0x80070005);
constexpr HResult kRpcServerUnavailable = static_cast<HResult>(0x800706BA);

// The description the platform gives with a status ("The RPC server is unavailable. ").
std::string ErrorDescription(HResult hr);

// A failed call's status and description.
struct [[nodiscard]] Error {
  HResult number = kOk;
  std::string description;
  bool ok() const { return number == kOk; }
};

inline Error MakeError(HResult hr) {
  return Error{hr, ErrorDescription(hr)};
}

}  // namespace wmi
