/*
 * Maps a host name to a provider and wraps it in a Services object bound to one namespace.
 * GetObject and ConnectServer both go through Open, which picks the provider, checks credentials,
 * then the namespace, and builds the Connection; an object path given along with the namespace is
 * then resolved by Services::Get. The lookup methods fetch whole classes from the provider and do
 * key matching, tree walking and association walking here. The fixture and the override provider
 * are process-wide and guarded by gMutex.
 */
#include "platform/wmi/Services.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/text/Ascii.h"
#include "platform/net/Sockets.h"
#include "platform/sysinfo/IpHelper.h"
#include "platform/sysinfo/SystemFacts.h"
#include "platform/wmi/FixtureProvider.h"
#include "platform/wmi/LocalProvider.h"
#include "platform/wmi/Wql.h"

namespace wmi {
namespace {

// Guards the three variables below. It is not recursive, so ProviderFor holds no lock while it
// calls Fixture and LocalMachineProvider, which each take it.
std::mutex gMutex;
std::shared_ptr<Provider> gOverride;
std::string gFixturePath;
std::shared_ptr<FixtureProvider> gFixture;

// The fixture of ZENVOLTA_WMI_FIXTURE, read again when the variable names another file.
std::shared_ptr<FixtureProvider> Fixture() {
  const char* env = std::getenv("ZENVOLTA_WMI_FIXTURE");
  std::lock_guard<std::mutex> lock(gMutex);
  if (!env || !*env) return nullptr;
  // One path is loaded once; later edits to that file go unnoticed. Services objects made earlier
  // keep the old fixture alive through their own shared_ptr.
  if (!gFixture || gFixturePath != env) {
    gFixturePath = env;
    gFixture = std::make_shared<FixtureProvider>();
    gFixture->Load(env);  // a file that cannot be read answers with no classes
  }
  return gFixture;
}

// The server name objects carry: this machine's name, upper-cased as the platform shows it.
std::string ServerName(const std::string& host) {
  if (IsThisMachine(host)) {
    std::string name = sysinfo::HostName();
    return text::AsciiUpper(name.empty() ? std::string("localhost") : name);
  }
  return host;
}

// The fixture goes first, so for this machine it also wins over a provider set with
// SetLocalMachineProvider. Null means nobody answers for the host.
std::shared_ptr<Provider> ProviderFor(const std::string& host) {
  if (auto f = Fixture()) {
    if (IsThisMachine(host) || f->NamesHost(host)) return f;
  }
  if (IsThisMachine(host)) return LocalMachineProvider();
  return nullptr;
}

// "root/cimv2" becomes "root\cimv2". Letter case is kept, so the results have to be compared with
// SameName.
std::string NormalNamespace(const std::string& ns) {
  std::string n = ns.empty() ? std::string(kDefaultNamespace) : ns;
  for (char& c : n) {
    if (c == '/') c = '\\';
  }
  return n;
}

// A real connection attempt to the host's port 135, bounded by the setting, made for the wait
// the platform's connection would take. No WMI service of another host can be spoken to from
// here, so whether the endpoint mapper answered decides nothing: every such host ends as the
// platform's unreachable RPC server.
void TouchPort135(const std::string& host) {
  std::uint32_t addr = net::InetAddr(host);
  if (addr == net::kInaddrNone && !net::GetHostByName(host, &addr)) return;
  net::SocketHandle s = net::Socket(net::SocketType::kStream);
  if (s == net::kInvalidSocket) return;
  (void)net::ConnectWithin(s, addr, 135, Settings().remoteConnectMs);  // see above
  net::CloseSocket(s);
}

Error Open(const std::string& host, const std::string& nameSpace, const std::string* user,
           const std::string* password, Connection* out) {
  std::shared_ptr<Provider> provider = ProviderFor(host);
  if (!provider) {
    TouchPort135(host);
    return MakeError(kRpcServerUnavailable);
  }
  // An empty pair counts as no credentials, so ConnectServer with two empty strings acts like a
  // moniker; a user with an empty password does count.
  const bool credentials = user && password && !(user->empty() && password->empty());
  std::string wantUser, wantPassword;
  const bool login = provider->Login(host, &wantUser, &wantPassword);
  // Comes before the login comparison, so credentials for this machine are refused even when they
  // would match the provider's pair.
  if (credentials && IsThisMachine(host)) return MakeError(kLocalCredentials);
  if (login) {
    if (!credentials || !SameName(*user, wantUser) || *password != wantPassword) {
      return MakeError(kWin32AccessDenied);
    }
  }
  const std::string ns = NormalNamespace(nameSpace);
  std::vector<ClassInfo> classes;
  // The list is fetched only to learn whether the namespace exists.
  if (!provider->Classes(ns, &classes)) return MakeError(kInvalidNamespace);
  Connection c;
  c.services = std::make_shared<Services>(provider, ServerName(host), ns);
  *out = std::move(c);
  return {};
}

bool IsLoopbackText(const std::string& host) {
  if (host == "::1") return true;
  in_addr a{};
  // s_addr is in network order; after ntohl the first octet is the top byte, so 0x7F000001 >> 24
  // gives 127. inet_pton takes only the full four-part form.
  if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  return false;
}

}  // namespace

ConnectSettings& Settings() {
  static ConnectSettings settings;
  return settings;
}

std::shared_ptr<Provider> LocalMachineProvider() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gOverride) return gOverride;
  static std::shared_ptr<Provider> local = std::make_shared<LocalProvider>();
  return local;
}

