/*
 * Fills the BIOS version and date (slots 13 and 14) and the machine's model and serial number (25
 * and 26). BiosStep reads the registry by OS family, lets WMI and SNMP values overrule it, and
 * calls ReadBiosData for the rest. That takes BIOS data from WMI, or on older systems from a
 * companion program's output file, and keeps it in state.Kovrinde.BiosDump. A dump beginning with
 * _SM_ goes to the SMBIOS parser. Others are searched with built-in words and masks, then with the
 * lines of a pattern file.
 */
#include "agent/collectors/Kovrinde.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/net/wsockbas.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "platform/com/LibraryLoader.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/process/ShellAndWait.h"

namespace agent {

namespace {

constexpr const char* kNotAvailable = "Ikke tilgjengelig";  // fixed in every language
constexpr const char* kDefaultModel = "IBM Compatible PC/AT";
constexpr const char* kCompanion = "kovrinde";
constexpr const char* kOutputName = "lumitax.dat";
constexpr const char* kPatternFile = "kovrinde.ltx";
// A raw BIOS image is a few MiB at most; nothing larger is read.
constexpr std::size_t kMaxOutput = 16u << 20;
constexpr std::size_t kMaxPatternFile = 1u << 20;

std::string S114() {
  return strings::LoadResString(strings::kAgent, 114);
}

void SetSlot(AgentState& state, int slot, const std::string& text) {
  state.Info[static_cast<std::size_t>(slot)] = dat::Variant(text);
}

// The lines of the pattern file beside the agent; false when it does not exist.
bool PatternLines(const AgentState& state, std::vector<std::string>* lines) {
  const std::filesystem::path file = fsys::FindNoCase(state.ProgramFolder, kPatternFile);
  std::string text;
  if (file.empty() || !fsys::ReadRegularFile(file, kMaxPatternFile, &text, /*followLinks=*/false))
    return false;
  std::size_t pos = 0;
  // Splits at line feeds and drops one carriage return from each line. "a\r\nb\n" gives "a" and
  // "b", with no empty line for the final line feed.
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
    pos = end + 1;
  }
  return true;
}

// From pos up to the next NUL (or the end).
std::string_view UpToNul(std::string_view dump, std::size_t pos) {
  // The result is a view into dump, so it is valid only as long as the dump's text is.
  const std::size_t nul = dump.find('\0', pos);
  return dump.substr(pos, nul == std::string_view::npos ? std::string_view::npos : nul - pos);
}

std::string_view CutView(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Cuts at the first byte outside 32 to 127. When that is the very first byte, the text comes
    // back whole instead of empty.
    if (c < 32 || c > 127) return i == 0 ? text : text.substr(0, i);
  }
  return text;
}

// Compares one character with one mask character: % stands for a digit, & for a digit or A to F, $
// for a digit or A to Z, and @ for a digit or a to z. Anything else must be equal, and case
// counts.
bool Fits(char want, char got) {
  const bool digit = got >= '0' && got <= '9';
  switch (want) {
    case '%':
      return digit;
    case '&':
      return digit || (got >= 'A' && got <= 'F');
    case '$':
      return digit || (got >= 'A' && got <= 'Z');
    case '@':
      return digit || (got >= 'a' && got <= 'z');
    default:
      return want == got;
  }
}

// One serial rule of the pattern file, or false when the line holds none.
bool SerialRule(const std::string& line, std::string* mask, std::size_t* anchor) {
  // A rule is "snr:", a mask, and optionally a space and an anchor, the 1-based position of the
  // mask character to search for. "snr:%%%AB 4" gives the mask "%%%AB" and anchor 4, the A.
  const std::size_t snr = line.find("snr:");
  if (snr == std::string::npos || line.size() < 4) return false;
  const std::size_t colon = line.find(':', snr + 4);
  // The rule is taken from the fifth character of the line up to the next colon after "snr:", or
  // to the end of the line.
  std::string rule =
      colon == std::string::npos || colon < 4 ? line.substr(4) : line.substr(4, colon - 4);
  const std::size_t space = rule.find(' ');
  if (space == std::string::npos) {
    *mask = rule;
    *anchor = 1;
  } else {
    // Only the last character is read, so an anchor is a single digit. Any other character gives
    // 0, which FindBiosSerial skips.
    const char last = rule.back();
    *anchor = (last >= '0' && last <= '9') ? static_cast<std::size_t>(last - '0') : 0;
    *mask = rule.substr(0, space);
  }
  return true;
}

