#include "common/services/m_NTService.h"

#include "platform/services/Services.h"

namespace services {

namespace {

struct ServiceUnit {
  const char* name;
  const char* unit;
};

constexpr ServiceUnit kUnits[] = {
    {kServerService, "zenvolta-server.service"},
    {kImportService, "zenvolta-importserver.service"},
    {kWebAgentService, "zenvolta-webagent.service"},
};

}  // namespace

std::string UnitOf(std::string_view serviceName) {
  for (const ServiceUnit& u : kUnits)
    if (serviceName == u.name) return u.unit;
  return {};
}

std::int32_t GetServiceState(const std::string& serviceName) {
  const std::string unit = UnitOf(serviceName);
  return unit.empty() ? svc::kUnknown : svc::QueryState(unit);
}

std::int32_t StartNTService(const std::string& serviceName) {
  const std::string unit = UnitOf(serviceName);
  if (unit.empty() || !svc::Start(unit)) return svc::kUnknown;
  switch (svc::QueryState(unit)) {
    case svc::kRunning:
      return svc::kRunning;
    case svc::kStopped:
    case svc::kUnknown:
      return svc::kUnknown;
    default:
      return svc::kStartPending;  // accepted, not running yet
  }
}

std::int32_t StopNTService(const std::string& serviceName) {
  const std::string unit = UnitOf(serviceName);
  return unit.empty() ? svc::kUnknown : svc::Stop(unit);
}

}  // namespace services
