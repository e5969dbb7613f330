/*
 * Gathers a Linux machine's hardware facts from sysfs and procfs text below the system root,
 * asking an X server first for the screen mode alone. Folder listings resolve links to canonical
 * paths, from which the code climbs parent folders to the USB or PCI device that owns a sound,
 * disk or network entry. Small readers turn attribute files into text or numbers, and the public
 * functions combine them into device records with identifiers in the Windows style. Missing files
 * mostly give empty lists, zeros or false instead of errors. Apart from the X library handle
 * nothing is cached, so each call reads afresh.
 */
#include "platform/sysinfo/HardwareFacts.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/sysinfo/HardwareIds.h"
#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

namespace fs = std::filesystem;

// Canonical, because the paths compared with it have had their links resolved; a root reached
// through a link would otherwise match none of them. If it can't be resolved, the root is used as
// given.
fs::path Root() {
  std::error_code ec;
  fs::path root = fs::canonical(SysRoot(), ec);
  return ec ? SysRoot() : root;
}

// A file of a folder found below the root (a canonical path), read whole.
bool ReadAt(const fs::path& file, std::string* out, std::size_t limit = 1 << 16) {
  // ReadSysFile takes names relative to the root, so the absolute path is cut back first. A path
  // that leaves the root starts with ".." and is refused.
  const fs::path rel = file.lexically_relative(Root());
  if (rel.empty() || *rel.begin() == "..") return false;
  return ReadSysFile(rel.string(), out, limit);
}

// A missing file and an empty one both give an empty string, which callers take as "not told".
std::string Attr(const fs::path& dir, const char* name) {
  std::string text;
  if (!ReadAt(dir / name, &text)) return {};
  return FirstLineText(text);
}

// The leading decimal digits as a number; none when there are none or they overflow.
std::optional<std::uint64_t> LeadingNumber(std::string_view text) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts neither a sign nor leading blanks: "12 kB" gives 12, "-5" and " 5" give
  // none.
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return v;
}