std::string Latin(std::string_view bytes) {
  return text::Cp1252ToUtf8(bytes);
}

}  // namespace

std::string CutAtNonPrintable(std::string_view text) {
  return std::string(CutView(text));
}

// The candidate is cut at its first unprintable byte before the lengths are compared, so a match
// never runs across such a byte. Text after the mask's length is ignored, and an empty mask fits
// everything.
bool MatchMask(std::string_view candidate, std::string_view mask) {
  candidate = CutView(candidate);
  if (candidate.size() < mask.size()) return false;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!Fits(mask[i], candidate[i])) return false;
  }
  return true;
}

// Jumps from one occurrence of the mask's first character to the next and tests the mask at each.
// That character is searched for as it stands, so the mask must begin with a literal and not with
// a wildcard. The mask 7%%%$$$$$%%% finds 7123ABCDE456, and exactly 12 characters are returned
// even if more follow.
std::string FindMaskInBios(std::string_view dump, std::string_view mask) {
  if (mask.empty()) return {};
  for (std::size_t pos = dump.find(mask[0]); pos != std::string_view::npos;
       pos = dump.find(mask[0], pos + 1)) {
    if (MatchMask(UpToNul(dump, pos), mask)) return std::string(dump.substr(pos, mask.size()));
  }
  return {};
}

// The first word of the table found anywhere in the dump decides, by table order and not by
// position in the dump. The model is the row's prefix and the dump's text from that word to the
// next NUL. If neither table nor pattern file matches, BiosModelText stays as it was.
void FindBiosModel(AgentState& state) {
  struct Word {
    const char* word;
    const char* prefix;
  };
  static constexpr Word kWords[] = {
      {"Armada", "Compaq "},   {"Compaq Deskpro", ""},  {"Deskpro", "Compaq "},
      {"Compaq Presario", ""}, {"ProLiant", "Compaq "}, {"OptiPlex", "Dell "},
      {"PowerEdge", "Dell "},  {"Vectra", "HP "},
  };
  BiosReaderState& k = state.Kovrinde;
  const std::string_view dump = k.BiosDump;
  for (const Word& w : kWords) {
    const std::size_t pos = dump.find(w.word);
    if (pos != std::string_view::npos) {
      k.BiosModelText = std::string(w.prefix) + std::string(UpToNul(dump, pos));
      return;
    }
  }
  std::vector<std::string> lines;
  if (!PatternLines(state, &lines)) return;
  for (const std::string& line : lines) {
    // A model line has the form key=model, split at its first equals sign: if "ABC" is in the
    // dump, the line "ABC=Model X" gives "Model X". Lines without the sign, such as plain serial
    // rules, are passed over.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // An empty key is in every image that is not empty.
    if (!dump.empty() && dump.find(line.substr(0, eq)) != std::string_view::npos) {
      k.BiosModelText = line.substr(eq + 1);
      return;
    }
  }
}

