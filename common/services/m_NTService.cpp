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
  // Accepted is all the answer says: the state is not read afterwards, so a service that fails
  // while starting still gave 4, and the state shown next tells the rest.
  return !unit.empty() && svc::Start(unit) ? svc::kRunning : svc::kUnknown;
}

std::int32_t StopNTService(const std::string& serviceName) {
  const std::string unit = UnitOf(serviceName);
  return unit.empty() ? svc::kUnknown : svc::Stop(unit);
}

}  // namespace services
