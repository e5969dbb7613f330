#pragma once
// Where the main window's and the proxy dialog's controls stand, in twips (15 to a pixel), each
// relative to its container.

#include <string_view>

#include "platform/ctlhost/DrawnControl.h"

namespace updalink {

struct Placement {
  std::string_view name;
  std::string_view container;  // empty: the window's client area
  ctlhost::TwipsRect rect;
};

inline constexpr int kForm1Width = 6870;
inline constexpr int kForm1Height = 4935;
inline constexpr int kForm2Width = 4680;
inline constexpr int kForm2Height = 3300;

// The main window's controls, containers first.
inline constexpr Placement kForm1Layout[] = {
    {"Picture3", "", {120, 120, 1695, 3975}},
    {"Picture2", "", {1800, 120, 4965, 855}},
    {"Label1", "Picture2", {360, 120, 4815, 255}},
    {"Label2", "Picture2", {600, 360, 4935, 375}},
    {"picAVI", "", {1920, 120, 4935, 855}},
    {"zv3DLine2", "", {1920, 1080, 4815, 45}},
    {"picStat0", "", {1920, 1320, 375, 285}},
    {"picStat1", "", {1920, 1680, 375, 285}},
    {"picStat2", "", {1920, 2040, 375, 285}},
    {"picStat3", "", {1920, 2400, 375, 285}},
    {"lblStat0", "", {2400, 1320, 4335, 255}},
    {"lblStat1", "", {2400, 1680, 4335, 255}},
    {"lblStat2", "", {2400, 2040, 4335, 255}},
    {"lblStat3", "", {2400, 2400, 4335, 255}},
    {"lblStatus", "", {1920, 3120, 3135, 255}},
    {"lblSize", "", {4320, 3120, 2415, 255}},
    {"ProgressBar1", "", {1920, 3480, 4815, 255}},
    {"ProgressBar2", "", {1920, 3840, 4815, 255}},
    {"Picture1", "", {0, 4215, 6870, 720}},
    {"zv3DLine1", "Picture1", {0, 0, 6735, 45}},
    {"Picture4", "Picture1", {0, 20, 2535, 735}},
    {"Command3", "Picture1", {2640, 240, 1095, 375}},
    {"Command2", "Picture1", {4440, 240, 1095, 375}},
    {"Command1", "Picture1", {5640, 240, 1095, 375}},
};

// The proxy dialog's, in tab order; the frame's children after it.
inline constexpr Placement kForm2Layout[] = {
    {"Option1_0", "", {240, 360, 3975, 255}},   {"Option1_1", "", {240, 720, 4095, 255}},
    {"Option1_3", "", {240, 1080, 3975, 255}},  {"Frame1", "", {240, 1560, 4215, 975}},
    {"Text1", "Frame1", {960, 360, 1695, 285}}, {"Text2", "Frame1", {3360, 360, 735, 285}},
    {"Command2", "", {2160, 2760, 1095, 375}},  {"Command1", "", {3360, 2760, 1095, 375}},
    {"Label1", "Frame1", {120, 390, 735, 255}}, {"Label2", "Frame1", {2880, 390, 375, 255}},
};

// The pixels of a twips length, rounded.
constexpr int Pixels(int twips) {
  return (twips + 7) / 15;
}

}  // namespace updalink
