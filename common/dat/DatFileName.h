#pragma once
// The name of a unit's DAT file: the last 8 characters of its MAC address (else its computer
// name, IP address, host name or user) without ":" and ".", followed by ".DAT".

#include <array>
#include <functional>
#include <string>

#include "common/dat/Variant.h"

namespace dat {

// Turns a possibly scrambled identity text into plain text (the scrambler's decrypt with the
// built-in key); a text without the scrambler's marker comes back unchanged.
using Unscramble = std::function<std::string(const std::string&)>;

// The identity values in the order the rule tries them: the MAC address, the computer name,
// the IP address, the host name and the user.
using IdentityValues = std::array<Variant*, 5>;

// The DAT file name from the first identity value that is not blank (Empty, Null or the empty
// text). That value is replaced by its plain text, so members copied from it later carry the
// plain text too. Any character left other than a letter, a digit, "-" or "_" becomes "_", so
// the name is always a plain file name. Returns the empty text when every value is blank.
std::string MakeDatFileName(const IdentityValues& values, const Unscramble& unscramble = {});

// The name rule on one plain text, from the removal of ":" and "." on.
std::string DatFileNameOf(const std::string& plain);

}  // namespace dat
