#pragma once
// The text form in which the packed unit record travels to the server service: standard
// Base64 with padding, in lines of 76 characters, each line (the last too, even when empty)
// behind one "|", without line breaks.

#include <filesystem>
#include <string>
#include <string_view>

namespace dat {

// The alphabet character of a value 0 to 63; the empty text for a negative value.
std::string Base64Digit(int value);

// The Base64 characters of the bytes without padding: 4 for every 3 bytes, 2 for a trailing
// byte, 3 for a trailing pair.
std::string Base64EncodeText(std::string_view bytes);

// The framed text of whole bytes.
std::string Base64Frame(std::string_view bytes);

struct Base64Error {
  int number = 0;  // 0: no error
  std::string description;
};

// The framed text of a file; the empty text for an empty path. A file that cannot be opened
// or read gives the lines completed before the failure and the reason in *error.
std::string Base64EncodeFile(const std::filesystem::path& path, Base64Error* error = nullptr);

}  // namespace dat
