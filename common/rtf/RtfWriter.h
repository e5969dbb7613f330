#pragma once
// Writes a document as rich edit boxes do: Windows-1252 text with \'hh for bytes above 127 and
// \uN? for characters beyond the code page; kept groups go out as they came in.

#include <string>

#include "common/rtf/RtfDocument.h"

namespace rtf {

std::string WriteRtf(const Document& doc);

}  // namespace rtf
