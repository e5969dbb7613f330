#pragma once
// The folders the programs use: their own, the temporary folder, a private folder standing where
// the programs fell back to drive "C:", and the suite's Common Files folder.

#include <filesystem>

namespace fsys {

// The folder of the running program, from /proc/self/exe; empty when that cannot be read.
std::filesystem::path ProgramFolder();

// The value of TEMP when it is not empty, else of TMP, else the private temporary folder.
std::filesystem::path TempFolder();

// A 0700 folder of this user's own under $XDG_RUNTIME_DIR (else /tmp), made when missing and
// refused when it is a link, someone else's, or open to others. Empty on failure, with errno.
std::filesystem::path PrivateTempFolder();

// The Common Files folder: CommonProgramFiles (not heeded by a root process, which must not be
// steered by its environment), else the machine's CommonFilesDir under
// Software\Microsoft\Windows\CurrentVersion, else the build's common-files folder beside the
// program folder (<program folder>/../common-files). Only absolute paths count.
std::filesystem::path CommonFilesFolder();

// The suite's folder under it: CommonFilesFolder() / "Zenvolta".
std::filesystem::path SuiteCommonFolder();

}  // namespace fsys
