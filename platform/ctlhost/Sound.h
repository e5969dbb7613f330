#pragma once
// PlaySound for wave files. A name is resolved as the programs wrote it: "\" separates, and a
// relative name (".\resources\click.wav") lies in the program's folder, not in the working
// directory; only regular files play. The player behind it is libcanberra; tests put a fake.

#include <filesystem>
#include <string_view>

namespace ctlhost {

constexpr unsigned kSndSync = 0x0;
constexpr unsigned kSndAsync = 0x1;
constexpr unsigned kSndNoDefault = 0x2;
constexpr unsigned kSndFilename = 0x20000;

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  [[nodiscard]] virtual bool PlayFile(const std::filesystem::path& file, bool async) = 0;
};

// Puts a player in place (null: the default one) and returns the previous.
SoundPlayer* SetSoundPlayer(SoundPlayer* player);

// The file a name stands for, or empty when it is not a regular file.
std::filesystem::path ResolveSoundFile(std::string_view name);

// Plays the file named; false when nothing was played. Only file names are supported.
[[nodiscard]] bool PlaySound(std::string_view name, unsigned flags);

}  // namespace ctlhost
