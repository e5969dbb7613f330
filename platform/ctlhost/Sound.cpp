/*
 * Plays a sound file through one replaceable player. PlaySound turns down a call without the file
 * flag, has ResolveSoundFile make a path of the name and hands it to Player(), which picks the
 * installed player or else a canberra one that is built on first use. The installed pointer is
 * shared static state without a lock, and whoever installs a player keeps owning it.
 */
#include "platform/ctlhost/Sound.h"

#include <canberra.h>
#include <sys/stat.h>

#include <string>

#include "platform/fs/Folders.h"

namespace ctlhost {

namespace {

class CanberraPlayer : public SoundPlayer {
 public:
  ~CanberraPlayer() override {
    if (context_) ca_context_destroy(context_);
  }
  bool PlayFile(const std::filesystem::path& file, bool async) override {
    // The context is made at the first play and reused; after a failure the next call tries again.
    if (!context_ && ca_context_create(&context_) != CA_SUCCESS) {
      context_ = nullptr;
      return false;
    }
    const int id = 1;
    if (ca_context_play(context_, id, CA_PROP_MEDIA_FILENAME, file.c_str(), nullptr) !=
        CA_SUCCESS) {
      return false;
    }
    if (!async) {
      int playing = 1;
      // Synchronous play waits for the end, bounded by the length of a short sound.
      for (int i = 0; i < 500 && ca_context_playing(context_, id, &playing) == CA_SUCCESS &&
                      playing;
           ++i) {
        struct timespec ts{0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
      }
    }
    return true;
  }

 private:
  ca_context* context_ = nullptr;
};

SoundPlayer*& Current() {
  static SoundPlayer* player = nullptr;
  return player;
}

SoundPlayer& Player() {
  static CanberraPlayer canberra;
  return Current() ? *Current() : canberra;
}

}  // namespace

SoundPlayer* SetSoundPlayer(SoundPlayer* player) {
  SoundPlayer* old = Current();
  Current() = player;
  return old;
}

std::filesystem::path ResolveSoundFile(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  if (s.empty()) return {};
  std::filesystem::path p(s);
  if (p.is_relative()) p = (fsys::ProgramFolder() / p).lexically_normal();
  struct stat st {};
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return p;
}

bool PlaySound(std::string_view name, unsigned flags) {
  if (!(flags & kSndFilename)) return false;
  const std::filesystem::path file = ResolveSoundFile(name);
  if (file.empty()) return false;
  return Player().PlayFile(file, flags & kSndAsync);
}

}  // namespace ctlhost