// Affects later lookups only; open connections keep the provider they were built with.
void SetLocalMachineProvider(std::shared_ptr<Provider> provider) {
  std::lock_guard<std::mutex> lock(gMutex);
  gOverride = std::move(provider);
}

bool IsThisMachine(const std::string& host) {
  if (host.empty() || host == "." || SameName(host, "localhost") || IsLoopbackText(host)) {
    return true;
  }
  const std::string name = sysinfo::HostName();
  if (!name.empty()) {
    if (SameName(host, name)) return true;
    // "pc1.lan" also answers to "pc1". Without a dot, find gives npos and substr returns the whole
    // name.
    std::string shortName = name.substr(0, name.find('.'));
    if (SameName(host, shortName)) return true;
  }
  std::uint32_t addr = net::InetAddr(host);
  // Unlike TouchPort135, no name lookup follows, so a further alias of this machine is not
  // recognised as local.
  if (addr == net::kInaddrNone) return false;
  std::vector<sysinfo::IpAddrRow> rows;
  if (sysinfo::GetIpAddrTable(&rows, false) != sysinfo::kNoError) return false;
  return std::any_of(rows.begin(), rows.end(),
                     [&](const sysinfo::IpAddrRow& r) { return r.addr == addr; });
}

// True exactly for the hosts ProviderFor finds a provider for; the two must change together.
bool AnswersPortProbe(const std::string& host) {
  if (IsThisMachine(host)) return true;
  auto f = Fixture();
  return f && f->NamesHost(host);
}

// nameSpace must already have backslashes, as Open passes it: Get normalizes only the path's side
// of its comparison.
Services::Services(std::shared_ptr<Provider> provider, std::string server, std::string nameSpace)
    : provider_(std::move(provider)),
      server_(std::move(server)),
      namespace_(std::move(nameSpace)) {}

Error Services::InstancesOf(const std::string& className, std::vector<Object>* out) const {
  out->clear();
  std::vector<Object> found;
  HResult hr = provider_->Instances(namespace_, className, &found);
  if (hr != kOk) return MakeError(hr);
  // The location is stamped here, so objects carry this connection's server and namespace
  // whichever provider gave them.
  for (Object& o : found) o.SetLocation(server_, namespace_);
  *out = std::move(found);
  return {};
}