// Tries the masks in order and takes the first acceptable find, then turns to the serial rules of
// the pattern file. BiosSerialText ends up empty when nothing fits.
void FindBiosSerial(AgentState& state) {
  struct Mask {
    const char* mask;
    const char* passOver;  // a find beginning like this run of hexadecimal digits goes on
  };
  // The last row must have no passOver: a find rejected there would stay in BiosSerialText after
  // the loop.
  static constexpr Mask kMasks[] = {
      {"7%%%$$$$$%%%", nullptr},    {"8%%%$$$$$%%%", nullptr},    {"7$%&$$$$$$$$", nullptr},
      {"8$%&$$$$$$$$", nullptr},    {"1$%&$$$$$$$$", "12345678"}, {"2$%&$$$$$$$$", "2345678A"},
      {"3$%&$$$$$$$$", "345678AB"}, {"4$%&$$$$$$$$", "45678ABC"}, {"5$%&$$$$$$$$", "5678ABCD"},
      {"6$%&$$$$$$$$", "678ABCDE"}, {"9$%&$$$$$$$$", nullptr},    {"A$%&$$$$$$$$", nullptr},
      {"B$%&$$$$$$$$", nullptr},    {"C$%&$$$$$$$$", nullptr},
  };
  BiosReaderState& k = state.Kovrinde;
  for (const Mask& m : kMasks) {
    k.BiosSerialText = FindMaskInBios(k.BiosDump, m.mask);
    // A find that begins with the passOver digits is given up together with its mask. The next
    // mask is tried, not the next place in the dump.
    if (!k.BiosSerialText.empty() &&
        (!m.passOver || k.BiosSerialText.compare(0, 8, m.passOver) != 0)) {
      return;
    }
    // Each mask may scan the whole dump, so pending events get a turn in between.
    wsock::LetEventsRun();
  }
  std::vector<std::string> lines;
  if (!PatternLines(state, &lines)) return;
  const std::string_view dump = k.BiosDump;
  for (const std::string& line : lines) {
    std::string mask;
    std::size_t anchor = 0;
    if (!SerialRule(line, &mask, &anchor)) continue;
    // Keeps the index below within the mask and also drops empty masks, whose default anchor of 1
    // is past their end.
    if (anchor < 1 || anchor > mask.size()) continue;
    // Searched for as it stands, so the anchor should point at a literal character of the mask.
    // Anchoring on a literal is what lets a rule begin with wildcards.
    const char literal = mask[anchor - 1];
    for (std::size_t pos = dump.find(literal); pos != std::string_view::npos;
         pos = dump.find(literal, pos + 1)) {
      // An occurrence this near the start would put the mask's beginning before the dump. With
      // anchor 4, positions 0 to 2 are skipped, and position 3 gives start 0.
      if (pos < anchor - 1) continue;
      const std::size_t start = pos - (anchor - 1);
      if (MatchMask(UpToNul(dump, start), mask)) {
        k.BiosSerialText = std::string(dump.substr(start, mask.size()));
        return;
      }
    }
  }
}

