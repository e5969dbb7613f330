/*
 * Picks a fixed English text for a few error numbers by a plain switch, so neither locale nor
 * errno plays a part; callers must be ready for an empty string on other numbers.
 */
#include "platform/ctlhost/SystemMessage.h"

namespace ctlhost {

std::string SystemMessage(long error) {
  switch (error) {
    case 2:
      return "The system cannot find the file specified.\r\n";
    case 3:
      return "The system cannot find the path specified.\r\n";
    case 5:
      return "Access is denied.\r\n";
    case 31:
      return "A device attached to the system is not functioning.\r\n";
    case 32:
      return "The process cannot access the file because it is being used by another "
             "process.\r\n";
    case 80:
      return "The file exists.\r\n";
    case 112:
      return "There is not enough space on the disk.\r\n";
    default:
      return "";
  }
}

}  // namespace ctlhost