// The class is read in full and filtered here, so the cost follows its instance count, not the
// number of matches.
Error Services::ExecQuery(const std::string& wql, std::vector<Object>* out) const {
  out->clear();
  Query q;
  if (HResult hr = ParseQuery(wql, &q); hr != kOk) return MakeError(hr);
  std::vector<Object> all;
  Error e = InstancesOf(q.className, &all);
  if (!e.ok()) return e;
  bool known = all.empty();
  for (Object& o : all) {
    if (q.whereProperty.empty()) {
      out->push_back(std::move(o));
      continue;
    }
    // An instance without the property counts as null; a class none of whose instances has
    // it does not have it.
    const Property* p = o.Find(q.whereProperty);
    known = known || p;
    // WQL compares strings without regard to case.
    if (p && !p->value.IsNull() && SameName(p->value.ToText(), q.whereValue)) {
      out->push_back(std::move(o));
    }
  }
  if (!known) {
    out->clear();
    return MakeError(kInvalidQuery);
  }
  return {};
}

Error Services::Get(const std::string& path, Object* out) const {
  ObjectPath p;
  if (ParsePath(path, &p) != kOk) return MakeError(kInvalidSyntax);
  if (!p.nameSpace.empty() && !SameName(NormalNamespace(p.nameSpace), namespace_)) {
    return MakeError(kInvalidNamespace);
  }
  std::vector<Object> all;
  // Runs before the bare-name case below, so an unknown class yields the provider's error instead
  // of an empty class object.
  Error e = InstancesOf(p.className, &all);
  if (!e.ok()) return e;
  if (p.keys.empty() && !p.singleton) {
    Object cls(p.className);
    cls.SetLocation(server_, namespace_);
    *out = std::move(cls);
    return {};
  }
  for (Object& o : all) {
    bool match = true;
    std::vector<const Property*> keys;
    for (const Property& prop : o.Properties_()) {
      if (prop.isKey) keys.push_back(&prop);
    }
    if (p.singleton) {
      // A singleton path matches the first instance that has no key property.
      match = keys.empty();
    } else {
      for (const auto& [name, value] : p.keys) {
        const Property* k = nullptr;
        if (name.empty()) {
          // A value without a key name is clear only if the instance has a single key; with two, k
          // stays null and the instance is passed over.
          k = keys.size() == 1 ? keys[0] : nullptr;
        } else {
          k = o.Find(name);
        }
        if (!k || !k->isKey || !SameName(k->value.ToText(), value)) {
          match = false;
          break;
        }
      }
    }
    if (match) {
      *out = std::move(o);
      return {};
    }
  }
  return MakeError(kNotFound);
}

Error Services::SubclassesOf(const std::string& superclass, std::vector<std::string>* out) const {
  out->clear();
  std::vector<ClassInfo> classes;
  if (!provider_->Classes(namespace_, &classes)) return MakeError(kInvalidNamespace);
  // An unknown superclass is an error, while a known one without descendants gives kOk and an
  // empty list.
  if (!superclass.empty() && std::none_of(classes.begin(), classes.end(), [&](const ClassInfo& c) {
        return SameName(c.name, superclass);
      })) {
    return MakeError(kInvalidClass);
  }
  // The whole tree below superclass: a class counts once one of its ancestors does.
  std::vector<std::string> below{superclass};
  // Passes repeat until one adds nothing, because a class may be listed before its parent. With C
  // under B and B under A, listed C, B: the first pass below A adds B, the second C, the third
  // ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (const ClassInfo& c : classes) {
      // Keeps names unique and also bounds the loop, since each class can be added once at most.
      bool listed = std::any_of(out->begin(), out->end(),
                                [&](const std::string& n) { return SameName(n, c.name); });
      if (listed) continue;
      bool under = std::any_of(below.begin(), below.end(), [&](const std::string& b) {
        // An empty superclass puts an empty entry in below, which makes each class qualify in the
        // first pass.
        return b.empty() ? c.superclass.empty() || superclass.empty() : SameName(c.superclass, b);
      });
      if (under) {
        out->push_back(c.name);
        below.push_back(c.name);
        grew = true;
      }
    }
  }
  return {};
}

