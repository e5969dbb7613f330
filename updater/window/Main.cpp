#include "updater/window/Main.h"

#include <QApplication>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/ui/QtTranslations.h"
#include "updater/core/UpdaterState.h"
#include "updater/window/Form1.h"

namespace updalink {

namespace {

// The user's runtime folder, or a folder of ours in /tmp when there is none; never a folder
// that another user owns or may write to.
std::string RuntimeFolder() {
  struct stat st {};
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && ::lstat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0)
    return xdg;
  const std::string own = "/tmp/zenvolta-" + std::to_string(::getuid());
  ::mkdir(own.c_str(), 0700);
  if (::lstat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0)
    return own;
  return {};
}

}  // namespace

bool TakeInstanceLock() {
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return true;  // nowhere safe to lock: run rather than never run
  const std::string path = folder + "/Updalink.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // the descriptor stays open: the lock ends with the process
}

void InitCommonControls() {}

int Main(int argc, char** argv) {
  if (!TakeInstanceLock()) return 0;
  // Taken before the toolkit removes the words it reads itself: the tests and the second
  // updater see the whole command line.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  QApplication app(argc, argv);
  ui::InstallQtTranslations();
  InitCommonControls();
  updater::State().UpdateEntries.clear();
  static Form1* form = new Form1;
  updater::State().View = form;
  form->Load(arguments);
  form->show();
  return app.exec();
}

}  // namespace updalink