// Reads up to the first character that is no hex digit, after an optional "0x": "0x1af4" gives
// 0x1AF4 and empty text 0. Beyond eight digits only the low 32 bits remain.
std::uint32_t HexNumber(const std::string& text) {
  std::uint32_t v = 0;
  std::size_t i = text.rfind("0x", 0) == 0 ? 2 : 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

std::string Hex4Upper(std::uint32_t v) {
  // The mask keeps the value to four digits, so the identifiers have fixed-width fields: 0x46
  // becomes "0046".
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

// The entries of a folder below the root, sorted by name; symbolic links resolved.
std::vector<fs::path> Entries(std::string_view relative) {
  std::vector<std::pair<std::string, fs::path>> found;
  std::error_code ec;
  // A folder that is missing or can't be read ends the loop at once and leaves the list empty.
  for (fs::directory_iterator it(Root() / relative, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    // A dangling link is skipped. Sorting uses the link's own name, while callers get the resolved
    // path and so see the target's name.
    const fs::path p = fs::canonical(it->path(), ec2);
    if (!ec2) found.emplace_back(it->path().filename().string(), p);
  }
  // ttyS2 before ttyS10: names compare by their trailing numbers where the stems agree.
  auto key = [](const std::string& name) {
    // Splits off the trailing digits: "ttyS10" becomes ("ttyS", 10), and a name without digits
    // gets -1 and sorts before its numbered kin. At most nine digits are read, which fit a 32-bit
    // long.
    std::size_t d = name.size();
    while (d > 0 && std::isdigit(static_cast<unsigned char>(name[d - 1]))) --d;
    const long n = d < name.size()
                       ? static_cast<long>(LeadingNumber(name.substr(d, 9)).value_or(0))
                       : -1;
    return std::make_pair(name.substr(0, d), n);
  };
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    const auto ka = key(a.first), kb = key(b.first);
    // Names with equal keys, such as "a1" and "a01", fall back to plain text order, so the result
    // doesn't depend on the order of the directory.
    return ka != kb ? ka < kb : a.first < b.first;
  });
  std::vector<fs::path> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

std::string EntryName(const fs::path& p) {
  return p.filename().string();
}

// Tests only the length and the separators, not that the rest is hexadecimal.
bool IsPciSlot(const std::string& name) {
  // dddd:bb:dd.f
  return name.size() == 12 && name[4] == ':' && name[7] == ':' && name[10] == '.';
}

// Reads the link's text without following it; its last component is the name wanted, such as the
// driver's. Empty when there is no link, which callers read as "no driver bound".
std::string LinkName(const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  return ec ? std::string() : target.filename().string();
}

// Attributes that can't be read become 0. The slot is the folder's name whether or not that is a
// PCI address, so a caller that may pass another kind of device must check it.
PciDevice ReadPci(const fs::path& dir) {
  PciDevice d;
  d.slot = EntryName(dir);
  d.vendor = static_cast<std::uint16_t>(HexNumber(Attr(dir, "vendor")));
  d.device = static_cast<std::uint16_t>(HexNumber(Attr(dir, "device")));
  d.classCode = HexNumber(Attr(dir, "class"));
  d.driver = LinkName(dir / "driver");
  return d;
}

DeviceId UsbDeviceId(const fs::path& dir) {
  const auto vendor = HexNumber(Attr(dir, "idVendor"));
  const auto product = HexNumber(Attr(dir, "idProduct"));
  return {"USB\\VID_" + Hex4Upper(vendor) + "&PID_" + Hex4Upper(product) + "\\" + EntryName(dir),
          UsbName(static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product))};
}

// Interface folders such as 1-2:1.0 lack these two files, so a climb passes them and stops at the
// device itself.
bool IsUsbDevice(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(dir / "idVendor", ec) && fs::exists(dir / "idProduct", ec);
}

bool IsPciDevice(const fs::path& dir) {
  std::error_code ec;
  return IsPciSlot(EntryName(dir)) && fs::exists(dir / "vendor", ec);
}

// The nearest USB or PCI device at or above a sysfs folder.
std::optional<DeviceId> DeviceAbove(fs::path dir) {
  const fs::path root = Root();
  // Climbing from below meets a USB device before the PCI controller it hangs on, so the USB one
  // wins. The root itself is not tested; the last condition ends the loop at "/" for a path
  // outside the root.
  while (!dir.empty() && dir != root && dir != dir.parent_path()) {
    if (IsUsbDevice(dir)) return UsbDeviceId(dir);
    if (IsPciDevice(dir)) return PciDeviceId(ReadPci(dir));
    dir = dir.parent_path();
  }
  return std::nullopt;
}

// Climbs like DeviceAbove but passes over USB devices, and returns the folder so that the caller
// can read more than the identifier.
std::optional<fs::path> PciAbove(fs::path dir) {
  const fs::path root = Root();
  while (!dir.empty() && dir != root && dir != dir.parent_path()) {
    if (IsPciDevice(dir)) return dir;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

std::string JoinWords(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& p : parts) {
    // Skipping empty parts avoids doubled or leading blanks when an attribute is missing.
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

// X display facts through a library loaded when first asked, so that the agent runs where no
// X library is installed. It stays loaded: the library leaves handlers behind that a later
// call into it (or the process's exit) runs.
void* X11Library() {
  // Initialised once, even with several threads calling; a failed load is remembered too and not
  // tried again.
  static void* const lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  return lib;
}

bool XScreenMode(ScreenMode* mode) {
  const char* display = getenv("DISPLAY");
  // When AtRealRoot() says no, the X server is not asked and ReadScreenMode turns to the frame
  // buffer files below the root.
  if (!display || !*display || !AtRealRoot()) return false;
  void* lib = X11Library();
  if (!lib) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
  auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
  auto formats =
      reinterpret_cast<XPixmapFormatValues* (*)(Display*, int*)>(dlsym(lib, "XListPixmapFormats"));
  auto xfree = reinterpret_cast<int (*)(void*)>(dlsym(lib, "XFree"));
  bool ok = false;
  // All four functions must be found before a connection is opened, so one that is opened can also
  // be closed.
  if (open && close && formats && xfree) {
    if (Display* dpy = open(display)) {
      // These Xlib names are macros that read the Display structure, so they need no symbol from
      // the library.
      const int screen = DefaultScreen(dpy);
      const int depth = DefaultDepth(dpy, screen);
      mode->width = DisplayWidth(dpy, screen);
      mode->height = DisplayHeight(dpy, screen);
      // The depth is only the fallback. A pixmap format of the same depth gives the bits really
      // stored per pixel: depth 24 is commonly held in 32.
      mode->bitsPerPixel = depth;
      int n = 0;
      if (XPixmapFormatValues* f = formats(dpy, &n)) {
        for (int i = 0; i < n; ++i)
          if (f[i].depth == depth) mode->bitsPerPixel = f[i].bits_per_pixel;
        xfree(f);
      }
      close(dpy);
      ok = true;
    }
  }
  return ok;
}

// The mode counts only when true is returned: width and height are already written when an
// unusable bits_per_pixel makes this fail.
bool FrameBufferMode(ScreenMode* mode) {
  std::string size, bpp;
  if (!ReadSysFile("sys/class/graphics/fb0/virtual_size", &size) ||
      !ReadSysFile("sys/class/graphics/fb0/bits_per_pixel", &bpp))
    return false;
  int w = 0, h = 0;
  // The file holds two numbers with a comma, such as "1920,1080".
  if (std::sscanf(size.c_str(), "%d,%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
  mode->width = w;
  mode->height = h;
  mode->bitsPerPixel = std::atoi(bpp.c_str());
  return mode->bitsPerPixel > 0;
}

struct PcmLine {
  int card = -1;
  bool playback = false;
};

std::vector<PcmLine> PcmLines() {
  std::vector<PcmLine> lines;
  std::string text;
  if (!ReadSysFile("proc/asound/pcm", &text)) return lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    PcmLine l;
    // Lines start with card and device, such as "00-03:", of which only the card number is kept.
    // Lines without a leading number are skipped.
    if (std::sscanf(line.c_str(), "%d-", &l.card) != 1) continue;
    l.playback = line.find(": playback ") != std::string::npos;
    lines.push_back(l);
  }
  return lines;
}

// Matches the beginning of a blank-separated word, so "mouse" finds "mouse0" but not "xmouse".
bool HasToken(const std::string& list, std::string_view prefix) {
  std::istringstream in(list);
  for (std::string w; in >> w;)
    if (w.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

std::uint64_t MemTotalBytes() {
  std::string text;
  if (!ReadSysFile("proc/meminfo", &text)) return 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    unsigned long long kb = 0;
    // The kernel gives the figure in units of 1024 bytes: "MemTotal: 2048 kB" returns 2097152.
    // Zero means it could not be read.
    if (std::sscanf(line.c_str(), "MemTotal: %llu", &kb) == 1) return kb * 1024;
  }
  return 0;
}

bool ReadScreenMode(ScreenMode* mode) {
  *mode = ScreenMode{};
  return XScreenMode(mode) || FrameBufferMode(mode);
}

std::vector<SoundCard> PlaybackCards() {
  // Keyed by card number, so the cards come out in ascending order, and a card that only captures
  // never gets an entry.
  std::map<int, int> playback;
  for (const PcmLine& l : PcmLines())
    if (l.playback) ++playback[l.card];
  std::string cards;
  // The result is not checked: without this file the cards are still listed, with ids from their
  // own files or made up below.
  ReadSysFile("proc/asound/cards", &cards);
  std::vector<SoundCard> out;
  for (const auto& [number, count] : playback) {
    SoundCard c;
    c.number = number;
    c.playbackDevices = count;
    std::string id;
    if (ReadSysFile("proc/asound/card" + std::to_string(number) + "/id", &id))
      c.id = FirstLineText(id);
    // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH"
    std::istringstream in(cards);
    for (std::string line; std::getline(in, line);) {
      int n = -1;
      if (std::sscanf(line.c_str(), " %d [", &n) != 1 || n != number) continue;
      // The blanks around the dash matter: in the line above, the hyphen inside "HDA-Intel" is
      // passed over and "HDA Intel PCH" is taken.
      const auto dash = line.find(" - ");
      if (dash != std::string::npos) c.name = FirstLineText(line.substr(dash + 3));
      if (c.id.empty()) {
        const auto open = line.find('['), close = line.find(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
          c.id = FirstLineText(line.substr(open + 1, close - open - 1));
      }
      break;
    }
    // Last resort after the id file and the bracketed text, so no card leaves here with an empty
    // id.
    if (c.id.empty()) c.id = "card" + std::to_string(number);
    out.push_back(std::move(c));
  }
  return out;
}

// Counts devices, not cards: a card with two playback lines adds two, as in PlaybackCards'
// playbackDevices.
int WaveOutDeviceCount() {
  int n = 0;
  for (const PcmLine& l : PcmLines()) n += l.playback ? 1 : 0;
  return n;
}

std::vector<PciDevice> PciDevices() {
  std::vector<PciDevice> out;
  for (const fs::path& dir : Entries("sys/bus/pci/devices")) out.push_back(ReadPci(dir));
  return out;
}

DeviceId PciDeviceId(const PciDevice& pci) {
  return {"PCI\\VEN_" + Hex4Upper(pci.vendor) + "&DEV_" + Hex4Upper(pci.device) + "\\" + pci.slot,
          PciName(pci.vendor, pci.device)};
}

bool BootVideoAdapter(VideoAdapter* adapter) {
  bool found = false;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(Root() / "sys/class/drm", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Keeps card0 and card1 but not connectors such as card0-HDMI-A-1 or render nodes such as
    // renderD128.
    if (name.size() > 4 && name.rfind("card", 0) == 0 &&
        std::all_of(name.begin() + 4, name.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // A number too long to read sorts last.
    const auto na = LeadingNumber(a.substr(4)).value_or(UINT64_MAX);
    const auto nb = LeadingNumber(b.substr(4)).value_or(UINT64_MAX);
    return na != nb ? na < nb : a < b;
  });
  for (const std::string& name : names) {
    std::error_code ec2;
    const fs::path dev = fs::canonical(Root() / "sys/class/drm" / name / "device", ec2);
    if (ec2) continue;
    const bool boot = Attr(dev, "boot_vga") == "1";
    // The first readable card is kept as a fallback, and only one marked boot_vga may replace it.
    // With card0 unmarked and card1 marked, card1 is the answer.
    if (found && !boot) continue;
    VideoAdapter a;
    a.card = name;
    a.pci = ReadPci(dev);
    // A graphics device that isn't on PCI would otherwise carry its folder name as a slot.
    a.pci.slot = IsPciSlot(EntryName(dev)) ? EntryName(dev) : std::string();
    a.description = PciName(a.pci.vendor, a.pci.device);
    a.chip = PciDeviceName(a.pci.vendor, a.pci.device);
    const std::string vram = Attr(dev, "mem_info_vram_total");
    // Stays without a value when the driver offers no such file, which differs from a reported 0.
    a.vramBytes = LeadingNumber(vram);
    *adapter = std::move(a);
    found = true;
    if (boot) break;
  }
  return found;
}

std::vector<StorageController> StorageControllers() {
  std::vector<StorageController> out;
  // Holds positions in out, not pointers, because out may move its elements as it grows.
  std::map<std::string, std::size_t> byController;

  // SCSI hosts: units H:0:T:0 of sys/bus/scsi/devices.
  std::map<int, std::vector<std::pair<int, fs::path>>> hostUnits;
  for (const fs::path& dir : Entries("sys/bus/scsi/devices")) {
    int h = 0, c = 0, t = 0, l = 0;
    char tail = 0;
    // The extra %c makes a longer name match five fields; names such as host0 or target0:0:0 match
    // none.
    if (std::sscanf(EntryName(dir).c_str(), "%d:%d:%d:%d%c", &h, &c, &t, &l, &tail) != 4) continue;
    // Only channel 0 and logical unit 0 are kept, so a host has at most one unit per target.
    if (c == 0 && l == 0) hostUnits[h].emplace_back(t, dir);
  }
  for (const fs::path& host : Entries("sys/class/scsi_host")) {
    int number = -1;
    if (std::sscanf(EntryName(host).c_str(), "host%d", &number) != 1) continue;
    // .../hostN/scsi_host/hostN: the controller is the nearest folder above with a driver.
    fs::path dir = host.parent_path().parent_path().parent_path();
    std::string driver;
    fs::path controllerDir;
    for (fs::path d = dir; !d.empty() && d != Root() && d != d.parent_path(); d = d.parent_path()) {
      driver = LinkName(d / "driver");
      if (!driver.empty()) {
        controllerDir = d;
        break;
      }
    }
    // Hosts below the same controller folder share a key and so merge into one entry, as with a
    // SATA controller that has a host per port. A host with no driver above it stands alone under
    // its own path.
    const std::string key = controllerDir.empty() ? host.string() : controllerDir.string();
    auto it = byController.find(key);
    if (it == byController.end()) {
      StorageController sc;
      sc.driver = driver.empty() ? EntryName(host) : driver;
      if (!controllerDir.empty())
        if (auto id = DeviceAbove(controllerDir)) sc.controller = *id;
      out.push_back(std::move(sc));
      it = byController.emplace(key, out.size() - 1).first;
    }
    auto units = hostUnits[number];
    // Entries compares the stems as text, which puts 0:0:10:0 before 0:0:2:0; sorting by target
    // number corrects that.
    std::sort(units.begin(), units.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [target, unitDir] : units) {
      StorageUnit u;
      const std::string type = Attr(unitDir, "type");
      u.type = type == "0"   ? ScsiType::kDisk
               : type == "5" ? ScsiType::kCdRom
               : type == "1" ? ScsiType::kTape
                             : ScsiType::kOther;
      u.identifier =
          JoinWords({Attr(unitDir, "vendor"), Attr(unitDir, "model"), Attr(unitDir, "rev")});
      if (u.identifier.empty()) u.identifier = EntryName(unitDir);
      out[it->second].units.push_back(std::move(u));
    }
  }

  // Each NVMe controller yields one disk unit, however many namespaces it has.
  for (const fs::path& nvme : Entries("sys/class/nvme")) {
    StorageController sc;
    sc.driver = "nvme";
    std::error_code ec;
    const fs::path dev = fs::canonical(nvme / "device", ec);
    if (!ec)
      if (auto id = DeviceAbove(dev)) sc.controller = *id;
    StorageUnit u;
    u.type = ScsiType::kDisk;
    u.identifier = JoinWords({Attr(nvme, "model"), Attr(nvme, "firmware_rev")});
    if (u.identifier.empty()) u.identifier = EntryName(nvme);
    sc.units.push_back(std::move(u));
    out.push_back(std::move(sc));
  }

  for (const fs::path& block : Entries("sys/block")) {
    const std::string name = EntryName(block);
    // Only virtio disks are taken here; SCSI and NVMe disks also appear in this folder but were
    // gathered above.
    if (name.rfind("vd", 0) != 0) continue;
    // .../0000:00:02.0/virtio1/block/vda
    const fs::path virtio = block.parent_path().parent_path();
    StorageController sc;
    sc.driver = LinkName(virtio / "driver");
    if (sc.driver.empty()) sc.driver = "virtio_blk";
    StorageUnit u;
    u.type = ScsiType::kDisk;
    u.identifier = name;
    // When the disk sits on a PCI device, that device's name replaces the block name as
    // identifier; otherwise "vda" or the like stays.
    if (auto pci = PciAbove(virtio)) {
      const PciDevice p = ReadPci(*pci);
      sc.controller = PciDeviceId(p);
      u.identifier = PciDeviceName(p.vendor, p.device);
    }
    sc.units.push_back(std::move(u));
    out.push_back(std::move(sc));
  }
  return out;
}

std::vector<InputDevice> InputDevices() {
  std::vector<InputDevice> out;
  std::string text;
  if (!ReadSysFile("proc/bus/input/devices", &text)) return out;
  // A record is stored only at a blank line, so the added newline closes the last one if the file
  // doesn't. The flag any keeps surplus blank lines from adding empty devices.
  std::istringstream in(text + "\n");
  InputDevice cur;
  std::string handlers;
  std::uint32_t ev = 0;
  bool any = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (any) {
        // The kbd handler alone isn't enough; both event bits must be set too. EV=120013 has both,
        // while EV=3 lacks 0x100000 and is not counted as a keyboard.
        cur.keyboard = HasToken(handlers, "kbd") && (ev & 0x100000) && (ev & 0x2);
        cur.mouse = HasToken(handlers, "mouse");
        out.push_back(cur);
      }
      cur = InputDevice{};
      handlers.clear();
      ev = 0;
      any = false;
      continue;
    }
    any = true;
    if (line.rfind("N: Name=", 0) == 0) {
      std::string name = line.substr(8);
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
      cur.name = name;
    } else if (line.rfind("H: Handlers=", 0) == 0) {
      handlers = line.substr(12);
    } else if (line.rfind("B: EV=", 0) == 0) {
      ev = HexNumber(FirstLineText(line.substr(6)));
    }
  }
  return out;
}

std::vector<std::string> SerialPorts() {
  std::vector<std::string> out;
  std::string proc;
  const bool haveProc = ReadSysFile("proc/tty/driver/serial", &proc);
  for (const fs::path& tty : Entries("sys/class/tty")) {
    const std::string name = EntryName(tty);
    int n = -1;
    char tail = 0;
    if (std::sscanf(name.c_str(), "ttyS%d%c", &n, &tail) != 1) continue;
    std::string type;
    bool real = false;
    // The kernel can list ttyS names with no port behind them. The type attribute decides if
    // readable, else the driver's table; with neither, the port is left out.
    if (ReadAt(tty / "type", &type)) {
      real = FirstLineText(type) != "0";
    } else if (haveProc) {
      // "0: uart:16550A port:000003F8 irq:4 ..." (readable by root only)
      std::istringstream in(proc);
      for (std::string line; std::getline(in, line);) {
        int k = -1;
        if (std::sscanf(line.c_str(), "%d:", &k) == 1 && k == n)
          real = line.find("uart:") != std::string::npos &&
                 line.find("uart:unknown") == std::string::npos;
      }
    }
    if (real) out.push_back(name);
  }
  return out;
}

std::string EdidMonitorName(const std::string& edid) {
  if (edid.size() < 128) return {};
  // Visits the 18-byte descriptors at 54, 72, 90 and 108; the last ends at 126, within the 128
  // bytes checked above.
  for (std::size_t d = 54; d + 18 <= 126; d += 18) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(edid[d + i]); };
    if (b(0) != 0 || b(1) != 0 || b(2) != 0 || b(3) != 0xFC) continue;
    std::string name;
    // The text fills bytes 5 to 17, at most 13 characters, and ends early at a line feed or a
    // zero.
    for (std::size_t i = 5; i < 18 && b(i) != 0x0A && b(i) != 0; ++i)
      name += static_cast<char>(b(i));
    return FirstLineText(name);
  }
  return {};
}

std::vector<DrmConnector> DrmConnectors() {
  std::vector<DrmConnector> out;
  std::error_code ec;
  std::vector<fs::path> connectors;
  for (fs::directory_iterator it(Root() / "sys/class/drm", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The hyphen tells a connector such as card0-HDMI-A-1 from the card itself.
    if (name.rfind("card", 0) == 0 && name.find('-') != std::string::npos)
      connectors.push_back(it->path());
  }
  std::sort(connectors.begin(), connectors.end());
  for (const fs::path& c : connectors) {
    std::error_code ec2;
    const fs::path dir = fs::canonical(c, ec2);
    if (ec2) continue;
    DrmConnector d;
    d.name = c.filename().string();
    d.connected = Attr(dir, "status") == "connected";
    // A failed read leaves the EDID empty, and the connector is listed all the same.
    if (!ReadAt(dir / "edid", &d.edid, 32768)) d.edid.clear();
    out.push_back(std::move(d));
  }
  return out;
}

std::string EdidPnpId(const std::string& edid) {
  const auto b = [&](std::size_t i) {
    // Bytes past the end read as 0, so an empty EDID gives "@@@" with no digits; a caller that
    // minds must test the size first.
    return i < edid.size() ? static_cast<unsigned char>(edid[i]) : 0u;
  };
  const unsigned word = b(8) << 8 | b(9);
  std::string id;
  // Three letters of five bits each, with 1 for A: bytes 04 43 make 0x0443, which splits into 1,
  // 2, 3 and gives "ABC". Bytes 10 and 11 holding 34 12 then add "1234", low byte first.
  for (int shift : {10, 5, 0}) id += static_cast<char>(64 + ((word >> shift) & 31));
  if (edid.size() > 11) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02X%02X", b(11), b(10));
    id += digits;
  }
  return id;
}

std::vector<std::string> MonitorNames() {
  std::vector<std::string> out;
  for (const DrmConnector& c : DrmConnectors()) {
    // Needs a whole first block of 128 bytes. Two equal monitors give two equal names.
    if (!c.connected || c.edid.size() < 128) continue;
    const std::string name = EdidMonitorName(c.edid);
    out.push_back(name.empty() ? "Generic PnP Monitor" : name);
  }
  return out;
}

std::vector<NetworkCard> NetworkCards() {
  std::vector<NetworkCard> out;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(Root() / "sys/class/net", ec), end; !ec && it != end;
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::error_code ec2;
    const fs::path dev = fs::canonical(Root() / "sys/class/net" / name / "device", ec2);
    // Loopback, bridges and other virtual interfaces have no device link and drop out here.
    if (ec2) continue;
    if (auto id = DeviceAbove(dev)) out.push_back({name, *id});
  }
  return out;
}

std::vector<DeviceId> UsbFunctions(int interfaceClass) {
  std::vector<DeviceId> out;
  std::set<std::string> seen;
  for (const fs::path& dir : Entries("sys/bus/usb/devices")) {
    // Interface folders such as 1-2:1.0 carry a colon, device folders such as 1-2 do not; the
    // class looked for belongs to the interface.
    if (EntryName(dir).find(':') == std::string::npos) continue;
    const std::string cls = Attr(dir, "bInterfaceClass");
    // The attribute is hexadecimal text, so "e0" matches 224. The test for empty keeps a missing
    // attribute from passing as class 0.
    if (cls.empty() || static_cast<int>(HexNumber(cls)) != interfaceClass) continue;
    const fs::path device = dir.parent_path();
    // A device with several interfaces of the class is listed once, at the first of them.
    if (!IsUsbDevice(device) || !seen.insert(device.string()).second) continue;
    out.push_back(UsbDeviceId(device));
  }
  return out;
}

}  // namespace sysinfo
