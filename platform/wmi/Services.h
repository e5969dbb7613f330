#pragma once
// A connection to one namespace of one machine, in the shape of the scripting interface's
// services object, and the two ways of getting one: a "winmgmts:" moniker under the caller's
// own identity, and the locator's ConnectServer with credentials. This machine (the empty
// host, ".", "localhost", 127.0.0.0/8, ::1, its names and addresses) is answered by the local
// provider, or by the fixture provider when ZENVOLTA_WMI_FIXTURE names a file; that provider
// also answers for the hosts the file names. Any other host is tried with a real connection to
// TCP port 135 and then fails as an unreachable service does (0x800706BA): WMI is not served
// over the network here.

#include <memory>
#include <string>
#include <vector>

#include "platform/wmi/HResult.h"
#include "platform/wmi/Provider.h"
#include "platform/wmi/StdRegProv.h"
#include "platform/wmi/WbemObject.h"

namespace wmi {

class Services {
 public:
  Services(std::shared_ptr<Provider> provider, std::string server, std::string nameSpace);

  const std::string& server() const { return server_; }
  const std::string& nameSpace() const { return namespace_; }

  // Every instance of the class (looked up, never spliced into anything), in the provider's
  // order.
  Error InstancesOf(const std::string& className, std::vector<Object>* out) const;
  // SELECT * FROM class [WHERE property = 'literal'].
  Error ExecQuery(const std::string& wql, std::vector<Object>* out) const;
  // The object of a path (its namespace must be this one): an instance by its keys, or the
  // class object for a bare class name.
  Error Get(const std::string& path, Object* out) const;
  // The names of the classes derived from superclass, the whole tree below it (empty: every
  // class of the namespace), in the provider's order.
  Error SubclassesOf(const std::string& superclass, std::vector<std::string>* out) const;
  // The instances tied to `object` by an association class of the namespace.
  Error AssociatorsOf(const Object& object, std::vector<Object>* out) const;
  // The registry provider, for a services object of root\default.
  Error GetStdRegProv(std::shared_ptr<StdRegProv>* out) const;

 private:
  std::shared_ptr<Provider> provider_;
  std::string server_;
  std::string namespace_;
};

// What a moniker or ConnectServer yields: the services object, and for a moniker naming an
// object (":StdRegProv") that object too.
struct Connection {
  std::shared_ptr<Services> services;
  Object object;
  bool hasObject = false;
};

Error GetObject(const std::string& moniker, Connection* out);
Error ConnectServer(const std::string& host, const std::string& nameSpace, const std::string& user,
                    const std::string& password, Connection* out);

// True for this machine's own names and addresses.
bool IsThisMachine(const std::string& host);
// True when the layer itself answers the probe of port 135 for the host: this machine and the
// fixture's hosts, where nothing listens on that port.
bool AnswersPortProbe(const std::string& host);

// How long a connection to another host's port 135 may take (a setting: tests shorten it).
struct ConnectSettings {
  int remoteConnectMs = 3000;
};
ConnectSettings& Settings();

// The provider of this machine; tests may set one (null restores the default choice).
std::shared_ptr<Provider> LocalMachineProvider();
void SetLocalMachineProvider(std::shared_ptr<Provider> provider);

}  // namespace wmi
