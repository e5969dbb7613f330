#pragma once
// The screen mode, memory, optical drive and disk steps of the collector run, and the start
// window's drive helpers.

#include <cstdint>
#include <string>
#include <string_view>

#include "agent/state/AgentState.h"

namespace agent {

void ScreenStep(AgentState& state);
void MemoryStep(AgentState& state);
void OpticalDrivesStep(AgentState& state);
void DisksStep(AgentState& state);

// Counts the logical drives by type and appends each fixed drive to state.Form1.FixedDrives.
void Drives(AgentState& state, std::int16_t& removable, std::int16_t& fixed, std::int16_t& cdrom,
            std::int16_t& ramDisk, std::int16_t& network);
// The name of a drive type ("Fixed drive"); "" for a type not determined or no such root.
std::string DriveType(std::string_view root);
// The folder standing where the Windows folder was: the agent's own, where the profile
// functions look for a file named without a folder.
std::string WindowsDirectory(const AgentState& state);

// The texts of the steps, from the facts: "1280x1024, Millions of color (32-biters)";
// "37.21 GB" for a byte count.
std::string PixelText(int width, int height, int bitsPerPixel);
std::string DiskSizeText(std::uint64_t bytes);

}  // namespace agent
