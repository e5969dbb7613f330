#pragma once
// The BIOS step and its reader: the registry's firmware texts, the SNMP and WMI values, and the
// BIOS dump (an SMBIOS table from WMI, else the output of the companion program Kovrinde), with
// the search of a raw BIOS image for the model and the serial number.

#include <filesystem>
#include <string>
#include <string_view>

#include "agent/state/AgentState.h"

namespace agent {

// Step 21 of the collector run: slots 13 (BiosVer), 14 (BiosDato), 25 (MaskinType) and 26
// (Serienummer).
void BiosStep(AgentState& state);

// Fills the three texts from the BIOS dump as far as it can; the others keep their values.
void ReadBiosData(AgentState& state, std::string& date, std::string& model, std::string& serial);

// The search of a raw image in state.Kovrinde.BiosDump: the built-in model words, then the
// model rules of the pattern file; the built-in serial masks, then its serial rules.
void FindBiosModel(AgentState& state);
void FindBiosSerial(AgentState& state);

// The text before its first character outside codes 32 to 127, unless that is its first.
std::string CutAtNonPrintable(std::string_view text);
// Whether the candidate, cut at its first non-printable character, fits the mask.
bool MatchMask(std::string_view candidate, std::string_view mask);
// The mask's length of characters from the first place in dump where the mask fits.
std::string FindMaskInBios(std::string_view dump, std::string_view mask);

// Runs a companion program of the agent's folder with the path of a fresh output file in a new
// 0700 folder of the private temporary folder, waits for it (at most waitSeconds, with the
// event loop running), and returns what it wrote there without its last 2 bytes (only a
// regular file, not followed through a link, at most a few MiB). The folder and the file are
// removed afterwards, also when the program is still running. A program that is missing, or
// that it or its folder could be changed by another user, is not run. The output is taken
// whenever it was written, also past the wait or after a failed exit; empty when nothing was
// read. *exitCode gets ShellAndWait's result when asked.
bool RunCompanion(const std::filesystem::path& program, const std::string& outputName,
                  double waitSeconds, std::string* output, int* exitCode = nullptr);
// The output file whole; true only when the program ended within the wait with exit code 0
// and its output was read. *output still gets what was read after a time-out or a failed
// exit, for a caller that takes it anyway.
bool RunCompanionFile(const std::filesystem::path& program, const std::string& outputName,
                      double waitSeconds, std::string* output, int* exitCode = nullptr);

}  // namespace agent
