#include "agent/collectors/NWGetFullName.h"

#include <array>
#include <memory>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/Kovrinde.h"
#include "base/text/Cp1252.h"
#include "common/net/wsockbas.h"
#include "platform/ini/Profile.h"
#include "platform/netware/NetWare.h"
#include "platform/netware/NetWareDirectory.h"

namespace agent {

namespace {

constexpr std::size_t kDirectoryBufferSize = 4096;
constexpr const char* kSovrakOutput = "sovrak.dat";
constexpr double kSovrakWaitSeconds = 30;

struct Attribute {
  const char* name;
  const char* caption;
  std::int16_t start;
};

constexpr Attribute kUserAttributes[] = {
    {"Given Name", "First Name", 1},
    {"Surname", "Last Name", 1},
    {"Title", "Title", 1},
    {"Description", "Description", 1},
    {"L", "Location", 1},
    {"OU", "Department", 1},
    {"Telephone Number", "Telephone Number", 1},
    {"Facsimile Telephone Number", "Fax Number", 13},
    {"SA", "Street", 1},
    {"Postal Office Box", "Postal Office Box", 1},
    {"Physical Delivery Office Name", "City", 1},
    {"S", "State", 1},
    {"Postal Code", "Postal (ZIP) Code", 1},
    {"Internet EMail Address", "E-Mail Addresses", 1},
};

// The value's text from the start position to its first NUL, within the buffer; "" for a start
// past the buffer's end.
std::string ValueText(const std::array<char, netware::kAttributeValueSize>& value,
                      std::int16_t start) {
  const std::size_t from = static_cast<std::size_t>(start > 0 ? start - 1 : 0);
  if (from >= value.size()) return {};
  std::string_view text(value.data() + from, value.size() - from);
  return text::Cp1252ToUtf8(text.substr(0, text.find('\0')));
}

// The values of one attribute in the reply of a read.
std::string ReplyValues(int context, netware::DirectoryBuffer* reply, std::int16_t start) {
  std::string result;
  std::uint32_t count = 0;
  if (netware::NWDSGetAttrCount(context, reply, &count) != 0) return result;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    std::uint32_t values = 0, syntax = 0;
    if (netware::NWDSGetAttrName(context, reply, &name, &values, &syntax) != 0) continue;
    for (std::uint32_t v = 0; v < values; ++v) {
      std::array<char, netware::kAttributeValueSize> value{};
      if (netware::NWDSGetAttrVal(context, reply, syntax, &value) == 0)
        result += "," + ValueText(value, start);
    }
  }
  return result;
}

}  // namespace

std::string ReadNdsAttribute(const std::string& attributeName, std::int16_t& start) {
  if (start == 0) start = 1;
  // Only the steps marked "stop" are tested: a failure before them shows as an unauthenticated
  // status, a zeroed record.
  (void)netware::NWCallsInit();
  std::uint32_t connection = 0;
  (void)netware::NWGetDefaultConnectionID(&connection);
  netware::ConnectionStatus status;
  (void)netware::NWGetConnectionStatus(connection, &status);
  if (!(status.flags & netware::kConnectionAuthenticated)) return {};

  (void)netware::NWLsetlocale(0, "");  // untested as above: the tables' load below is the stop
  netware::LocaleConvention convention;
  (void)netware::NWLlocaleconv(&convention);
  const int tables = netware::NWInitUnicodeTables(convention.country, convention.codePage);
  if (tables != 0 && tables != netware::kUnicodeTablesLoaded) return {};

  const int context = netware::NWDSCreateContext();
  if (context < 0) return {};
  std::string nameContext, self;
  // Untested as above: an empty name or context makes the read below fail, which ends it.
  (void)netware::NWDSGetContext(context, netware::kNameContextKey, &nameContext);
  (void)netware::NWDSWhoAmI(context, &self);
  (void)netware::NWDSSetContext(context, netware::kNameContextKey, nameContext);

  std::unique_ptr<netware::DirectoryBuffer> request, reply;
  // Untested as above: a buffer that is missing or not set up makes the read fail.
  (void)netware::NWDSAllocBuf(kDirectoryBufferSize, &request);
  (void)netware::NWDSInitBuf(context, netware::kReadOperation, request.get());
  (void)netware::NWDSAllocBuf(kDirectoryBufferSize, &reply);
  (void)netware::NWDSPutAttrName(context, request.get(), attributeName);
  std::int32_t iteration = -1;
  std::string result;
  if (netware::NWDSRead(context, self, netware::kAttributeValues, false, request.get(), &iteration,
                        reply.get()) == 0)
    result = ReplyValues(context, reply.get(), start);
  netware::NWDSFreeBuf(&request);
  netware::NWDSFreeBuf(&reply);
  netware::NWDSFreeContext(context);
  return result;
}

std::string GetNetWareUserInfo(AgentState& state) {
  std::int16_t start = 1;
  std::string fullName = ReadNdsAttribute("Full Name", start);
  if (fullName.size() > 1 && fullName[0] == ',') fullName.erase(0, 1);
  state.Info[38] = dat::Variant(fullName);
  std::string result;
  for (const Attribute& a : kUserAttributes) {
    std::int16_t from = a.start;
    result += ";" + std::string(a.caption) + "|" + ReadNdsAttribute(a.name, from);
  }
  return result;
}

// Sovrak writes into a fresh private folder, so a stale or planted sovrak.dat is never read,
// and the folder goes with its file.
std::string GetNtFullName(AgentState& state) {
  std::string output;
  if (!RunCompanionFile(state.ProgramFolder / kSovrakProgram, kSovrakOutput, kSovrakWaitSeconds,
                        &output))
    return {};
  std::string fullName = ini::GetProfileStringOfText("Sovrak", "FullName", "", output);
  wsock::LetEventsRun();
  return fullName;
}

}  // namespace agent
