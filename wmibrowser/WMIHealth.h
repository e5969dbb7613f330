#pragma once
// The health readings of the WMI service, shared by the summary and the health check, which
// differ in two rules.

#include <functional>

#include "common/text/VbDate.h"
#include "wmibrowser/m_WMI.h"

namespace wmibrowser {

enum class HealthRules {
  kSummary,  // every zone with a temperature; a trip point counts when above 0
  kCheck,    // only zones with thermal constants 1 and 2; a trip point counts above 2732
};

// Appends the thermal zones and disk predictions to HostInfo and raises its status.
void HealthReadings(WmiModule& m, HealthRules rules);

// The clock of the status messages (tests set one).
void SetHealthClock(std::function<text::VbDate()> now);

}  // namespace wmibrowser
