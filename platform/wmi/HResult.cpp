/*
 * Turns a status number into its fixed English description through one switch, with an empty text
 * for success, so MakeError in the header can pair both.
 */
#include "platform/wmi/HResult.h"

namespace wmi {

std::string ErrorDescription(HResult hr) {
  switch (hr) {
    case kOk:
      return {};
    case kFailed:
      return "Generic failure ";
    case kNotFound:
      return "Not found ";
    case kAccessDenied:
      return "Access denied ";
    case kNotSupported:
      return "Not supported ";
    case kInvalidNamespace:
      return "Invalid namespace ";
    case kInvalidClass:
      return "Invalid class ";
    case kInvalidQuery:
      return "Invalid query ";
    case kInvalidMethod:
      return "Invalid method ";
    case kLocalCredentials:
      return "User credentials cannot be used for local connections ";
    case kInvalidSyntax:
      return "Invalid syntax";
    case kWin32AccessDenied:
      return "Access is denied. ";
    case kRpcServerUnavailable:
      return "The RPC server is unavailable. ";
  }
  // Statuses without a case end here; unlike most of the texts above, this one and "Invalid
  // syntax" have no trailing blank.
  return "Unspecified error";
}

}  // namespace wmi
