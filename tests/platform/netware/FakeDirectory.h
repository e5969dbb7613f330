#pragma once
// A NetWare directory of a test's own: one logged-in user object whose attributes hold the
// values the test gives, with a counter of the contexts still open.

#include <map>
#include <string>
#include <vector>

#include "platform/netware/NetWareDirectory.h"

namespace testsupport {

class FakeDirectory : public netware::DirectoryBackend {
 public:
  std::map<std::string, std::vector<std::string>> attributes;  // of the user's own object
  std::uint16_t statusFlags = netware::kConnectionAuthenticated;
  int unicodeTables = 0;  // what NWInitUnicodeTables answers
  int openContexts = 0;
  std::vector<std::string> readObjects;  // the objects each read named

  int DefaultConnectionId(std::uint32_t* connection) override {
    *connection = 1;
    return 0;
  }
  int GetConnectionStatus(std::uint32_t, netware::ConnectionStatus* status) override {
    status->flags = statusFlags;
    return 0;
  }
  int SetLocale(int, const std::string&) override { return 0; }
  int LocaleConv(netware::LocaleConvention* c) override {
    c->country = 47;
    c->codePage = 1252;
    return 0;
  }
  int InitUnicodeTables(int, int) override { return unicodeTables; }
  int CreateContext() override {
    ++openContexts;
    return 7;
  }
  int GetContext(int, int, std::string* value) override {
    *value = context_;
    return 0;
  }
  int SetContext(int, int, const std::string& value) override {
    context_ = value;
    return 0;
  }
  int WhoAmI(int, std::string* name) override {
    *name = "CN=kari.OU=Oslo.O=Zenvolta";
    return 0;
  }
  int Read(int, const std::string& object, int, bool, const netware::DirectoryBuffer& request,
           std::int32_t* iteration, netware::DirectoryBuffer* reply) override {
    readObjects.push_back(object);
    *iteration = -1;
    for (const std::string& name : request.attributeNames) {
      const auto it = attributes.find(name);
      if (it != attributes.end()) reply->attributes.push_back({name, 9, it->second});
    }
    return reply->attributes.empty() ? -603 : 0;  // no such attribute
  }
  int FreeContext(int) override {
    --openContexts;
    return 0;
  }

 private:
  std::string context_ = "OU=Oslo.O=Zenvolta";
};

}  // namespace testsupport
