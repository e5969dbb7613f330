#pragma once
// The suite's service procedures: state, start and stop of its services by their names, on this
// machine, without waiting. One table gives each service's systemd unit.

#include <cstdint>
#include <string>
#include <string_view>

namespace services {

inline constexpr const char* kServerService = "Zenvolta Lumitax Server";
inline constexpr const char* kImportService = "Zenvolta Lumitax Import Server";
inline constexpr const char* kWebAgentService = "Zenvolta Lumitax Web Agent";

// The unit of one of the suite's services (names compared exactly); "" for any other name.
std::string UnitOf(std::string_view serviceName);

// 1 to 7 as the service manager reports it; 0 for an unknown service or when asking fails.
std::int32_t GetServiceState(const std::string& serviceName);

// 4 when the service manager accepted the start request, else 0 (refused, unknown service, or
// already running). The state is not read afterwards; GetServiceState tells it.
std::int32_t StartNTService(const std::string& serviceName);

// The state answered to the stop request (3, stop pending), else 0.
std::int32_t StopNTService(const std::string& serviceName);

}  // namespace services
