// The EDID decoder on any text in both modes, and the device tree's DISPLAY branch over any
// edid file of a connector.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sysinfo/DeviceRegistry.h"
#include "wmibrowser/EDID.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string monitor = "Plug and Play Monitor", edid = text;
  for (std::int32_t mode : {0, 1, 2}) {
    wmibrowser::DecodeEDID(monitor, edid, mode);
    if (edid != text || mode > 2) std::abort();  // the arguments stay as they were
  }
  std::string plain = "x" + text;
  std::int32_t report = 1;
  wmibrowser::DecodeEDID(plain, edid, report);

  // A fresh root each time: the view keeps a root's reading for a second.
  static int run = 0;
  const fs::path root = fs::temp_directory_path() /
                        ("fuzz_edid." + std::to_string(getpid()) + "." + std::to_string(++run));
  const fs::path connector = root / "sys/class/drm/card0-DP-1";
  fs::create_directories(connector);
  std::ofstream(connector / "status") << "connected\n";
  std::ofstream(connector / "edid", std::ios::binary).write(text.data(), text.size());
  setenv("ZENVOLTA_SYSROOT", root.c_str(), 1);
  const auto view = sysinfo::EnumProvider();
  for (const std::string& model : view->SubKeys("DISPLAY"))
    for (const std::string& instance : view->SubKeys("DISPLAY\\" + model)) {
      view->Values("DISPLAY\\" + model + "\\" + instance);
      if (view->Values("DISPLAY\\" + model + "\\" + instance + "\\Device Parameters").empty())
        std::abort();
    }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
