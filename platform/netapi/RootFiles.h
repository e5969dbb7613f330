#pragma once
// Helpers of the share readers for the files below the system root.

#include <string>
#include <string_view>
#include <vector>

namespace netapi {

// A configured path (absolute, or relative to baseFolder, itself absolute) as a path below the
// system root, without its leading "/".
std::string BelowRoot(std::string_view path, std::string_view baseFolder);

// True when the program exists below the system root as a regular file.
bool ProgramBelowRoot(std::string_view relative);

// The logical lines of a configuration text: CR LF or LF ends a line, and "\" at a line's end
// joins the next line to it.
std::vector<std::string> LogicalLines(std::string_view data);

}  // namespace netapi