// Runs the program with the path of an output file as its argument and hands back that file's
// bytes. The output is filled whenever the file could be read, even if the result is false because
// the exit code was not 0. When it could not be read, output is left alone.
bool RunCompanionFile(const std::filesystem::path& program, const std::string& outputName,
                      double waitSeconds, std::string* output, int* exitCode) {
  int code = proc::kStartErrorBase + 53;
  // Captures code by reference, so each return reports the value it has by then. Until the check
  // or the start changes it, that is kStartErrorBase + 53.
  auto done = [&](bool ok) {
    if (exitCode) *exitCode = code;
    return ok;
  };
  std::error_code ec;
  if (!std::filesystem::exists(program, ec)) return done(false);
  // Tested before anything is started; a program that fails the check is not run and is reported
  // as kStartErrorBase + 70.
  if (!com::IsTrustedLibrary(program)) {
    code = proc::kStartErrorBase + 70;
    return done(false);
  }
  const std::filesystem::path base = fsys::PrivateTempFolder();
  if (base.empty()) return done(false);
  std::string folderTemplate = (base / "companion-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable string. The folder is new for each
  // run, so no output of an earlier run can be mistaken for this one's.
  if (!::mkdtemp(folderTemplate.data())) return done(false);
  const std::filesystem::path folder = folderTemplate;
  const std::filesystem::path file = folder / outputName;

  proc::WaitOptions wait;
  wait.yield = [] { wsock::LetEventsRun(); };
  code = proc::ShellAndWait(program.string(), file.string(), "", 0, waitSeconds, wait);

  std::string bytes;
  const bool read = fsys::ReadRegularFile(file, kMaxOutput, &bytes, /*followLinks=*/false);
  // The file must be read before this, as its folder goes too. Passing ec keeps a failed removal
  // from throwing, and the result does not depend on it.
  std::filesystem::remove_all(folder, ec);
  if (!read) return done(false);
  *output = std::move(bytes);
  // Past the wait the program may still be writing; a failed exit may leave half a file.
  return done(code == 0);
}

// Ignores the outcome of the run and judges only by the bytes left behind, so true does not mean
// that the program ended well. Callers who need to know must look at exitCode.
bool RunCompanion(const std::filesystem::path& program, const std::string& outputName,
                  double waitSeconds, std::string* output, int* exitCode) {
  // The BIOS step reads whatever the companion left, however it ended.
  std::string bytes;
  RunCompanionFile(program, outputName, waitSeconds, &bytes, exitCode);
  if (bytes.size() < 2) return false;
  // The last two bytes are not part of the data: 65538 bytes read give 65536. A file of exactly
  // two bytes succeeds with an empty output.
  bytes.resize(bytes.size() - 2);
  *output = std::move(bytes);
  return true;
}

// Sets the three texts only when it has BIOS data. On the early returns they stay as the caller
// passed them, and BiosStep passes them empty.
void ReadBiosData(AgentState& state, std::string& date, std::string& model, std::string& serial) {
  BiosReaderState& k = state.Kovrinde;
  const std::string wmiTable = VariantText(state.LocalWMIInfo.SMBios);
  if (!wmiTable.empty()) {
    k.BiosDump = wmiTable;
  } else {
    const std::string os = text::UCase(InfoText(state, 2));
    for (const char* modern : {"WINDOWS XP", "VISTA", "2008", "WINDOWS 7"}) {
      // On these systems the companion is not run, so without the WMI table there is nothing to
      // search. The name is upper-cased first because the list is in capitals.
      if (os.find(modern) != std::string::npos) return;
    }
    std::string dump;
    if (!RunCompanion(state.ProgramFolder / kCompanion, kOutputName, k.CompanionWaitSeconds,
                      &dump)) {
      return;
    }
    k.BiosDump = std::move(dump);
  }

  // rfind with position 0 tests only the start of the dump, so an _SM_ further in does not count.
  if (k.BiosDump.rfind("_SM_", 0) == 0) {
    state.SMBios.ParseSMBiosText(k.BiosDump);
    model = text::Trim(state.SMBios.SystemManufacturer) + " " +
            text::Trim(state.SMBios.SystemProductName);
    serial = text::Trim(state.SMBios.SystemSerialNumber);
    date = state.SMBios.BiosDate;
    return;
  }
  FindBiosModel(state);
  FindBiosSerial(state);
  // The cut is made on the raw bytes and the conversion to UTF-8 comes after it, since the test in
  // CutView works on single bytes.
  model = Latin(CutView(k.BiosModelText));
  serial = Latin(CutView(k.BiosSerialText));
  // The first eight bytes of such a dump are taken as the date; a shorter dump gives what it has.
  date = Latin(std::string_view(k.BiosDump).substr(0, 8));
}

// Sources are applied from weakest to strongest for slot 13, each overwriting the last. Slots 25
// and 26 take the first source that is not empty, and the defaults come at the end.
void BiosStep(AgentState& state) {
  constexpr reg::HKey kMachine = reg::kHkeyLocalMachine;
  const std::string& family = state.Form1.OSFamily;
  if (family == "NT") {
    // Cleared so that the test for an empty result judges this read and not what an earlier step
    // left in the shared buffer.
    state.Form1.RegValueText.clear();
    ReadRegValue(state, kMachine, "HARDWARE\\DESCRIPTION\\System", "SystemBiosVersion");
    // A multi-string arrives with its strings run together.
    SetSlot(state, 13, state.Form1.RegValueText.empty() ? S114() : state.Form1.RegValueText);
    state.Form1.RegValueText.clear();
    ReadRegValue(state, kMachine, "HARDWARE\\DESCRIPTION\\System", "SystemBiosDate");
    SetSlot(state, 14, state.Form1.RegValueText.empty() ? S114() : RegText(state));
  } else if (family == "WIN95" || family == "WIN98") {
    std::vector<std::string> names;
    const long last = registry::EnumRegKeys(kMachine, "Enum\\Root", names);
    if (!registry::KeyNotOpened(last, names)) {
      for (long i = 0; i <= last && i < static_cast<long>(names.size()); ++i) {
        std::string name = names[static_cast<std::size_t>(i)];
        for (char& c : name) {
          // A comma in the key name stands for a path separator here: "A,B" leads to
          // Enum\Root\A\B\0000.
          if (c == ',') c = '\\';
        }
        const std::string key = "Enum\\Root\\" + name + "\\0000";
        ReadRegValue(state, kMachine, key, "CPU");
        // Only an entry with a CPU value is used for the BIOS texts. The loop does not stop there,
        // so a later entry of that kind overwrites slot 13.
        if (RegText(state).empty()) continue;
        ReadRegValue(state, kMachine, key, "BIOSName");
        const std::string biosName = RegText(state);
        SetSlot(state, 13, biosName.empty() ? std::string(kNotAvailable) : biosName + " - ");
        ReadRegValue(state, kMachine, key, "BIOSVersion");
        const std::string version = RegText(state);
        // Builds on the name just stored: "ABC - " and "1.0" give "ABC - 1.0". Without a version
        // the whole slot becomes kNotAvailable, the name included.
        SetSlot(state, 13,
                version.empty() ? std::string(kNotAvailable) : InfoText(state, 13) + version);
      }
    }
  } else {
    SetSlot(state, 13, S114());
    SetSlot(state, 14, S114());
  }

  const std::string wmiVersion = VariantText(state.LocalWMIInfo.BiosVersion);
  if (!wmiVersion.empty()) SetSlot(state, 13, wmiVersion);
  const std::string snmpVersion = VariantText(state.AgentFields.BiosVer);
  // Comes after the WMI value so that an SNMP version wins when both exist.
  if (!snmpVersion.empty()) SetSlot(state, 13, snmpVersion);

  std::string date, model, serial;
  ReadBiosData(state, date, model, serial);

  const std::string snmpModel = VariantText(state.AgentFields.MaskinType);
  if (!snmpModel.empty()) {
    SetSlot(state, 25, snmpModel);
  } else {
    // The model from the BIOS data goes before WMI's computer type.
    SetSlot(state, 25, !model.empty() ? model : VariantText(state.LocalWMIInfo.ComputerType));
  }
  const std::string snmpSerial = VariantText(state.AgentFields.Serienummer);
  if (!snmpSerial.empty()) {
    SetSlot(state, 26, snmpSerial);
  } else {
    // For the serial number the order is the other way round: WMI goes before the BIOS data. It is
    // trimmed first, so a value of blanks alone counts as missing.
    const std::string wmiSerial = text::Trim(VariantText(state.LocalWMIInfo.SerialNumber));
    SetSlot(state, 26, !wmiSerial.empty() ? wmiSerial : serial);
  }
  // Matters mainly for WIN95 and WIN98, whose branch above does not write slot 14.
  if (InfoText(state, 14).empty()) SetSlot(state, 14, date);
  if (InfoText(state, 25).empty()) SetSlot(state, 25, kDefaultModel);
}

}  // namespace agent