Error Services::AssociatorsOf(const Object& object, std::vector<Object>* out) const {
  out->clear();
  std::vector<ClassInfo> classes;
  if (!provider_->Classes(namespace_, &classes)) return MakeError(kInvalidNamespace);
  ObjectPath self;
  if (ParsePath(object.RelPath(), &self) != kOk) return MakeError(kInvalidSyntax);
  // Two references are equal when the class and the key pairs agree, compared position by position
  // without regard to case.
  auto samePath = [&](const std::string& ref) {
    ObjectPath p;
    if (ParsePath(ref, &p) != kOk || !SameName(p.className, self.className) ||
        p.keys.size() != self.keys.size()) {
      return false;
    }
    for (std::size_t i = 0; i < p.keys.size(); ++i) {
      if (!SameName(p.keys[i].first, self.keys[i].first) ||
          !SameName(p.keys[i].second, self.keys[i].second)) {
        return false;
      }
    }
    return true;
  };
  for (const ClassInfo& c : classes) {
    if (!c.association) continue;
    std::vector<Object> links;
    // An association class the provider cannot give is skipped, so the remaining ones still
    // contribute.
    if (!InstancesOf(c.name, &links).ok()) continue;
    for (const Object& link : links) {
      bool tied = false;
      for (const Property& p : link.Properties_()) {
        if (p.type == CimType::kReference && samePath(p.value.ToText())) tied = true;
      }
      if (!tied) continue;
      for (const Property& p : link.Properties_()) {
        // Only the far ends are followed: for a link between a disk and a partition, asking for
        // the disk yields the partition.
        if (p.type != CimType::kReference || samePath(p.value.ToText())) continue;
        Object other;
        // A target that cannot be fetched is left out without an error. One reached through two
        // links appears twice.
        if (Get(p.value.ToText(), &other).ok()) out->push_back(std::move(other));
      }
    }
  }
  return {};
}

Error Services::GetStdRegProv(std::shared_ptr<StdRegProv>* out) const {
  if (!SameName(namespace_, "root\\default")) return MakeError(kInvalidClass);
  provider_->OpenRegistry();
  *out = std::make_shared<StdRegProv>();
  return {};
}

Error GetObject(const std::string& moniker, Connection* out) {
  Moniker m;
  if (ParseMoniker(moniker, &m) != kOk) return MakeError(kInvalidSyntax);
  Connection c;
  // Null user and password mean no credentials, so a host whose provider asks for a login answers
  // with access denied.
  Error e = Open(m.host, m.nameSpace, nullptr, nullptr, &c);
  if (!e.ok()) return e;
  if (!m.objectPath.empty()) {
    e = c.services->Get(m.objectPath, &c.object);
    if (!e.ok()) return e;
    c.hasObject = true;
  }
  *out = std::move(c);
  return {};
}

Error ConnectServer(const std::string& host, const std::string& nameSpace, const std::string& user,
                    const std::string& password, Connection* out) {
  std::string ns = nameSpace;
  std::string objectPath;
  // "root\default:StdRegProv" names the namespace and an object in it.
  if (std::size_t colon = ns.find(':'); colon != std::string::npos) {
    // Copied before the resize cuts it off. Only the first colon splits, so a later one, as in a
    // key value "C:", stays in the object path.
    objectPath = ns.substr(colon + 1);
    ns.resize(colon);
  }
  // Filled locally and moved out at the end, so a failure leaves *out untouched.
  Connection c;
  Error e = Open(host, ns, &user, &password, &c);
  if (!e.ok()) return e;
  if (!objectPath.empty()) {
    e = c.services->Get(objectPath, &c.object);
    if (!e.ok()) return e;
    c.hasObject = true;
  }
  *out = std::move(c);
  return {};
}

}  // namespace wmi
