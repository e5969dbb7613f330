#pragma once
// What the Compaq groups share: the states of a drive array's logical drives, which the drive
// array and the fibre array agents number alike.

#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {

// clang-format off
inline constexpr Case kArrayVolumeStates[] = {
  {"2",  "OK",                   "statusok",      "volume-ok",      1},
  {"3",  "Failed",               "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Failed warning. Check the status of the computer"},
  {"4",  "Unconfigured",         "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Unconfigured warning. Check the status of the computer"},
  {"5",  "Recovering",           "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Recovering warning. Check the status of the computer"},
  {"6",  "Ready Rebuild",        "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Ready Rebuild warning. Check the status of the computer"},
  {"7",  "Rebuilding",           "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Rebuilding warning. Check the status of the computer"},
  {"8",  "Wrong Drive",          "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Wrong Drive warning. Check the status of the computer"},
  {"9",  "Bad Connect",          "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Bad Connect warning. Check the status of the computer"},
  {"10", "Overheating",          "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Overheating warning. Check the status of the computer"},
  {"11", "Shutdown",             "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Shutdown warning. Check the status of the computer"},
  {"12", "Expanding",            "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Expanding warning. Check the status of the computer"},
  {"13", "Not Available",        "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Not Available warning. Check the status of the computer"},
  {"14", "Queued For Expansion", "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Queued For Expansion warning. Check the status of the computer"},
  {nullptr, ""},
};
// clang-format on

}  // namespace snmpdevice
